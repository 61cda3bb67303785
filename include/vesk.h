/*
 * vesk.h -- byte-level file access for hosts that pass 32-bit values only.
 *
 * Every argument and every result is one 32-bit value. File sizes and
 * positions, which can exceed 32 bits, travel as decimal text in a number
 * buffer of at least VESK_NUMBER_BUFFER_SIZE bytes that the host registers
 * once with DllInit. See README.md for the promises on bad input.
 *
 * Usable from C and C++. On 32-bit Windows every export is __stdcall and is
 * exported from Vesk.dll under its undecorated name; elsewhere the calling
 * convention is the platform's default.
 */
#ifndef VESK_H
#define VESK_H

#include <stdint.h>

#if defined(_WIN32) && (defined(__i386__) || defined(_M_IX86))
#define VESK_CALL __stdcall
#else
#define VESK_CALL
#endif

/* Only the library's own build marks the exports visible; hosts see plain
 * declarations. On Windows the export table comes from Vesk.def. */
#if defined(VESK_BUILDING_LIBRARY) && !defined(_WIN32) && defined(__GNUC__)
#define VESK_API __attribute__((visibility("default")))
#else
#define VESK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The 32-bit value the system returned for an opened file. 0 never names an
 * open file; VESK_INVALID_HANDLE is the system's failure value for an open. */
typedef uint32_t VeskHandle;

#define VESK_INVALID_HANDLE 0xFFFFFFFFu

/* The longest text a rendering writes is 20 characters and the NUL. */
#define VESK_NUMBER_BUFFER_SIZE 21

/* Registers the host's number buffer; returns the same address. */
VESK_API char* VESK_CALL DllInit(char* number_buffer);

/* Shows the information box; returns the message-box result (1 for OK, 0
 * when no box could be shown). */
VESK_API int32_t VESK_CALL Dll_Info(void);

/* Closes the handle and frees its slot; nonzero when closed, 0 when not. */
VESK_API int32_t VESK_CALL VeskClose(VeskHandle handle);

/* Writes the tracked position into the number buffer and returns 1; returns
 * 0 and leaves the buffer alone when the handle is not in the table. */
VESK_API int32_t VESK_CALL VeskGetPos(VeskHandle handle);

/* Writes the file size into the number buffer (an empty text when the system
 * cannot tell it) and returns its low 32 bits. */
VESK_API uint32_t VESK_CALL VeskGetSiz(VeskHandle handle);

/* Opens an existing file for reading (others may read too). */
VESK_API VeskHandle VESK_CALL VeskOpenR(const char* file_name);

/* Opens or creates a file for reading and writing (others may do both). */
VESK_API VeskHandle VESK_CALL VeskOpenRW(const char* file_name);

/* Creates or empties a file for writing (no other open while it is open). */
VESK_API VeskHandle VESK_CALL VeskOpenW(const char* file_name);

/* Reads up to count bytes to base + offset, stores a NUL behind them and
 * returns the number of bytes read. The buffer needs count + 1 bytes. */
VESK_API uint32_t VESK_CALL VeskRead(VeskHandle handle, void* base, uint32_t offset,
                                     uint32_t count);

/* Moves to the position written as decimal text in the number buffer and
 * leaves the position in force there; returns the handle. */
VESK_API VeskHandle VESK_CALL VeskSeek(VeskHandle handle);

/* Ends the file at the current position; nonzero on success, 0 on failure. */
VESK_API int32_t VESK_CALL VeskSetEOF(VeskHandle handle);

/* Writes count bytes from base + offset; returns the number written. */
VESK_API uint32_t VESK_CALL VeskWrite(VeskHandle handle, const void* base, uint32_t offset,
                                      uint32_t count);

#ifdef __cplusplus
}
#endif

#endif /* VESK_H */
