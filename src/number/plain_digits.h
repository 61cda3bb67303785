// Number text as hosts write it: plain digits, read a word at a time from
// the number buffer's fixed 21 bytes.
#ifndef VESK_NUMBER_PLAIN_DIGITS_H
#define VESK_NUMBER_PLAIN_DIGITS_H

namespace vesk {

// Reads plain text, 1 to 18 of the digits "0" to "9" with no leading zero
// (or "0" itself), into WorkValue, and returns its count of digits. That
// text is its value's rendering as it stands, but for the leading "0" of an
// odd count (PutZeroInFront). The buffer's first VESK_NUMBER_BUFFER_SIZE
// bytes must be readable: they are read a word at a time, whatever stands
// behind the NUL (which has no part in the result). Any other text gives 0
// and leaves WorkValue as it was.
int ParsePlainDigits(const char* buffer);

// Turns plain text of an odd count of digits, other than "0", into its
// rendering: the text and its NUL one place on, and "0" in front. Nothing
// behind the new NUL is written.
void PutZeroInFront(char* buffer, int digits);

}  // namespace vesk

#endif  // VESK_NUMBER_PLAIN_DIGITS_H
