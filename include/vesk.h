/*
 * vesk.h -- byte-level file access for hosts that pass 32-bit values only.
 *
 * This header is the contract between Vesk and its hosts. It says, for each
 * export, what it takes, what it returns and what it leaves behind, and
 * what it does with bad input. Every sentence holds on every build unless
 * it names the builds it is for. Why the library is built so, and where
 * Wine differs from Windows, is in docs/design.md and docs/hosts.md.
 *
 * The library opens files, reads byte ranges into the host's memory,
 * writes them back and closes the files. Every argument and every result
 * is one 32-bit value; addresses are 64-bit in the 64-bit builds. File
 * sizes and positions never cross as numbers: they travel as decimal text
 * in a number buffer that the host registers once with DllInit.
 *
 * THE BUILDS. Vesk.dll is for 32-bit Windows: every export is __stdcall,
 * under its plain name. Vesk64.dll is for 64-bit Windows, in the Microsoft
 * x64 convention. libvesk.so.2 is for Linux, in the platform's convention,
 * on the nine architectures its tests run on: amd64, i386, arm64, armhf,
 * armel, mips64el, ppc64el, riscv64 and s390x. All three behave alike;
 * where Linux differs, the text says so. The DLLs import KERNEL32.dll alone
 * and load USER32.dll for the first message box. libvesk.so.2 needs the C
 * library alone, and on arm64, armhf, armel, mips64el and riscv64 also the
 * dynamic loader, which keeps the stack protector's canary there. No build
 * allocates from the heap. libvesk.so.2 runs no code when it is loaded or
 * unloaded. The DLLs' entry point runs at every attach and detach: at
 * process attach it chooses the stack protector's guard, and otherwise it
 * only reports success.
 *
 * THE NUMBER TEXT. The library writes a size or a position as decimal
 * digits, two at a time, most significant first, ended by a NUL. An odd
 * number of digits gets one leading "0": 5 is "05", 100 is "0100",
 * 1048576 is "01048576". Zero is "0". Every value from 0 to
 * VESK_LARGEST_NUMBER takes at most 18 digits (19 bytes). A size or a
 * position of 10^18 or more, which only a sparse file or a device that
 * keeps every position (written on past VESK_LARGEST_NUMBER) can have, is
 * written with all its digits, in pairs as any other ("01000000000000000000"
 * for 10^18, at most 20 digits), and VeskSeek reads such text as outside
 * the form. An empty text (a lone NUL) is what the library writes where the
 * system cannot tell a value.
 *
 * The library reads plain decimal text too ("5", "1048576", "0005"). Each
 * character counts as the digit in its low four bits: a blank reads as 0,
 * a letter as its low four bits ("5 " is 50, "1A" is 11), and the empty
 * text reads as 0. Text is outside the form when a character's low four
 * bits are 10 to 15 ("-", "+", ".", ":", "<", "?"), when its value exceeds
 * VESK_LARGEST_NUMBER, or when anything but zero digits stands in front of
 * its last 18 characters. Such text is never guessed at. However long the
 * text, reading it writes nothing outside the library's own storage.
 *
 * THE TABLE OF OPEN FILES. The library records every file it opens in a
 * table of VESK_FILE_TABLE_SLOTS (19) slots: the handle, how it was opened,
 * and a byte position that the library tracks itself. The position is 0 at
 * the open, advanced by reads and writes and set by VeskSeek. As long as a
 * file is moved through the library only, the tracked position is where
 * the system's file pointer stands; on a device that answers every move
 * with 0 (/dev/zero, NUL) it is the position asked for and advanced, while
 * the system's pointer stays where the device keeps it.
 *
 * HANDLES. The handle of an open is never 0, never VESK_INVALID_HANDLE and
 * never one of Windows' pseudo handles (-6 to -1). Every export but
 * VeskGetPos passes a value it is given to the system (VeskClose refuses
 * the pseudo handles itself). A value the system does not know is refused:
 * no export crashes on one, transfers return 0, and no slot changes. Handle 0
 * never names a slot. Which values the system knows depends on the build:
 *   - On Windows it knows every handle of the process. A file handle of the
 *     host's own is read, written, sized and moved like one of the
 *     library's, but not tracked. A value just closed may already name the
 *     next handle the system gave out.
 *   - On Linux it knows only the library's own open handles. A closed
 *     handle stays refused after its place is reused: its value comes back
 *     at the soonest at the 2,097,151st further open of the same one of the
 *     layer's 256 records. A file is never kept on descriptors 0, 1 or 2,
 *     so a host that closed its standard streams finds no file of the
 *     library's behind them.
 *
 * FILE NAMES. The opens take a NUL-ended 8-bit name, used during the call
 * only.
 *   - A name without a marker is in the system's ANSI code page on Windows
 *     (in the OEM one after SetFileApisToOEM). Windows refuses control bytes
 *     and < > " | ? *, reads a ":" past the drive as naming a stream of the
 *     file in front of it (NTFS; other file systems refuse it), drops a
 *     trailing dot or blank ("a." opens "a"), splits at \ and / and reads
 *     CON, NUL, AUX, PRN, COM1-COM9 and LPT1-LPT9, also with an extension,
 *     as devices. Linux takes the bytes as they are: "\xE4" is not the
 *     name "ä".
 *   - The marked form names, on every build, any file whose name is Unicode
 *     text: the three bytes ESC % G (0x1B 0x25 0x47), then the name in
 *     UTF-8. The UTF-8 must be strict:
 *     no stray or missing continuation byte, no overlong form, no encoded
 *     surrogate, nothing above U+10FFFF. Otherwise the open is refused
 *     before the system is asked, and nothing is created or emptied. On
 *     Linux the bytes after the marker are the name, so a name that itself
 *     begins with the marker is named with the marker in front of it. On
 *     Windows the name is opened by CreateFileW. The marker alone is refused
 *     as the system refuses an empty name. A name that merely contains the
 *     marker later, or begins with other bytes, is a name without a marker.
 *   - A host that must work on every build keeps to ASCII letters, digits,
 *     "-", "_" and inner dots, or uses the marked form.
 *   - Long names. On Windows a name opens whatever its length, as long as
 *     its full path in the \\?\ form, prefix included, takes at most
 *     32,767 UTF-16 units: one of MAX_PATH (260) units or more, or a
 *     relative one whose full path reaches MAX_PATH units, is opened by its
 *     full path in that form, made as CreateFileA would make it. A name
 *     already in the \\?\ or \??\ form is taken literally. Every other
 *     name without a marker goes to CreateFileA as it is, and every other
 *     marked one to CreateFileW as it is. A name longer than 32,767 units is
 *     refused, and so is a name of 260 bytes or more that holds bytes its
 *     code page has no character for. On Linux a name is taken up to the
 *     system's limit (PATH_MAX, 4,096 bytes).
 *
 * SHARING follows Windows. While VeskOpenW holds a file, every other open
 * of it fails. VeskOpenR and VeskOpenRW exclude each other. Two opens of
 * either kind share the file. This holds across handles of one process and
 * across processes, also when opens race for one file: two opens that
 * forbid each other are never both granted. Devices such as /dev/null or
 * NUL are not locked. On Linux:
 *   - Sharing sees the opens made through the library only. Another
 *     program's open(), or the host's own, does not stop VeskOpenW, which
 *     then empties the file.
 *   - Sharing needs open-file-description locks (F_OFD_SETLK). On a file
 *     system without them (some network and FUSE ones) it is not enforced:
 *     every open is granted, as if the file shared everything.
 *   - A record lock of fcntl() that covers the whole file as a length of 0
 *     does (to every offset there will be), traditional or of an open file
 *     description, held by another program or by the host itself, makes
 *     every open of the file through the library fail at once. One over
 *     the file's bytes alone does not.
 *   - A host that holds traditional record locks on a file loses them when
 *     the library opens and closes that file in the same process, also
 *     when the open is refused: the system drops a process's traditional
 *     locks at any close of the file.
 *   - An open that races others may pause: up to about 2 seconds while a
 *     peer's open of the file is half way, and then it goes on.
 *   - An open is refused when an open that holds the file forbids it, and
 *     also when it meets other opens in progress 200 times in a row.
 *
 * BUFFERS. The host owns every buffer it passes and must give each as large
 * as it says. The library cannot check the size of memory it is handed: a
 * count larger than the host's buffer is the host's fault on every build,
 * and the system then reads or writes beyond it.
 *
 * THREADS. Calls must not overlap: the exports share one work value, the
 * number buffer and the table without a lock. Call the library from one
 * thread at a time. No export calls the host's code, with one exception:
 * on Windows, while Dll_Info waits for its box, the box's modal loop runs
 * the window procedures of the host's windows, which must not call the
 * library.
 *
 * REASONS. Each export leaves the thread's error code on Windows, errno on
 * Linux:
 *   - after a call that succeeds, the host's value as it was;
 *   - after a call the library refuses itself without asking the system (a
 *     full table, text outside the number form, no number buffer, a handle
 *     without a slot to VeskGetPos, a pseudo handle to VeskClose), the
 *     host's value as it was;
 *   - after a call the system refuses, the system's reason.
 * The opens on Windows leave what CreateFileA or CreateFileW left, also
 * when they succeed: 183 (ERROR_ALREADY_EXISTS) when VeskOpenW or
 * VeskOpenRW found the file there, and 0 when they created it. The
 * reasons, per cause:
 *
 *   cause                          exports       Linux          Windows
 *   a missing file                 VeskOpenR     ENOENT         2
 *   a missing folder               the opens     ENOENT         3
 *   a sharing conflict             the opens     EBUSY          32
 *   a folder                       the opens     EISDIR         5
 *   a read-only file, for writing  VeskOpenW,    EACCES         5
 *                                  VeskOpenRW
 *   a name longer than the system  the opens     ENAMETOOLONG   206
 *   takes
 *   a marked name that is no       the opens     EILSEQ         1113
 *   strict UTF-8
 *   a long name with bytes its     the opens     -              1113
 *   code page lacks
 *   the process's limit of open    the opens     EMFILE         -
 *   files
 *   a handle that is not open      VeskRead,     EBADF          6
 *                                  VeskWrite,
 *                                  VeskGetSiz,
 *                                  VeskSeek,
 *                                  VeskSetEOF,
 *                                  VeskClose
 *   no read access                 VeskRead      EBADF          5
 *   no write access                VeskWrite     EBADF          5
 *   no write access                VeskSetEOF    EINVAL         5
 *   memory the system will not     VeskRead,     EFAULT         998 or 1784
 *   use (for VeskRead also the     VeskWrite
 *   NUL's byte, see there)
 *   a full disk                    VeskWrite     ENOSPC         112
 *   the file-size limit            VeskWrite,    EFBIG          -
 *   (RLIMIT_FSIZE)                 VeskSetEOF
 *   a pipe whose reader left       VeskWrite     EPIPE          232
 *   a host's signal ends a wait    VeskRead,     EINTR          -
 *   on a pipe before any byte      VeskWrite
 *   a move beyond what the file    VeskSeek      EINVAL         87
 *   system allows
 *   a move on a pipe, FIFO or      VeskSeek      ESPIPE         what the
 *   terminal                                                    system left
 *   no box can be shown            Dll_Info      why the        what USER32
 *                                                terminal       left
 *                                                cannot open
 *
 * The Windows codes are the system's (ERROR_FILE_NOT_FOUND, ...
 * ERROR_NO_UNICODE_TRANSLATION). Windows has no file-size limit, no limit
 * of open files a host meets and no signals.
 */
