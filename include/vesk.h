/*
 * vesk.h -- byte-level file access for hosts that pass 32-bit values only.
 *
 * This header is the whole contract between Vesk and its hosts: every rule
 * a host can rely on is written here, and holds on every build unless a
 * sentence names the builds it is for.
 *
 * The library opens files, reads byte ranges into the host's memory, writes
 * them back and closes the files again. Every argument and every result is
 * one 32-bit value (addresses are 64-bit in the 64-bit builds). File sizes
 * and positions, which can exceed 32 bits, never cross as numbers: they
 * travel as decimal text in a number buffer that the host registers once
 * with DllInit.
 *
 * THE BUILDS. Vesk.dll (32-bit Windows, every export __stdcall under its
 * plain name), Vesk64.dll (64-bit Windows, the Microsoft x64 convention) and
 * libvesk.so.2 (Linux, the platform's convention, on every architecture
 * Debian builds). All three behave alike; where Linux differs from Windows,
 * the text says so. The Windows DLLs import KERNEL32.dll alone and load
 * USER32.dll for the first box; libvesk.so.2 needs the system's C library
 * alone, with its dynamic loader where that keeps the stack protector's
 * canary (arm64, armhf, armel, mips64el, riscv64). No build allocates from
 * the heap or runs any code when it is loaded or unloaded.
 *
 * THE NUMBER TEXT. The library writes a size or position as decimal digits,
 * two at a time, most significant first and ended by a NUL: an odd number of
 * digits gets one leading "0" ("05", "0100", "01048576"); zero is "0". A
 * host that compares the text with its own rendering of the same value
 * ("1048576") must allow for that "0". Every size and position from 0 to
 * VESK_LARGEST_NUMBER takes at most 18 digits (19 bytes); a size of 10^18
 * or more (a sparse file on a file system that allows it) is written as 20
 * characters ("0" and 19 digits, as "01000000000000000000"), which the
 * library itself reads as outside the form. An empty text (a lone NUL) is
 * what the library writes where it cannot tell a value.
 *
 * The library reads plain decimal text as well ("5", "1048576", "0005"),
 * character by character as the digit in its low four bits: a blank reads
 * as 0 and a letter as its low four bits ("5 " is 50, "1A" is 11), and the
 * empty text reads as 0. Text with a character whose low four bits are 10
 * to 15 ("-", "+", ".", ":", "<", "?"), or whose value exceeds
 * VESK_LARGEST_NUMBER, is outside the form and never guessed at; in front
 * of the last 18 characters only characters that read as 0 may stand.
 * Reading never writes outside the library's own storage, however long the
 * text.
 *
 * THE TABLE OF OPEN FILES. The library records every file it opens in a
 * table of VESK_FILE_TABLE_SLOTS (19) slots: the handle, how it was opened
 * and a byte position that it tracks itself (0 at the open, advanced by
 * reads and writes, set by VeskSeek). As long as a file is moved through the
 * library only, the tracked position is where the system's file pointer
 * stands.
 *
 * HANDLES. The handle of an open is never 0 and never VESK_INVALID_HANDLE.
 * Handles the library did not hand out (0, VESK_INVALID_HANDLE, closed
 * ones, made-up values) are passed to the system, which refuses them: no
 * export crashes on one, transfers return 0, and no slot changes; handle 0
 * never names a slot. Which other handles the system accepts depends on the
 * build. On Windows it is any handle of the process: a file handle of the
 * host's own is read, written, sized and moved like one of the library's
 * (only not tracked), and a value just closed may already name another
 * handle the system gave out since. On Linux it is only the library's own:
 * a closed handle is refused even after its place is reused, and its value
 * comes back only after 2,097,152 further opens of the same one of the
 * layer's 256 records.
 *
 * SHARING follows Windows: while VeskOpenW holds a file, every other open of
 * it fails; VeskOpenR and VeskOpenRW exclude each other; two of either kind
 * share. This holds across handles of one process and across processes,
 * also when many race for one file: an open is refused only when an open
 * that is really held forbids it, and two forbidden opens are never both
 * granted. Devices such as /dev/null or NUL are not locked. On Linux sharing
 * is made of record locks on ranges far beyond any data, so it sees opens
 * made through the library only: another program's (or the host's own)
 * open() does not stop VeskOpenW, which then empties the file. A record
 * lock of fcntl() over the whole file, traditional or of an open file
 * description, held by another program or by the host itself (its
 * traditional locks meet the library's, which belong to open file
 * descriptions), makes every open of the file through the library fail at
 * once; and a host that holds traditional locks on the file loses them when
 * the library opens and closes it in the same process (the system drops a
 * process's traditional record locks at any close of the file), also when
 * the open is refused.
 *
 * BUFFERS. The host owns every buffer it passes and must give each as large
 * as it says: the library cannot check the size of memory it is handed, and
 * a count larger than the host's buffer is the host's fault on every build
 * (the system reads or writes beyond it).
 *
 * THE CALLER'S THREAD. Calls must not overlap: the exports share one work
 * value, the number buffer and the table without a lock, so call the
 * library from one thread at a time. No export calls back into the host.
 * On Windows a call whose system call succeeded leaves the thread's last
 * error code as the host had it, and one that failed leaves the system's
 * code (the opens leave what the call that opened or refused the file left:
 * CreateFileA, or CreateFileW for a long name it takes (see Long names);
 * each sets a code of its own also when it opens a file, 183 when VeskOpenW
 * or VeskOpenRW found the file there). On Linux errno is kept the same
 * way: as the host had it after a call that succeeded, the reason after one
 * that failed. One exception: a read or write of a regular file that a signal
 * interrupts is made again and leaves EINTR even when it then succeeds
 * (local file systems are never interrupted; network and FUSE ones can
 * be).
 */
