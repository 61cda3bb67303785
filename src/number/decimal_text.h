// Decimal number text: how 64-bit sizes and positions cross the library
// boundary in the host's number buffer.
#ifndef VESK_NUMBER_DECIMAL_TEXT_H
#define VESK_NUMBER_DECIMAL_TEXT_H

namespace vesk {

// Renders WorkValue at destination: digits two at a time, the first pair
// that is not "00" first ("05", "0100", "0" for zero), then a NUL. Writes
// at most 21 bytes; WorkValue is left as it was.
void FormatDecimal(char* destination);

// Reads the NUL-ended text in a number buffer into WorkValue. Each
// character stands for the digit in its low four bits (a blank reads as 0,
// "A" as 1). Returns false, leaving WorkValue as it was, when the text is
// outside the form: a character whose low four bits are 10 to 15, or a
// value of 10^18 or more. Leading zero digits beyond the 18th character are
// accepted. The buffer's first VESK_NUMBER_BUFFER_SIZE bytes must be
// readable, as they are in a number buffer; a longer text is read to its
// NUL, and nothing behind that.
bool ParseDecimal(const char* buffer);

// ParseDecimal for text that ParsePlainDigits did not take, a character at
// a time: the same result, without reading the plain digits again.
bool ParseOtherText(const char* buffer);

}  // namespace vesk

#endif  // VESK_NUMBER_DECIMAL_TEXT_H