#ifndef VESK_H
#define VESK_H

#include <stdint.h>

/* The version, in three spellings that a test keeps in step. The build
 * reads it from here for the libraries, the version resources and the
 * packages. VESK_VERSION_NUMBER is MAJOR * 10000 + MINOR * 100 + PATCH,
 * for #if. */
#define VESK_VERSION_MAJOR 2
#define VESK_VERSION_MINOR 3
#define VESK_VERSION_PATCH 0
#define VESK_VERSION "2.3.0"
#define VESK_VERSION_NUMBER 20300

#if defined(_WIN32) && (defined(__i386__) || defined(_M_IX86))
#define VESK_CALL __stdcall
#else
#define VESK_CALL
#endif

/* Only the library's own build marks the exports visible; hosts see plain
 * declarations. On Windows the export table comes from the list of exports. */
#if defined(VESK_BUILDING_LIBRARY) && !defined(_WIN32) && defined(__GNUC__)
#define VESK_API __attribute__((visibility("default")))
#else
#define VESK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The 32-bit value the system returned for an opened file. */
typedef uint32_t VeskHandle;

/* The system's failure value for an open: -1 as a signed 32-bit number, so
 * a host whose integers are signed sees -1, one whose are unsigned
 * 4294967295. */
#define VESK_INVALID_HANDLE 0xFFFFFFFFu

