// Dividing a 64-bit value by a 32-bit one without the compiler's 64-bit
// division helper, which i386 would call and which costs as much as the
// rest of a rendering: there one divl divides a 64-bit dividend whose high
// word is below the divisor.
#ifndef VESK_NUMBER_WIDE_DIVISION_H
#define VESK_NUMBER_WIDE_DIVISION_H

#include <cstdint>

namespace vesk {

// The quotient of (high << 32 | low) / divisor, and the remainder at
// *remainder. high must be below divisor, so that the quotient fits 32 bits.
inline std::uint32_t DivideDoubleWord(std::uint32_t high, std::uint32_t low, std::uint32_t divisor,
                                      std::uint32_t* remainder) {
#if defined(__i386__)
  std::uint32_t quotient = 0;
  asm("divl %[divisor]"
      : "=a"(quotient), "=d"(*remainder)
      : "a"(low), "d"(high), [divisor] "rm"(divisor));
  return quotient;
#else
  const std::uint64_t dividend = (std::uint64_t{high} << 32) | low;
  *remainder = static_cast<std::uint32_t>(dividend % divisor);
  return static_cast<std::uint32_t>(dividend / divisor);
#endif
}

}  // namespace vesk

#endif  // VESK_NUMBER_WIDE_DIVISION_H
