// The text of a seek as hosts write it: read from the host's number buffer,
// and left there as the echo of the position it names.
#ifndef VESK_NUMBER_SEEK_TEXT_H
#define VESK_NUMBER_SEEK_TEXT_H

namespace vesk {

// Reads plain text in the host's number buffer, 1 to 18 of the digits "0"
// to "9" with no leading zero (or "0" itself), into WorkValue as
// ParseDecimal does, and leaves the buffer holding what FormatDecimal
// writes for that value: text of an even count stands as it is, an odd
// count gets its leading "0". The host provides the buffer's first
// VESK_NUMBER_BUFFER_SIZE bytes: they are read whole, a word at a time,
// whatever stands behind the NUL (which has no part in the result). Any
// other text gives false, the buffer and WorkValue as they were, for
// ParseDecimal and FormatDecimal to take.
bool ReadPlainTextAndEcho(char* buffer);

}  // namespace vesk

#endif  // VESK_NUMBER_SEEK_TEXT_H
