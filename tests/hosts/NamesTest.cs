// hosts/dotnet/Vesk.cs: which bytes an open hands the library for a name.
using System;
using System.Globalization;
using System.IO;
using System.Text;

static class NamesTest
{
    static int failures = 0;

    static void Expect(bool holds, string what)
    {
        if (!holds)
        {
            Console.WriteLine("FAILED: " + what);
            ++failures;
        }
    }

    static bool Same(byte[] a, byte[] b)
    {
        if (a.Length != b.Length)
            return false;
        for (int k = 0; k < a.Length; ++k)
            if (a[k] != b[k])
                return false;
        return true;
    }

    static byte[] Ended(params byte[][] parts)
    {
        var all = new MemoryStream();
        foreach (byte[] part in parts)
            all.Write(part, 0, part.Length);
        all.WriteByte(0);
        return all.ToArray();
    }

    static int Main()
    {
        const string chinese = "\u4e2d\u6587\u540d.txt";
        const string umlauts = "\u00e4\u00f6\u00fc.txt";
        byte[] marker = { 0x1B, (byte)'%', (byte)'G' };
        // Latin-1 (28591), which every runtime carries, stands for the ANSI code page.
        Expect(Same(Vesk.LibraryName("plain.txt", true, 28591), Ended(Encoding.ASCII.GetBytes("plain.txt"))),
               "an ASCII name goes as it is");
        Expect(Same(Vesk.LibraryName(umlauts, true, 28591),
                    Ended(new byte[] { 0xE4, 0xF6, 0xFC }, Encoding.ASCII.GetBytes(".txt"))),
               "a name the code page holds goes in it");
        Expect(Same(Vesk.LibraryName(chinese, true, 28591), Ended(marker, Encoding.UTF8.GetBytes(chinese))),
               "a name the code page cannot hold is marked");
        Expect(Same(Vesk.LibraryName(chinese, false, 0), Ended(Encoding.UTF8.GetBytes(chinese))),
               "elsewhere a name is its UTF-8");

        string path = Path.Combine(Path.GetTempPath(), "vesk-" + Guid.NewGuid() + "-" + chinese);
        uint? handle = Vesk.Open(path, 'w');
        Expect(handle != null, "a Chinese name opens");
        if (handle != null)
        {
            byte[] text = Encoding.ASCII.GetBytes("written");
            Vesk.Native.VeskWrite(handle.Value, text, 0, (uint)text.Length);
            Vesk.Close(handle.Value);
            Expect(File.ReadAllText(path) == "written", "the bytes are in the file of that name");
            File.Delete(path);
        }
        // Mode 'w' empties a file that is there.
        string existing = Path.Combine(Path.GetTempPath(), "vesk-" + Guid.NewGuid());
        File.WriteAllText(existing, "old contents");
        uint? emptied = Vesk.Open(existing, 'w');
        Expect(emptied != null, "mode w opens an existing file");
        if (emptied != null)
            Vesk.Close(emptied.Value);
        Expect(new FileInfo(existing).Length == 0, "mode w empties it");
        File.Delete(existing);

        // Made for Windows, the choice follows the system's code page, not
        // the culture's (ja-JP's is 932, which has no umlauts).
        Func<bool> onWindows = Vesk.OnWindows;
        Func<int> codePage = Vesk.AnsiCodePage;
        CultureInfo culture = CultureInfo.CurrentCulture;
        Vesk.OnWindows = () => true;
        Vesk.AnsiCodePage = () => 28591;
        CultureInfo.CurrentCulture = new CultureInfo("ja-JP");
        Expect(Same(Vesk.LibraryName(umlauts), Ended(new byte[] { 0xE4, 0xF6, 0xFC }, Encoding.ASCII.GetBytes(".txt"))),
               "the system's code page, whatever the culture");
        Expect(Same(Vesk.LibraryName(chinese), Ended(marker, Encoding.UTF8.GetBytes(chinese))),
               "marked where the system's code page lacks a character");
        CultureInfo.CurrentCulture = culture;
        Vesk.OnWindows = onWindows;
        Vesk.AnsiCodePage = codePage;

        // On Windows the installed DLL is loaded where the program's folder
        // holds none; elsewhere the dllmap names the library.
        string installed = Path.Combine(Path.GetTempPath(), "vesk-installed-" + Guid.NewGuid());
        Directory.CreateDirectory(installed);
        string dll = IntPtr.Size == 8 ? "Vesk64.dll" : "Vesk.dll";
        Func<string> installedFolder = Vesk.InstalledFolder;
        Vesk.InstalledFolder = () => installed;
        Expect(Vesk.LibraryPath() == null, "not on Windows: no installed DLL");
        Vesk.OnWindows = () => true;
        Expect(Vesk.LibraryPath() == null, "no DLL in the installed folder: none");
        File.WriteAllText(Path.Combine(installed, dll), "a DLL");
        Expect(Vesk.LibraryPath() == Path.Combine(installed, dll), "the installed DLL");
        Vesk.InstalledFolder = () => null;
        Expect(Vesk.LibraryPath() == null, "nothing installed: none");
        Vesk.OnWindows = onWindows;
        Vesk.InstalledFolder = installedFolder;
        Directory.Delete(installed, true);

        if (failures == 0)
            Console.WriteLine("the .NET module's names: as expected");
        return failures == 0 ? 0 : 1;
    }
}
