// Memory followed by a page that cannot be read (or only read, not
// written), to show that a routine touches no byte past what it may.
#ifndef VESK_TESTS_SUPPORT_GUARDED_MEMORY_H
#define VESK_TESTS_SUPPORT_GUARDED_MEMORY_H

#include <cstddef>

namespace vesk_test {

enum class GuardPage { kNoAccess, kReadOnly };

class GuardedMemory {
 public:
  // At least accessible bytes before the guard, which is as long again
  // (whole pages of every size in use).
  explicit GuardedMemory(GuardPage guard = GuardPage::kNoAccess, std::size_t accessible = 65536);
  ~GuardedMemory();
  GuardedMemory(const GuardedMemory&) = delete;
  GuardedMemory& operator=(const GuardedMemory&) = delete;

  // The last count readable bytes: the byte after them cannot be read.
  unsigned char* Tail(std::size_t count) const { return guard_ - count; }
  // The first byte of the guard page.
  unsigned char* GuardStart() const { return guard_; }

 private:
  unsigned char* base_;
  unsigned char* guard_;
  std::size_t length_;
};

}  // namespace vesk_test

#endif  // VESK_TESTS_SUPPORT_GUARDED_MEMORY_H
