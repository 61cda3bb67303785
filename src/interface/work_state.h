// Process-wide state shared by the exports. All of it lives in static
// storage that is zero when the library is loaded; nothing here has a
// constructor, so no code runs to set it up.
#ifndef VESK_INTERFACE_WORK_STATE_H
#define VESK_INTERFACE_WORK_STATE_H

#include <cstdint>

namespace vesk {

// The 64-bit value of the operation in progress. System calls store 32-bit
// halves into it on their own (the high half of a size or of a new file
// pointer), so both halves stay separately addressable, low half first.
struct WorkValueHalves {
  std::uint32_t low;
  std::uint32_t high;
};

// The host's text buffer, registered by DllInit; null until then.
extern char* NumberBuffer;
extern WorkValueHalves WorkValue;
// The count of the operation in progress: the bytes a read or a write
// moved, which is also what the tracked position advanced by, or the low
// half of the target a seek hands the system.
extern std::uint32_t TransferCount;

inline std::int64_t WorkValueWhole() {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // The halves lie as a little-endian 64-bit value does: one load (and
  // below one store), where joining them by shift and OR makes 32-bit
  // compilers build the value on the stack.
  std::int64_t whole = 0;
  __builtin_memcpy(&whole, &WorkValue, sizeof whole);
  return whole;
#else
  const std::uint64_t bits = (std::uint64_t{WorkValue.high} << 32) | WorkValue.low;
  return static_cast<std::int64_t>(bits);
#endif
}

inline void SetWorkValueWhole(std::int64_t value) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  __builtin_memcpy(&WorkValue, &value, sizeof value);
#else
  const auto bits = static_cast<std::uint64_t>(value);
  WorkValue.low = static_cast<std::uint32_t>(bits);
  WorkValue.high = static_cast<std::uint32_t>(bits >> 32);
#endif
}

}  // namespace vesk

#endif  // VESK_INTERFACE_WORK_STATE_H
