// Sequences of file calls: generated at random from a seed, decoded from a
// fuzzer's bytes, printed for a person, replayed against the library.
#ifndef VESK_TESTS_MODEL_OPERATIONS_H
#define VESK_TESTS_MODEL_OPERATIONS_H

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace vesk_model {

inline constexpr int kModelFiles = 6;

enum class Call : std::uint8_t {
  kOpenR,
  kOpenW,
  kOpenRW,
  kRead,
  kWrite,
  kClose,
  kGetSiz,
  kGetPos,
  kSeek,
  kSetEOF,
};

// Which handle a call gets, resolved against the state at that point, so
// that a sequence keeps its meaning when calls are taken out of it.
enum class Target : std::uint8_t {
  kOpenHandle,    // the index-th open handle, counted modulo their number
  kClosedHandle,  // the index-th handle closed before
  kZero,
  kAllOnes,
  kMadeUp,  // a value no system hands out
  kPipe,    // a read from or a write to a pipe (Linux; elsewhere an open handle)
};

// A transfer's memory as a host hands it: room enough for the count and
// the NUL, or this many bytes before memory the system refuses.
inline constexpr std::uint32_t kEnoughRoom = 0xFFFFFFFFu;

struct Operation {
  Call call;
  int file;  // for opens
  Target target;
  std::uint32_t index;
  std::uint32_t count;  // bytes to read or write
  std::uint32_t room;   // for a read or a write: kEnoughRoom, or the bytes before the end
  std::string text;     // the number text for a seek
  std::uint32_t data_seed;
};

std::vector<Operation> GenerateOperations(std::mt19937_64& random, std::size_t count);
std::vector<Operation> DecodeOperations(const std::uint8_t* data, std::size_t size);
std::string Describe(const Operation& operation);
std::string DescribeAll(const std::vector<Operation>& operations);

}  // namespace vesk_model

#endif  // VESK_TESTS_MODEL_OPERATIONS_H