#ifndef VESK_H
#define VESK_H

#include <stdint.h>

/* The version. This is its one definition: the build reads it from here
 * for the libraries, the version resources and the packages.
 * VESK_VERSION_NUMBER is MAJOR * 10000 + MINOR * 100 + PATCH, for #if. */
#define VESK_VERSION_MAJOR 2
#define VESK_VERSION_MINOR 1
#define VESK_VERSION_PATCH 0
#define VESK_VERSION "2.1.0"
#define VESK_VERSION_NUMBER 20100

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

/* Registers the host's number buffer and returns the same address.
 *
 * number_buffer: at least VESK_NUMBER_BUFFER_SIZE writable bytes that stay
 * where they are while the library is called: the library keeps the address,
 * never a copy (a host whose memory moves, as a garbage collector moves it,
 * registers memory that does not). Any address is stored without a test,
 * null included; a later call replaces it. Register before the first
 * VeskGetSiz, VeskGetPos or VeskSeek; without a buffer (or with null) those
 * three read and write nothing through it: VeskGetSiz still returns the low
 * half, VeskGetPos returns 0, VeskSeek moves nothing. The other nine
 * exports do not use it. No rendering writes more than 21 bytes, and
 * nothing behind its NUL is touched. */
VESK_API char* VESK_CALL DllInit(char* number_buffer);

/* Shows the information box ("DLL Information") and returns the message-box
 * result: 1 once the user pressed OK, 0 when no box could be shown (no
 * display; on Linux the box appears on the controlling terminal, and
 * without one none is shown). Under Wine without a display the system
 * answers -1, passed on unchanged. Uses no shared state: it may be called at
 * any time, also before DllInit. */
VESK_API int32_t VESK_CALL Dll_Info(void);

/* Closes the file and frees its slot (whatever the system answered).
 *
 * Returns nonzero when the system closed the handle, 0 when it did not: a
 * handle that is not open (closed before, made up, 0). The six values from
 * -6 to -1 (0xFFFFFFFA to 0xFFFFFFFF, among them VESK_INVALID_HANDLE) are
 * Windows' pseudo handles for the current process, thread and the like,
 * never a file: they return 0 without asking the system, which would
 * "close" some of them and report success. The number buffer is not used. */