/* The size of the number buffer: the longest text a rendering writes is 20
 * characters and the NUL. */
#define VESK_NUMBER_BUFFER_SIZE 21

/* The largest size or position the number text carries: 10^18 - 1. */
#define VESK_LARGEST_NUMBER 999999999999999999ull

/* How many files the library keeps open at once. */
#define VESK_FILE_TABLE_SLOTS 19

/* Registers the host's number buffer.
 *
 * Takes: number_buffer, at least VESK_NUMBER_BUFFER_SIZE writable bytes that
 * stay where they are while the library is called. The library keeps the
 * address, never a copy: a host whose memory moves, as a garbage collector
 * moves it, registers memory that does not. A later call replaces the
 * address.
 * Returns: the same address.
 * Leaves: the reason as it was.
 * Bad input: any address is stored without a test, null included. Without
 * a buffer, VeskGetSiz, VeskGetPos and VeskSeek read and write nothing
 * through it: VeskGetSiz still returns the low half, VeskGetPos returns 0,
 * VeskSeek moves nothing. The other nine exports do not use the buffer. No
 * rendering writes more than 21 bytes, and nothing behind its NUL. */
VESK_API char* VESK_CALL DllInit(char* number_buffer);

/* Shows the information box, "DLL Information".
 *
 * Takes: nothing; it may be called at any time, also before DllInit.
 * Returns: the box's result, as the system gives it: 1 once the user
 * pressed OK, 0 or less when no box could be shown. On Linux the box
 * appears on the controlling terminal, and without one none is shown.
 * Leaves: the reason as it was after a box that was answered, the system's
 * reason when none could be shown. */
