// Vesk for .NET hosts (C#, P/Invoke): the twelve exports and a few helpers.
//
// One source for every bitness: a 32-bit process calls Vesk.dll (stdcall),
// a 64-bit one Vesk64.dll. Mono on Linux maps both names onto libvesk.so.2
// with a dllmap in the program's .config file:
//
//   <configuration>
//     <dllmap dll="Vesk.dll" target="libvesk.so.2" />
//     <dllmap dll="Vesk64.dll" target="libvesk.so.2" />
//   </configuration>
//
// On Windows a program whose folder holds no DLL of its bitness loads the
// one the installer (Vesk-VERSION.msi) put into the registered folder.
//
// The number buffer is unmanaged memory, which the garbage collector never
// moves, registered once; sizes and positions pass through it as the
// library's decimal text and come back as ulong. The library must not be
// entered by two threads at once, so every helper holds one lock, and a
// host that calls Vesk.Native itself takes Vesk.Gate first. The whole
// contract is include/vesk.h.
using System;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;
using Microsoft.Win32;

public static class Vesk
{
    public const uint InvalidHandle = 0xFFFFFFFF;
    public const int NumberBufferSize = 21;
    public const ulong LargestNumber = 999999999999999999UL;

    // Held around every call into the library.
    public static readonly object Gate = new object();

    // The system's ANSI code page, the one CharSet.Ansi and the DLLs use (a
    // culture's ANSICodePage may be another).
    [DllImport("kernel32.dll")]
    static extern uint GetACP();

    [DllImport("kernel32.dll", CharSet = CharSet.Unicode)]
    static extern IntPtr LoadLibraryW(string fileName);

    // Whether the names are made for Windows, in which code page there (the
    // system's), and the folder the installer (Vesk-VERSION.msi) registered:
    // InstallDir of HKLM\Software\Vesk, which a 32-bit process reads in the
    // 32-bit view of the registry. Tests set others.
    public static Func<bool> OnWindows = () => Environment.OSVersion.Platform == PlatformID.Win32NT;
    public static Func<int> AnsiCodePage = () => (int)GetACP();
    public static Func<string> InstalledFolder = () =>
    {
        using (RegistryKey key = Registry.LocalMachine.OpenSubKey(@"Software\Vesk"))
            return key == null ? null : key.GetValue("InstallDir") as string;
    };

    // The installed DLL of the process's bitness, where the program's own
    // folder holds none (which Windows would look in first); null
    // elsewhere.
    public static string LibraryPath()
    {
        if (!OnWindows())
            return null;
        string name = IntPtr.Size == 8 ? "Vesk64.dll" : "Vesk.dll";
        if (File.Exists(Path.Combine(AppDomain.CurrentDomain.BaseDirectory, name)))
            return null;
        string folder = InstalledFolder();
        if (folder == null || !File.Exists(Path.Combine(folder, name)))
            return null;
        return Path.Combine(folder, name);
    }

    static readonly IntPtr numberBuffer = Register();

    // The installed DLL, loaded first by its full path, is the one every
    // DllImport of its name then finds loaded.
    static IntPtr Register()
    {
        string installed = LibraryPath();
        if (installed != null)
            LoadLibraryW(installed);
        IntPtr buffer = Marshal.AllocHGlobal(NumberBufferSize);
        Marshal.WriteByte(buffer, 0, 0);
        Native.DllInit(buffer);
        return buffer;
    }

    // The exports, each taken from the DLL of the process's bitness.
    public static class Native
    {
        static readonly bool Is64 = IntPtr.Size == 8;

        public static IntPtr DllInit(IntPtr numberBuffer) =>
            Is64 ? Native64.DllInit(numberBuffer) : Native32.DllInit(numberBuffer);
        public static int Dll_Info() => Is64 ? Native64.Dll_Info() : Native32.Dll_Info();
        public static int VeskClose(uint handle) =>
            Is64 ? Native64.VeskClose(handle) : Native32.VeskClose(handle);
        public static int VeskGetPos(uint handle) =>
            Is64 ? Native64.VeskGetPos(handle) : Native32.VeskGetPos(handle);
        public static uint VeskGetSiz(uint handle) =>
            Is64 ? Native64.VeskGetSiz(handle) : Native32.VeskGetSiz(handle);
        public static uint VeskOpenR(string fileName) =>
            Is64 ? Native64.VeskOpenR(fileName) : Native32.VeskOpenR(fileName);
        public static uint VeskOpenRW(string fileName) =>
            Is64 ? Native64.VeskOpenRW(fileName) : Native32.VeskOpenRW(fileName);
        public static uint VeskOpenW(string fileName) =>
            Is64 ? Native64.VeskOpenW(fileName) : Native32.VeskOpenW(fileName);
        public static uint VeskRead(uint handle, byte[] buffer, uint offset, uint count) =>
            Is64 ? Native64.VeskRead(handle, buffer, offset, count)
                 : Native32.VeskRead(handle, buffer, offset, count);
        public static uint VeskSeek(uint handle) =>
            Is64 ? Native64.VeskSeek(handle) : Native32.VeskSeek(handle);
        public static int VeskSetEOF(uint handle) =>
            Is64 ? Native64.VeskSetEOF(handle) : Native32.VeskSetEOF(handle);
        public static uint VeskWrite(uint handle, byte[] buffer, uint offset, uint count) =>
            Is64 ? Native64.VeskWrite(handle, buffer, offset, count)
                 : Native32.VeskWrite(handle, buffer, offset, count);
    }