VESK_API int32_t VESK_CALL VeskClose(VeskHandle handle);

/* Writes the tracked position of the handle's slot into the number buffer
 * as decimal text and returns 1.
 *
 * Returns 0 and leaves the buffer untouched when the handle has no slot (it
 * was not opened by the library, was closed, or is made up or 0) or no
 * buffer is registered. The position is the library's own record: the
 * system is not asked, so a move made by other means is not seen. */
VESK_API int32_t VESK_CALL VeskGetPos(VeskHandle handle);

/* Writes the file's size into the number buffer as decimal text and returns
 * its low 32 bits: a file of 4 GiB or more returns only the low half (and
 * one of 2 GiB or more is negative in a host's signed 32-bit integer), the
 * text carries the whole size.
 *
 * Any handle the system accepts is served (see HANDLES); neither the
 * tracked position nor the system's file pointer moves. When the system
 * cannot tell the size (a handle that is not open) the result is 0xFFFFFFFF
 * and the buffer holds an empty text, which no size renders as: the empty
 * text, not the result, tells the two apart. */
VESK_API uint32_t VESK_CALL VeskGetSiz(VeskHandle handle);

/* The three opens. file_name: a NUL-ended 8-bit name in the system's ANSI
 * code page, used during the call only. Linux takes a name's bytes as they
 * are (bytes above 0x7F are not made UTF-8: "\xE4" is not the name "ä");
 * Windows refuses control bytes and < > : " | ? *, drops a trailing dot or
 * blank ("a." opens "a"), splits at \ and reads CON, NUL, AUX, PRN,
 * COM1-COM9 and LPT1-LPT9 (also with an extension) as devices. A host that
 * must work on both keeps to ASCII letters, digits, "-", "_" and inner dots.
 *
 * Long names. On Windows a name of fewer than MAX_PATH (260) characters,
 * and every name the next sentences do not take, goes to CreateFileA as it
 * is. A longer one, which CreateFileA refuses, is widened with the code page
 * of the file functions (AreFileApisANSI: the ANSI one, else the OEM one);
 * still shorter than 260 UTF-16 units, it goes to CreateFileA after all. A
 * name in the \\?\ or \??\ form goes to CreateFileW as it is; any other is
 * made a full path by GetFullPathNameW, by the rules CreateFileA applies
 * ("/" as "\", "." and "..", trailing dots and blanks dropped, the current
 * folder and drive), put into the \\?\ form (\\?\UNC\ for \\server\share,
 * \\?\ for \\.\), and opened by CreateFileW, up to 32,767 UTF-16 units.
 * Where a step cannot be taken (a name longer than that, a byte the code
 * page has no character for), CreateFileA gets the name as it came. So every
 * name that opens through CreateFileA opens as it always did, and one that
 * names a real file opens whatever its length, with no manifest and no
 * setting of the machine. On Linux a name is taken up to the system's limit
 * (PATH_MAX, 4,096 bytes); a longer one is refused as the system refuses it
 * (ENAMETOOLONG).
 *
 * Each returns the handle of the opened file, which has a slot with
 * position 0; VESK_INVALID_HANDLE when the system refused the open (a
 * missing file for VeskOpenR, a sharing conflict, a directory, a read-only
 * file opened for writing, a null, empty or bad name, a FIFO opened for
 * writing with no reader) and the table is unchanged; or 0 when all
 * VESK_FILE_TABLE_SLOTS slots are in use, in which case the system was not
 * asked: nothing was opened, created or emptied.
 *
 * A refused open never empties a file and leaves no file it made. A file the
 * open itself creates is opened whatever the umask (Windows creates it with
 * normal attributes); the read-only rule is for files that were there
 * before. An open never waits for a peer: a FIFO opens for reading at once
 * (a read then finds its end until a writer comes). It waits only where
 * CreateFileA waits too: while the system breaks another program's lease on
 * the file (at most the system's lease-break time, 45 seconds by default on
 * Linux), and a signal does not make that open fail. A file deleted or
 * renamed while open loses nothing: on Linux the handle goes on with the
 * file; Windows refuses the deletion or rename while it is open. */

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
 * bytes read. Returns the number of bytes read, n.
 *
 * The transfer address base + offset is taken in the width of an address:
 * Vesk.dll wraps round at 4 GiB, the 64-bit builds add the offset to the
 * whole address. The memory there must take count + 1 bytes. Whatever
 * happens, the byte at base + offset + n receives the NUL, so it must be
 * writable even when n is 0 (at the end of the file, with count 0, on a
 * handle without read access or that is not open); only a null transfer
 * address and memory the system refuses are spared it.
 *
 * Fewer than count bytes come back at the end of a regular file, which gives
 * the whole count up to its end, however far the count reaches beyond it; a
 * pipe, FIFO, terminal or device gives what one system read brings, as
 * ReadFile on a pipe does; a signal of the host's (one without SA_RESTART:
 * alarm, Ctrl-C) ends a read that waits there, with 0. Transfers of 2^31
 * bytes or more move the position forward like any other.
 *
 * When the system refuses the memory itself (not writable, not mapped, also
 * when only the end of the range is), the result is 0, no NUL is stored,
 * and neither the file's pointer nor the tracked position moves; on Linux
 * the system may already have stored part of the range before it refused
 * the rest. A null transfer address moves nothing and stores nothing. A
 * handle without a slot is read all the same, only not tracked. */