VESK_API int32_t VESK_CALL Dll_Info(void);

/* Closes the file and frees its slot, whatever the system answered.
 *
 * Takes: a handle.
 * Returns: nonzero when the system closed the handle, 0 when it did not.
 * Leaves: the reason as it was, or the system's.
 * Bad input: a handle that is not open (closed before, made up, 0) gives 0.
 * The six values from -6 to -1 (0xFFFFFFFA to 0xFFFFFFFF, among them
 * VESK_INVALID_HANDLE) are Windows' pseudo handles for the current process,
 * thread and the like, never a file: they give 0 without the system being
 * asked, which would "close" some of them and report success. The number
 * buffer is not used. */
VESK_API int32_t VESK_CALL VeskClose(VeskHandle handle);

/* Writes the tracked position of the handle's slot into the number buffer.
 *
 * Takes: a handle.
 * Returns: 1 with the position in the buffer as decimal text.
 * Leaves: the reason as it was: the system is not asked.
 * Bad input: 0, and the buffer untouched, when the handle has no slot (the
 * library did not open it, it was closed, it is made up or 0) or no buffer
 * is registered. The position is the library's own record, so a move made
 * by other means is not seen. */
VESK_API int32_t VESK_CALL VeskGetPos(VeskHandle handle);

/* Writes the file's size into the number buffer.
 *
 * Takes: a handle. Any handle the system accepts is served (see HANDLES).
 * Neither the tracked position nor the system's file pointer moves.
 * Returns: the size's low 32 bits. A file of 4 GiB or more returns only the
 * low half, and one of 2 GiB or more is negative in a host's signed 32-bit
 * integer; the text carries the whole size.
 * Leaves: the reason as it was, or the system's.
 * Bad input: when the system cannot tell the size (a handle that is not
 * open), the result is 0xFFFFFFFF and the buffer holds an empty text. No
 * size renders as the empty text: it, not the result, tells the two apart. */
