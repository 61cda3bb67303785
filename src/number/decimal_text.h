// Decimal number text: how 64-bit sizes and positions cross the library
// boundary in the host's number buffer.
#ifndef VESK_NUMBER_DECIMAL_TEXT_H
#define VESK_NUMBER_DECIMAL_TEXT_H

namespace vesk {

// Renders WorkValue at destination: digits two at a time, one packed byte per
// pair, leading zero bytes dropped ("05", "0100", "0" for zero), then a NUL.
// Writes at most 21 bytes; WorkValue is left as it was.
void FormatDecimal(char* destination);

// Reads the NUL-ended text at source into WorkValue. Each character stands
// for the digit in its low four bits (a blank reads as 0, "A" as 1). Returns
// false, leaving WorkValue as it was, when the text is outside the form: a
// character whose low four bits are 10 to 15, or a value of 10^18 or more.
// Leading zero digits beyond the 18th character are accepted. Reads nothing
// behind the NUL.
bool ParseDecimal(const char* source);

}  // namespace vesk

#endif  // VESK_NUMBER_DECIMAL_TEXT_H
