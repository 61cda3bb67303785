// Memory followed by a page that cannot be read, to show that a routine
// reads no byte past what it may read.
#ifndef VESK_TESTS_SUPPORT_GUARDED_MEMORY_H
#define VESK_TESTS_SUPPORT_GUARDED_MEMORY_H

#include <cstddef>

namespace vesk_test {

class GuardedMemory {
 public:
  GuardedMemory();
  ~GuardedMemory();
  GuardedMemory(const GuardedMemory&) = delete;
  GuardedMemory& operator=(const GuardedMemory&) = delete;

  // The last count readable bytes: the byte after them cannot be read.
  unsigned char* Tail(std::size_t count) const { return guard_ - count; }

 private:
  unsigned char* base_;
  unsigned char* guard_;
};

}  // namespace vesk_test

#endif  // VESK_TESTS_SUPPORT_GUARDED_MEMORY_H