VESK_API uint32_t VESK_CALL VeskGetSiz(VeskHandle handle);

/* The three opens.
 *
 * Takes: file_name, a NUL-ended 8-bit name (see FILE NAMES), used during
 * the call only.
 * Returns: the handle of the opened file, which has a slot with position
 * 0; VESK_INVALID_HANDLE when the system refused the open, the table
 * unchanged; or 0 when all VESK_FILE_TABLE_SLOTS slots are in use, in
 * which case the system was not asked and nothing was opened, created or
 * emptied.
 * Leaves: see REASONS; a full table leaves the reason as it was.
 * Bad input: refused are a missing file for VeskOpenR, a sharing conflict,
 * a folder, a read-only file opened for writing, a null, empty or bad name,
 * and for VeskOpenW a FIFO with no reader (VeskOpenRW opens one: it is its
 * own reader).
 *
 * A refused open never empties a file. A file the refused open created
 * itself is removed again, unless another open of the file holds it: then
 * it is that open's file, and it stays. A file the open creates is opened
 * whatever the umask (on Windows with normal attributes): the read-only
 * rule is for files that were there before. A symbolic link to nothing
 * names the file it points to: the open creates that file, as its own. A
 * FIFO opens for reading at once, and a read then finds its end until a
 * writer comes. On Linux an open waits while the system breaks another
 * program's lease on the file (at most the system's lease-break time, 45
 * seconds by default), as CreateFileA waits for an oplock break, and a
 * signal does not make it fail; it may also pause while other opens race
 * (see SHARING). A file deleted or renamed while open loses nothing: on
 * Linux the handle goes on with the file, and Windows refuses the deletion
 * or rename while the file is open. */

/* Opens an existing file for reading; other opens may read it too. */
VESK_API VeskHandle VESK_CALL VeskOpenR(const char* file_name);

/* Opens a file for reading and writing, creating it when it is missing and
 * keeping its contents; other opens may read and write it too. */
VESK_API VeskHandle VESK_CALL VeskOpenRW(const char* file_name);

/* Creates a file, or empties an existing one, for writing; no other open of
 * the file succeeds while this one holds it. */
VESK_API VeskHandle VESK_CALL VeskOpenW(const char* file_name);

/* Reads up to count bytes from the system's file pointer to base + offset,
 * stores one NUL right behind them and advances the tracked position by the
 * bytes read.
 *
 * Takes: a handle; base and offset, whose sum is the transfer address,
 * taken in the width of an address (Vesk.dll wraps round at 4 GiB, the
 * 64-bit builds add the offset to the whole address); a count. The memory
 * there must take count + 1 bytes.
 * Returns: the number of bytes read, n.
 *   - A regular file gives the whole count up to its end, however far the
 *     count reaches beyond it.
 *   - A pipe, FIFO, terminal or device gives what its reads bring while
 *     each read comes back whole, and stops at the first that does not: a
 *     pipe may give less than it will hold later, as ReadFile on a pipe
 *     does, and a device such as /dev/zero fills the count.
 *   - Transfers of 2^31 bytes or more move the position forward like any
 *     other.
 * Leaves: the reason as it was, or the system's; a read at the end of a
 * file is a success.
 * The NUL: the byte at base + offset + n receives it, also when n is 0 (at
 * the end of the file, with count 0, on a handle without read access or
 * that is not open), so it must be writable; the exceptions are the
 * memory the system refuses, below.
 * Bad input: when the system refuses the memory itself (not writable, not
 * mapped, also when only the end of the range is), the result is 0, no NUL
 * is stored, and neither the file's pointer nor the tracked position moves.
 * On Linux the system may already have stored part of the range before it
 * refused the rest. When a read moves fewer bytes than the count (a pipe
 * that had less, the end of a file, a count of 0) the system is asked
 * before the NUL is stored whether it may write that byte; where it will
 * not (the memory ends there), the bytes read are returned and stay in the
 * buffer and in the tracked position, no NUL is stored, and the reason is
 * the system's refusal of that memory (EFAULT, 998): bytes a pipe gave
 * cannot be given back. A null transfer address moves nothing and stores
 * nothing. On Linux a host's signal (one without SA_RESTART: alarm,
 * Ctrl-C) ends a read that waits on a pipe, FIFO or terminal. A handle
 * without a slot is read all the same, only not tracked. */
