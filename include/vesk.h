/*
 * vesk.h -- byte-level file access for hosts that pass 32-bit values only.
 *
 * The library opens files, reads byte ranges into the host's memory, writes
 * them back and closes the files again. Every argument and every result is
 * one 32-bit value (addresses are 64-bit in the 64-bit builds). File sizes
 * and positions, which can exceed 32 bits, never cross as numbers: they
 * travel as decimal text in a number buffer that the host registers once
 * with DllInit.
 *
 * The libraries: Vesk.dll (32-bit Windows, every export __stdcall under its
 * plain name), Vesk64.dll (64-bit Windows, the Microsoft x64 convention) and
 * libvesk.so.2 (Linux, the platform's convention). All three behave alike;
 * where Linux differs from Windows, the comment says so.
 *
 * The number text. The library writes sizes and positions as decimal
 * digits, two at a time, most significant first and ended by a NUL: an odd
 * number of digits gets one leading "0" ("05", "0100", "01048576"); zero is
 * "0". Every size or position from 0 to VESK_LARGEST_NUMBER takes at most 18
 * digits. It reads plain decimal text as well ("5", "1048576", "0005"): a
 * blank reads as 0 and a letter as its low four bits ("A" is 1). Text with
 * a character whose low four bits are 10 to 15 ("-", "+", ".", ":"), or
 * whose value exceeds VESK_LARGEST_NUMBER, is outside the form and never
 * guessed at.
 *
 * The table of open files. The library records every file it opens in a
 * table of 19 slots: the handle, how it was opened and a byte position that
 * it tracks itself (0 at the open, advanced by reads and writes, set by
 * VeskSeek).
 *
 * Calls must not overlap. The exports share one work value, the number
 * buffer and the table without a lock: call the library from one thread at
 * a time. No export calls back into the host.
 *
 * Handles the library did not hand out (0, VESK_INVALID_HANDLE, closed ones,
 * made-up values) are passed to the system, which refuses them; no export
 * crashes on one, and none changes a slot for one.
 */
#ifndef VESK_H
#define VESK_H

#include <stdint.h>

/* The version. This is its one definition: the build reads it from here
 * for the libraries, the version resources and the packages.
 * VESK_VERSION_NUMBER is MAJOR * 10000 + MINOR * 100 + PATCH, for #if. */
#define VESK_VERSION_MAJOR 2
#define VESK_VERSION_MINOR 0
#define VESK_VERSION_PATCH 0
#define VESK_VERSION "2.0.0"
#define VESK_VERSION_NUMBER 20000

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

/* The 32-bit value the system returned for an opened file. 0 never names an
 * open file; VESK_INVALID_HANDLE is the system's failure value for an open
 * (-1 as a signed 32-bit number). */
typedef uint32_t VeskHandle;

#define VESK_INVALID_HANDLE 0xFFFFFFFFu

/* The size of the number buffer: the longest text a rendering writes is 20
 * characters and the NUL (real sizes and positions take at most 19 bytes). */
#define VESK_NUMBER_BUFFER_SIZE 21

/* The largest size or position the number text carries: 10^18 - 1. */
#define VESK_LARGEST_NUMBER 999999999999999999ull

/* Registers the host's number buffer and returns the same address.
 *
 * number_buffer: at least VESK_NUMBER_BUFFER_SIZE writable bytes that stay
 * where they are while the library is called: the library keeps the address,
 * never a copy. Any address is stored without a test, null included; a
 * later call replaces it. Register before the first VeskGetSiz, VeskGetPos
 * or VeskSeek; without a buffer (or with null) those three read and write
 * nothing through it. The other nine exports do not use it. */
VESK_API char* VESK_CALL DllInit(char* number_buffer);

/* Shows the information box ("DLL Information") and returns the message-box
 * result: 1 once the user pressed OK, 0 when no box could be shown (no
 * display; on Linux no controlling terminal, the box appears there). Under
 * Wine without a display the system answers -1, passed on unchanged. Uses no
 * shared state: it may be called at any time, also before DllInit. */