    // Vesk.dll: 32-bit, stdcall. A byte[] is pinned for the call, which is
    // all a transfer needs; the number buffer is not one.
    static class Native32
    {
        const string Library = "Vesk.dll";
        const CallingConvention Convention = CallingConvention.StdCall;
        [DllImport(Library, CallingConvention = Convention)]
        public static extern IntPtr DllInit(IntPtr numberBuffer);
        [DllImport(Library, CallingConvention = Convention)]
        public static extern int Dll_Info();
        [DllImport(Library, CallingConvention = Convention)]
        public static extern int VeskClose(uint handle);
        [DllImport(Library, CallingConvention = Convention)]
        public static extern int VeskGetPos(uint handle);
        [DllImport(Library, CallingConvention = Convention)]
        public static extern uint VeskGetSiz(uint handle);
        [DllImport(Library, CallingConvention = Convention, CharSet = CharSet.Ansi)]
        public static extern uint VeskOpenR(string fileName);
        [DllImport(Library, CallingConvention = Convention, CharSet = CharSet.Ansi)]
        public static extern uint VeskOpenRW(string fileName);
        [DllImport(Library, CallingConvention = Convention, CharSet = CharSet.Ansi)]
        public static extern uint VeskOpenW(string fileName);
        [DllImport(Library, CallingConvention = Convention)]
        public static extern uint VeskRead(uint handle, byte[] buffer, uint offset, uint count);
        [DllImport(Library, CallingConvention = Convention)]
        public static extern uint VeskSeek(uint handle);
        [DllImport(Library, CallingConvention = Convention)]
        public static extern int VeskSetEOF(uint handle);
        [DllImport(Library, CallingConvention = Convention)]
        public static extern uint VeskWrite(uint handle, byte[] buffer, uint offset, uint count);
        // The opens again, given a name's bytes (the marked form).
        [DllImport(Library, CallingConvention = Convention, EntryPoint = "VeskOpenR")]
        internal static extern uint VeskOpenRBytes(byte[] fileName);
        [DllImport(Library, CallingConvention = Convention, EntryPoint = "VeskOpenRW")]
        internal static extern uint VeskOpenRWBytes(byte[] fileName);
        [DllImport(Library, CallingConvention = Convention, EntryPoint = "VeskOpenW")]
        internal static extern uint VeskOpenWBytes(byte[] fileName);
    }

    // Vesk64.dll: 64-bit, the platform's one convention.
    static class Native64
    {
        const string Library = "Vesk64.dll";
        [DllImport(Library)]
        public static extern IntPtr DllInit(IntPtr numberBuffer);
        [DllImport(Library)]
        public static extern int Dll_Info();
        [DllImport(Library)]
        public static extern int VeskClose(uint handle);
        [DllImport(Library)]
        public static extern int VeskGetPos(uint handle);
        [DllImport(Library)]
        public static extern uint VeskGetSiz(uint handle);
        [DllImport(Library, CharSet = CharSet.Ansi)]
        public static extern uint VeskOpenR(string fileName);
        [DllImport(Library, CharSet = CharSet.Ansi)]
        public static extern uint VeskOpenRW(string fileName);
        [DllImport(Library, CharSet = CharSet.Ansi)]
        public static extern uint VeskOpenW(string fileName);
        [DllImport(Library)]
        public static extern uint VeskRead(uint handle, byte[] buffer, uint offset, uint count);
        [DllImport(Library)]
        public static extern uint VeskSeek(uint handle);
        [DllImport(Library)]
        public static extern int VeskSetEOF(uint handle);
        [DllImport(Library)]
        public static extern uint VeskWrite(uint handle, byte[] buffer, uint offset, uint count);
        [DllImport(Library, EntryPoint = "VeskOpenR")]
        internal static extern uint VeskOpenRBytes(byte[] fileName);
        [DllImport(Library, EntryPoint = "VeskOpenRW")]
        internal static extern uint VeskOpenRWBytes(byte[] fileName);
        [DllImport(Library, EntryPoint = "VeskOpenW")]
        internal static extern uint VeskOpenWBytes(byte[] fileName);
    }