VESK_API uint32_t VESK_CALL VeskRead(VeskHandle handle, void* base, uint32_t offset,
                                     uint32_t count);

/* Moves the system's file pointer, and the slot's tracked position, to the
 * position written as decimal text in the number buffer, counted from the
 * start of the file.
 *
 * Takes: a handle; the position in the number buffer.
 * Returns: the handle, in every case. The buffer then holds the position
 * that was set, in the library's rendering ("5" comes back as "05").
 * Leaves: the reason as it was, or the system's.
 * A position past the end of the file is set like any other, and a write
 * there makes the file longer. The empty text is position 0: a host that
 * seeks again after an echo it did not rewrite moves to the start. A
 * device that answers every move with 0 (/dev/zero, /dev/null) keeps the
 * whole position asked for, as Windows keeps it for NUL.
 * Bad input: text outside the form, and a move the system refuses (beyond
 * what the file system allows, 16 TiB on ext4; on a pipe), move nothing.
 * The slot keeps its position, and the buffer holds the position in force:
 * the tracked one, or for a handle without a slot where the system's
 * pointer stands, or an empty text when the system cannot say (a handle
 * that is not open). So comparing the echo with the request tells whether
 * the move happened. Without a registered buffer nothing moves. */
VESK_API VeskHandle VESK_CALL VeskSeek(VeskHandle handle);

/* Makes the system's file pointer the end of the file, shortening or
 * lengthening it. As long as the file is moved through the library only,
 * the pointer is the tracked position, which stays.
 *
 * Takes: a handle.
 * Returns: nonzero when the end was set, 0 when not.
 * Leaves: the reason as it was, or the system's.
 * Bad input: 0 for a handle without write access or not open, or a
 * file-size limit the new end would pass. On Linux RLIMIT_FSIZE, whose
 * signal would end the host, is asked first; an end exactly at the limit
 * is allowed, and so is keeping a length already past it. */
VESK_API int32_t VESK_CALL VeskSetEOF(VeskHandle handle);

/* Writes count bytes from base + offset at the system's file pointer and
 * advances the tracked position by the bytes written.
 *
 * Takes: a handle; base and offset, summed as for VeskRead; a count. The
 * count bytes there must be readable. The host's buffer is not written.
 * Returns: the number of bytes written.
 *   - A regular file takes the whole count unless the system refuses the
 *     rest, as WriteFile does, also on a file system that lets a signal cut
 *     a write short (network or FUSE ones): the rest is written then.
 *   - A pipe, FIFO, terminal or device takes the count piece by piece, as
 *     WriteFile on a pipe does, also where a host's signal cuts a piece
 *     short (Linux cuts a pipe write short at any signal, SA_RESTART or
 *     not): the rest follows. A device such as /dev/null, or a pipe whose
 *     reader drains it, takes the count, however large.
 *   - Fewer than count come back when the disk fills, when a file-size
 *     limit stops the write, when a pipe's reader leaves, when on Linux a
 *     host's signal ends a wait on a pipe (it comes while a piece waits
 *     before any byte of it moved, and the handler has no SA_RESTART, with
 *     which the system makes that piece again), or from memory readable
 *     only in part, of which Linux writes the readable part and Windows
 *     nothing.
 *   - On Linux a write stops below RLIMIT_FSIZE, and one at or past it
 *     returns 0; the host's signal handling is left as it is.
 * Leaves: the reason as it was after the whole count, and after a signal
 * that ended a wait part of the way; else the reason the system refused
 * the rest (see REASONS).
 * Bad input: 0 when the system refused the write: no write access, a
 * handle that is not open, a pipe whose reader is gone. Where the reader
 * leaves, Linux raises SIGPIPE, which would end the host: it is held back
 * for the call and the one the write raised taken back, so the host lives;
 * one the host held back or had pending before stays its own. */
VESK_API uint32_t VESK_CALL VeskWrite(VeskHandle handle, const void* base, uint32_t offset,
                                      uint32_t count);

#ifdef __cplusplus
}
#endif

#endif /* VESK_H */