VESK_API int32_t VESK_CALL Dll_Info(void);

/* Closes the file and frees its slot (whatever the system answered).
 *
 * Returns nonzero when the system closed the handle, 0 when it did not: a
 * handle that is not open (closed before, made up, 0). VESK_INVALID_HANDLE
 * returns 0 without asking the system, which would take all ones for the
 * current process. The number buffer is not used. */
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
 * its low 32 bits: a file of 4 GiB or more returns only the low half, and the
 * text carries the whole size.
 *
 * Any handle the system accepts is served, also one the library did not
 * open; neither the tracked position nor the system's file pointer moves.
 * When the system cannot tell the size (a handle that is not open) the
 * result is 0xFFFFFFFF and the buffer holds an empty text, which no size
 * renders as: the empty text, not the result, tells the two apart. Without
 * a registered buffer only the result is given. */
VESK_API uint32_t VESK_CALL VeskGetSiz(VeskHandle handle);

/* The three opens. file_name: a NUL-ended 8-bit name in the system's ANSI
 * code page (Linux takes the bytes as they are; Windows refuses control
 * bytes and < > : " | ? *, drops a trailing dot or blank and reads CON, NUL
 * and the other device names as devices). The name is used during the call
 * only.
 *
 * Each returns the handle of the opened file (never 0, never all ones),
 * which has a slot with position 0; VESK_INVALID_HANDLE when the system
 * refused the open (a missing file for VeskOpenR, a sharing conflict, a
 * directory, a read-only file opened for writing, a null, empty or bad name,
 * a FIFO opened for writing with no reader) and the table is unchanged; or 0
 * when all 19 slots are in use, in which case nothing was opened, created or
 * emptied. A refused open never empties a file and leaves no file it made.
 * An open never waits for a peer: a FIFO opens for reading at once. */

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
 * bytes read. Returns the number of bytes read.
 *
 * base + offset: count + 1 writable bytes (the data and the NUL). The sum is
 * taken in the width of an address: Vesk.dll wraps round at 4 GiB, the
 * 64-bit builds add the offset to the whole address.
 *
 * Fewer than count bytes come back at the end of a file (0 at the end), and
 * from a pipe, FIFO, terminal or device, which give what one system read
 * brings; a signal of the host's ends a read that waits there (0). The NUL is
 * stored also when 0 bytes were read (the end, no read access, a handle that
 * is not open). When the system refuses the memory itself (not writable) or
 * base + offset is null, the result is 0 and nothing is stored or moved. A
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
 * makes the file longer). Text outside the form and a move the system
 * refuses (beyond what the file system allows, 16 TiB on ext4; a pipe) move
 * nothing: the buffer then holds the position in force, which is the
 * tracked one, or for a handle without a slot where the system's pointer
 * stands, or an empty text when the system cannot say (a handle that is not
 * open). So comparing the echo with the request tells whether the move
 * happened. Without a registered buffer nothing moves. */
VESK_API VeskHandle VESK_CALL VeskSeek(VeskHandle handle);

/* Makes the system's file pointer the end of the file, shortening or
 * lengthening it; the tracked position stays. Returns nonzero when the end
 * was set, 0 when not (a handle without write access or not open, a full
 * disk, a file-size limit the new end would pass). As long as the file is
 * moved through the library only, the pointer is the tracked position. */
VESK_API int32_t VESK_CALL VeskSetEOF(VeskHandle handle);

/* Writes count bytes from base + offset (count readable bytes, the sum
 * taken as for VeskRead) at the system's file pointer and advances the
 * tracked position by the bytes written. Returns that number: fewer than
 * count when the disk is full or a file-size limit stops the write, 0 when
 * the system refused it (no write access, a handle that is not open, a pipe
 * whose reader is gone). The host's buffer is not written. */
VESK_API uint32_t VESK_CALL VeskWrite(VeskHandle handle, const void* base, uint32_t offset,
                                      uint32_t count);

#ifdef __cplusplus
}
#endif

#endif /* VESK_H */