    // Writes a size or position into the number buffer.
    public static void PutNumber(ulong value)
    {
        if (value > LargestNumber)
            throw new ArgumentOutOfRangeException(nameof(value), "no size or position Vesk carries");
        byte[] text = Encoding.ASCII.GetBytes(value.ToString());
        lock (Gate)
        {
            Marshal.Copy(text, 0, numberBuffer, text.Length);
            Marshal.WriteByte(numberBuffer, text.Length, 0);
        }
    }

    // The number buffer's text as the library left it ("01048576"); "" where
    // it could not tell.
    public static string NumberText()
    {
        lock (Gate)
            return Marshal.PtrToStringAnsi(numberBuffer);
    }

    // The number buffer's value, or null for the empty text.
    public static ulong? Number()
    {
        ulong value;
        return ulong.TryParse(NumberText(), out value) ? value : (ulong?)null;
    }

    // The bytes an open hands the library for a file name, NUL-ended. On
    // Windows: the name in the ANSI code page (ansiCodePage) where every
    // character is there exactly, as CharSet.Ansi has always passed it; any
    // other in the marked form, ESC % G and its UTF-8, which the library
    // opens whatever the code page (vesk.h, the opens). Elsewhere the name's
    // UTF-8, as Mono passes a string. The arguments are for tests.
    public static byte[] LibraryName(string fileName, bool windows, int ansiCodePage)
    {
        byte[] bytes = null;
        if (windows)
        {
            try
            {
                Encoding ansi = Encoding.GetEncoding(ansiCodePage, EncoderFallback.ExceptionFallback,
                                                     DecoderFallback.ExceptionFallback);
                bytes = ansi.GetBytes(fileName);
            }
            catch (ArgumentException)
            {
                // a character the code page lacks (EncoderFallbackException)
            }
            catch (NotSupportedException)
            {
                // a code page this runtime lacks
            }
        }
        if (bytes == null)
        {
            byte[] utf8 = Encoding.UTF8.GetBytes(fileName);
            byte[] marker = windows ? new byte[] { 0x1B, (byte)'%', (byte)'G' } : new byte[0];
            bytes = new byte[marker.Length + utf8.Length];
            marker.CopyTo(bytes, 0);
            utf8.CopyTo(bytes, marker.Length);
        }
        Array.Resize(ref bytes, bytes.Length + 1);
        return bytes;
    }

    public static byte[] LibraryName(string fileName)
    {
        bool windows = OnWindows();
        return LibraryName(fileName, windows, windows ? AnsiCodePage() : 0);
    }

    // Opens any file name: mode 'r' reads (VeskOpenR), 'w' writes, creating
    // or emptying (VeskOpenW), anything else reads and writes, creating
    // (VeskOpenRW). The handle, or null when the open was refused or the
    // table is full (the library answers InvalidHandle or 0).
    public static uint? Open(string fileName, char mode)
    {
        byte[] name = LibraryName(fileName);
        bool is64 = IntPtr.Size == 8;
        uint handle;
        lock (Gate)
        {
            if (mode == 'r')
                handle = is64 ? Native64.VeskOpenRBytes(name) : Native32.VeskOpenRBytes(name);
            else if (mode == 'w')
                handle = is64 ? Native64.VeskOpenWBytes(name) : Native32.VeskOpenWBytes(name);
            else
                handle = is64 ? Native64.VeskOpenRWBytes(name) : Native32.VeskOpenRWBytes(name);
        }
        return handle == 0 || handle == InvalidHandle ? (uint?)null : handle;
    }

    // VeskOpenR through Open.
    public static uint? OpenForReading(string fileName)
    {
        return Open(fileName, 'r');
    }

    // The file's whole size, or null when the system cannot tell it.
    public static ulong? Size(uint handle)
    {
        lock (Gate)
        {
            Native.VeskGetSiz(handle);
            return Number();
        }
    }

    // Moves to position; true when the library's echo says it moved there.
    public static bool Seek(uint handle, ulong position)
    {
        lock (Gate)
        {
            PutNumber(position);
            Native.VeskSeek(handle);
            return Number() == position;
        }
    }

    // Up to count bytes from position, or null when the move was refused.
    public static byte[] ReadRange(uint handle, ulong position, uint count)
    {
        byte[] buffer = new byte[(long)count + 1];  // the bytes and the NUL behind them
        uint got;
        lock (Gate)
        {
            if (!Seek(handle, position))
                return null;
            got = Native.VeskRead(handle, buffer, 0, count);
        }
        Array.Resize(ref buffer, (int)got);
        return buffer;
    }

    // VeskClose: true when the system closed the handle.
    public static bool Close(uint handle)
    {
        lock (Gate)
            return Native.VeskClose(handle) != 0;
    }
}
