"""The vesk command-line tool, driven the way shell and batch scripts use it."""
import argparse
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None

EXIT_SUCCESS, EXIT_USAGE, EXIT_MISSING, EXIT_REFUSED = 0, 1, 2, 3
EXIT_MALFORMED, EXIT_PAST_END, EXIT_TRANSFER_FAILED, EXIT_NO_LIBRARY = 4, 5, 7, 8
LARGEST_NUMBER = "999999999999999999"

FOUR_GIB_PLUS_FIVE = 4294967301


def command(*arguments):
    """The tool with its arguments, under the runner of the build (Wine, qemu-user) if any."""
    runner = [part for part in ARGS.runner.split("|") if part]
    return runner + [ARGS.vesk, *arguments]


def run(*arguments, stdin=b""):
    # A UTF-8 locale, in which Wine reads the command line and names files.
    environment = dict(os.environ, LC_ALL="C.UTF-8")
    return subprocess.run(command(*arguments), input=stdin, capture_output=True, timeout=120,
                          check=False, env=environment)


class VeskToolTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.mkdtemp(prefix="vesk-tool-")

    def tearDown(self):
        shutil.rmtree(self.directory, ignore_errors=True)

    def path(self, name, contents=None):
        path = os.path.join(self.directory, name)
        if contents is not None:
            with open(path, "wb") as file:
                file.write(contents)
        return path

    def contents(self, path):
        with open(path, "rb") as file:
            return file.read()

    def assertFails(self, result, code, message):
        self.assertEqual(result.returncode, code, result.stderr)
        self.assertIn(message, result.stderr.decode())
        self.assertEqual(result.stdout, b"")

    def test_help_and_version(self):
        help_result = run("--help")
        self.assertEqual(help_result.returncode, EXIT_SUCCESS)
        self.assertIn(b"usage: vesk", help_result.stdout)
        version = run("--version")
        lines = version.stdout.decode().splitlines()
        self.assertEqual(lines[0], f"vesk {ARGS.version}")
        self.assertIn("License: MIT", version.stdout.decode())

    def test_output_that_does_not_reach_its_file_fails_the_command(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("this system has no /dev/full")
        path = self.path("big", bytes(range(256)) * 4096)
        commands = (("read", "--raw", path, "0"), ("read", path, "0", "64"), ("size", path),
                    ("--help",), ("--version",))
        for arguments in commands:
            with open("/dev/full", "wb") as full:
                result = subprocess.run(command(*arguments), stdout=full, stderr=subprocess.PIPE,
                                        timeout=120, check=False)
            self.assertEqual(result.returncode, EXIT_TRANSFER_FAILED, arguments)
            # The reason, once, however often the output was found lost.
            self.assertEqual(result.stderr.count(b"vesk: write error: "), 1, result.stderr)
            self.assertRegex(result.stderr.decode(),
                             r"vesk: write error: No space left on device\r?\n")

    def test_a_read_into_a_pipe_whose_reader_left_fails_the_command(self):
        if ARGS.windows:
            self.skipTest("a pipe of Wine's process is not the host's")
        path = self.path("big", b"\x00" * (8 << 20))
        reader, writer = os.pipe()
        os.close(reader)
        try:
            # With SIGPIPE ignored, as Python and many shells leave it, the
            # write fails instead of ending the tool.
            result = subprocess.run(command("read", "--raw", path, "0"), stdout=writer,
                                    stderr=subprocess.PIPE, timeout=120, check=False,
                                    restore_signals=False)
        finally:
            os.close(writer)
        self.assertEqual(result.returncode, EXIT_TRANSFER_FAILED)
        self.assertIn(b"vesk: write error: ", result.stderr)

    def test_usage_errors(self):
        self.assertFails(run(), EXIT_USAGE, "no command")
        self.assertFails(run("frobnicate"), EXIT_USAGE, "unknown command")
        self.assertFails(run("read", "x"), EXIT_USAGE, "wrong arguments")
        self.assertFails(run("--library"), EXIT_USAGE, "--library needs a path")

    def test_size_of_small_and_empty_files(self):
        for contents, size in ((b"", b"0"), (b"12345", b"5"), (b"x" * 100, b"100")):
            result = run("size", self.path("f", contents))
            self.assertEqual(result.returncode, EXIT_SUCCESS, result.stderr)
            self.assertEqual(result.stdout.strip(), size)

    def test_names_outside_the_ansi_code_page(self):
        # Chinese and Cyrillic, which Windows-1252 cannot carry: on Windows
        # the tool reads its command line as UTF-16 and hands such a name to
        # the library in the marked form; on Linux a name is its bytes.
        for name in ("\u4e2d\u6587\u540d.txt", "\u041a\u0438\u0440\u0438\u043b\u043b\u0438\u0446\u0430"):
            path = self.path(name, b"0123456789")
            size = run("size", path)
            self.assertEqual(size.returncode, EXIT_SUCCESS, size.stderr)
            self.assertEqual(size.stdout.strip(), b"10")
            self.assertEqual(run("read", "--raw", path, "3", "4").stdout, b"3456")
            written = run("write", path, "8", stdin=b"XY")
            self.assertEqual(written.returncode, EXIT_SUCCESS, written.stderr)
            self.assertEqual(self.contents(path), b"01234567XY")
            missing = run("size", path + "-missing")
            self.assertFails(missing, EXIT_MISSING, "no such file: ")
            self.assertIn((name + "-missing").encode("utf-8"), missing.stderr)

    def test_a_name_is_never_taken_for_its_look_alike(self):
        # Windows-1252 has no "Ł", "ź" or "ā"; a best-fit
        # conversion would make them "L", "z" and "a" and name the other
        # file, which a write would overwrite.
        for name, look_alike in (("Łódź.txt", "Lodz.txt"), ("ā.txt", "a.txt")):
            path = self.path(name, b"the file")
            other = self.path(look_alike, b"its look-alike")
            size = run("size", path)
            self.assertEqual(size.stdout.strip(), b"8", size.stderr)
            written = run("write", path, "0", stdin=b"THE")
            self.assertEqual(written.returncode, EXIT_SUCCESS, written.stderr)
            self.assertEqual(self.contents(path), b"THE file")
            self.assertEqual(self.contents(other), b"its look-alike")
            os.remove(path)
            missing = run("size", path)
            self.assertFails(missing, EXIT_MISSING, "no such file: ")
            self.assertIn(b": " + path.encode("utf-8") + b"\r\n" if ARGS.windows
                          else b": " + path.encode("utf-8") + b"\n", missing.stderr)
            self.assertNotIn(b"\x1b%G", missing.stderr)

    def test_read_prints_a_hex_view_or_raw_bytes(self):
        path = self.path("f", b"Hello, world!\r\n\x00tail")
        view = run("read", path, "0", "20")
        self.assertEqual(view.returncode, EXIT_SUCCESS, view.stderr)
        lines = view.stdout.decode().splitlines()
        self.assertEqual(len(lines), 2)
        self.assertTrue(lines[0].startswith("0000000000000000  48 65 6C 6C"), lines[0])
        self.assertTrue(lines[0].endswith("|Hello, world!...|"), lines[0])
        self.assertTrue(lines[1].startswith("0000000000000010  74 61 69 6C"), lines[1])
        raw = run("read", path, "7", "5", "--raw")
        self.assertEqual(raw.stdout, b"world")
        # A count beyond the end gives what there is.
        self.assertEqual(run("read", path, "16", "100", "--raw").stdout, b"tail")
        self.assertEqual(run("read", path, "20", "10", "--raw").stdout, b"")

    def test_options_stand_anywhere_and_double_dash_ends_them(self):
        path = self.path("f", b"0123456789")
        for arguments in (("read", "--raw", path, "2", "3"), ("--raw", "read", path, "2", "3"),
                          ("read", path, "2", "3", "--raw"), ("read", path, "--raw", "2", "3")):
            result = run(*arguments)
            self.assertEqual(result.returncode, EXIT_SUCCESS, (arguments, result.stderr))
            self.assertEqual(result.stdout, b"234", arguments)
        # After --, a word that looks like an option is a file name.
        dashed = self.path("--raw", b"dashes")
        os.chdir(self.directory)
        try:
            result = run("size", "--", "--raw")
        finally:
            os.chdir(os.path.dirname(self.directory))
        self.assertEqual(result.stdout.strip(), b"6", result.stderr)
        self.assertTrue(os.path.exists(dashed))
        self.assertFails(run("size", path, "--raw"), EXIT_USAGE, "--raw belongs to read")
        self.assertFails(run("size", path, "--frobnicate"), EXIT_USAGE, "unknown option")

    def test_read_without_a_count_reads_to_the_end(self):
        path = self.path("f", b"0123456789")
        self.assertEqual(run("read", path, "4", "--raw").stdout, b"456789")
        self.assertEqual(run("read", path, "10", "--raw").stdout, b"")
        self.assertEqual(run("read", path, "0", "--raw").stdout, b"0123456789")

    def test_errors_say_what_to_do_next(self):
        path = self.path("f", b"0123")
        for arguments, code in ((("size", self.path("missing")), EXIT_MISSING),
                                (("read", path, "x1"), EXIT_MALFORMED),
                                (("read", path, "9"), EXIT_PAST_END),
                                (("frobnicate",), EXIT_USAGE)):
            result = run(*arguments)
            self.assertEqual(result.returncode, code, result.stderr)
            self.assertRegex(result.stderr.decode(), r"\r?\n\(.+\)\r?\n$", arguments)

    def test_progress_shows_on_a_terminal_only(self):
        if ARGS.windows:
            self.skipTest("a terminal of Wine's is no terminal of the host's")
        import pty
        path = self.path("big", b"\x00" * (24 << 20))
        quiet = run("read", path, "0", "--raw")
        self.assertEqual(len(quiet.stdout), 24 << 20)
        self.assertEqual(quiet.stderr, b"")
        controller, terminal = pty.openpty()
        try:
            with open(os.devnull, "wb") as sink:
                # A slow reader of the output, so that the transfer lasts.
                result = subprocess.run(command("--library", ARGS.library, "read", path, "0"),
                                        stdout=sink, stderr=terminal, timeout=120, check=False)
            os.close(terminal)
            terminal = -1
            shown = b""
            while True:
                try:
                    chunk = os.read(controller, 65536)
                except OSError:
                    break
                if not chunk:
                    break
                shown += chunk
        finally:
            if terminal >= 0:
                os.close(terminal)
            os.close(controller)
        self.assertEqual(result.returncode, EXIT_SUCCESS)
        self.assertIn(b"of 24.0 MiB", shown)
        self.assertIn(b"MiB/s", shown)

    def test_write_and_truncate(self):
        path = self.path("f", b"0123456789")
        self.assertEqual(run("write", path, "3", stdin=b"abc").returncode, EXIT_SUCCESS)
        self.assertEqual(self.contents(path), b"012abc6789")
        self.assertEqual(run("write", path, "10", stdin=b"++").returncode, EXIT_SUCCESS)
        self.assertEqual(self.contents(path), b"012abc6789++")
        self.assertEqual(run("truncate", path, "4").returncode, EXIT_SUCCESS)
        self.assertEqual(self.contents(path), b"012a")
        self.assertEqual(run("truncate", path, "6").returncode, EXIT_SUCCESS)
        self.assertEqual(self.contents(path), b"012a\x00\x00")

    def test_a_missing_file_is_reported_and_not_created(self):
        path = self.path("missing")
        for arguments in (("size", path), ("read", path, "0", "1"), ("write", path, "0"),
                          ("truncate", path, "0")):
            self.assertFails(run(*arguments, stdin=b"data"), EXIT_MISSING, "no such file")
            self.assertFalse(os.path.exists(path))

    def test_malformed_numbers_change_nothing(self):
        path = self.path("f", b"keep")
        for bad in ("", "-1", "+1", "1x", " 1", "0x10", "1.5", "1000000000000000000"):
            self.assertFails(run("read", path, bad, "1"), EXIT_MALFORMED, "decimal number")
            self.assertFails(run("read", path, "0", bad), EXIT_MALFORMED, "decimal number")
            self.assertFails(run("write", path, bad, stdin=b"xx"), EXIT_MALFORMED,
                             "decimal number")
            self.assertFails(run("truncate", path, bad), EXIT_MALFORMED, "decimal number")
        self.assertEqual(self.contents(path), b"keep")

    def test_a_position_past_the_end_changes_nothing(self):
        path = self.path("f", b"0123")
        for position in ("5", LARGEST_NUMBER):
            self.assertFails(run("read", path, position, "1"), EXIT_PAST_END, "past the end")
            self.assertFails(run("read", path, position), EXIT_PAST_END, "past the end")
            self.assertFails(run("write", path, position, stdin=b"xx"), EXIT_PAST_END,
                             "past the end")
        self.assertEqual(self.contents(path), b"0123")

    def test_a_write_cut_short_by_a_size_limit_fails_with_the_transfer_code(self):
        if ARGS.windows:
            self.skipTest("Windows has no file-size limit, and one set on Wine reaches its server")
        import resource
        import signal

        def limit_to_one_kibibyte():
            signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
            resource.setrlimit(resource.RLIMIT_FSIZE, (1024, resource.RLIM_INFINITY))

        path = self.path("f", b"")
        result = subprocess.run(command("write", path, "0"), input=b"x" * 4096,
                                capture_output=True, timeout=120, check=False,
                                preexec_fn=limit_to_one_kibibyte)
        self.assertFails(result, EXIT_TRANSFER_FAILED, "only 1024 bytes written")
        self.assertEqual(self.contents(path), b"x" * 1024)

    def test_a_read_only_file_is_refused_for_writing(self):
        # Windows refuses to write a read-only file to anyone; Wine running as
        # root takes the Unix permissions for its own and writes it.
        if ARGS.windows and hasattr(os, "geteuid") and os.geteuid() == 0:
            self.skipTest("Wine run as root does not keep read-only files")
        path = self.path("ro", b"read only")
        os.chmod(path, 0o444)
        self.assertFails(run("write", path, "0", stdin=b"XX"), EXIT_REFUSED, "refused")
        self.assertFails(run("truncate", path, "0"), EXIT_REFUSED, "refused")
        self.assertEqual(self.contents(path), b"read only")
        self.assertEqual(run("read", path, "0", "4", "--raw").stdout, b"read")

    def test_a_file_held_by_another_open_is_refused(self):
        if not ARGS.holder_library:
            self.skipTest("needs the native library")
        library = ctypes.CDLL(ARGS.holder_library)
        library.VeskOpenW.argtypes = [ctypes.c_char_p]
        library.VeskOpenW.restype = ctypes.c_uint32
        library.VeskClose.argtypes = [ctypes.c_uint32]
        path = self.path("held", b"")
        handle = library.VeskOpenW(path.encode())
        try:
            self.assertFails(run("size", path), EXIT_REFUSED, "another program holds it")
            self.assertFails(run("write", path, "0", stdin=b"x"), EXIT_REFUSED, "refused")
        finally:
            library.VeskClose(handle)
        self.assertEqual(run("size", path).stdout.strip(), b"0")

    def test_a_library_that_cannot_be_loaded(self):
        for option in (["--library", self.path("no-such-library")],
                       ["--library=" + self.path("no-such-library")]):
            self.assertFails(run(*option, "demo"), EXIT_NO_LIBRARY, "cannot load")

    def test_the_library_named_in_either_form_is_used(self):
        path = self.path("f", b"12345")
        for option in (["--library", ARGS.library], ["--library=" + ARGS.library]):
            result = run(*option, "size", path)
            self.assertEqual(result.returncode, EXIT_SUCCESS, (option, result.stderr))
            self.assertEqual(result.stdout.strip(), b"5")

    def test_bytes_past_four_gibibytes_round_trip(self):
        path = self.path("sparse")
        with open(path, "wb") as file:
            file.truncate(FOUR_GIB_PLUS_FIVE + 100)
            file.seek(FOUR_GIB_PLUS_FIVE)
            file.write(b"sparse-bytes-at-")
        self.assertEqual(run("size", path).stdout.strip(), str(FOUR_GIB_PLUS_FIVE + 100).encode())
        view = run("read", path, str(FOUR_GIB_PLUS_FIVE), "16")
        self.assertEqual(view.returncode, EXIT_SUCCESS, view.stderr)
        self.assertTrue(view.stdout.startswith(b"0000000100000005  73 70 61 72"), view.stdout)
        self.assertIn(b"|sparse-bytes-at-|", view.stdout)

        payload = bytes(range(0x30, 0x40))
        self.assertEqual(run("write", path, str(FOUR_GIB_PLUS_FIVE), stdin=payload).returncode,
                         EXIT_SUCCESS)
        self.assertEqual(run("read", path, str(FOUR_GIB_PLUS_FIVE), "16", "--raw").stdout,
                         payload)
        with open(path, "rb") as file:
            file.seek(FOUR_GIB_PLUS_FIVE - 1)
            self.assertEqual(file.read(18), b"\x00" + payload + b"\x00")

    def test_demo_walks_the_typical_road(self):
        result = run("demo")
        self.assertEqual(result.returncode, EXIT_SUCCESS, result.stdout + result.stderr)
        self.assertIn(b'number buffer "01048576"', result.stdout)
        self.assertIn(b'number buffer "01049088"', result.stdout)
        self.assertIn(b"Every result as expected.", result.stdout)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--vesk", required=True)
    parser.add_argument("--library", required=True)
    parser.add_argument("--runner", default="")
    parser.add_argument("--windows", action="store_true")
    parser.add_argument("--version", required=True, help="the version vesk.h defines")
    parser.add_argument("--holder-library", default="")
    ARGS, remaining = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *remaining])