VESK_API uint32_t VESK_CALL VeskRead(VeskHandle handle, void* base, uint32_t offset,
                                     uint32_t count);

/* Moves the system's file pointer, and the slot's tracked position, to the
 * position written as decimal text in the number buffer, counted from the
 * start of the file, and writes back the position that was set in the
 * library's rendering ("5" comes back as "05"). Returns the handle, in every
 * case.
 *
 * A position past the end of the file is set like any other (a write there
 * makes the file longer). The empty text is position 0: a host that seeks
 * again after an echo it did not rewrite moves to the start. Text outside
 * the form and a move the system refuses (beyond what the file system
 * allows, 16 TiB on ext4, also under Wine; on a pipe) move nothing: the
 * slot keeps its position, and the buffer then holds the position in force,
 * which is the tracked one, or for a handle without a slot where the
 * system's pointer stands, or an empty text when the system cannot say (a
 * handle that is not open). So comparing the echo with the request tells
 * whether the move happened. Without a registered buffer nothing moves. */
VESK_API VeskHandle VESK_CALL VeskSeek(VeskHandle handle);

/* Makes the system's file pointer the end of the file, shortening or
 * lengthening it; the tracked position stays. Returns nonzero when the end
 * was set, 0 when not (a handle without write access or not open, a full
 * disk, a file-size limit the new end would pass: on Linux RLIMIT_FSIZE,
 * whose signal would end the host, is asked first, and an end exactly at
 * the limit is allowed). As long as the file is moved through the library
 * only, the pointer is the tracked position. */
VESK_API int32_t VESK_CALL VeskSetEOF(VeskHandle handle);

/* Writes count bytes from base + offset (count readable bytes, the sum
 * taken as for VeskRead) at the system's file pointer and advances the
 * tracked position by the bytes written. Returns that number, and the
 * tracked position matches the file: fewer than count when the disk is full
 * or a file-size limit stops the write (on Linux the write stops below
 * RLIMIT_FSIZE, a later one at or past it returns 0, and the host's signal
 * handling is left as it is); 0 when the system refused it (no write
 * access, a handle that is not open, a pipe whose reader is gone: on Linux
 * SIGPIPE is held back for that one call, so the host lives). From memory
 * that is readable only in part, Linux writes the readable part and Windows
 * nothing. The host's buffer is not written. */
VESK_API uint32_t VESK_CALL VeskWrite(VeskHandle handle, const void* base, uint32_t offset,
                                      uint32_t count);

#ifdef __cplusplus
}
#endif

#endif /* VESK_H */
