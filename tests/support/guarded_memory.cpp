/*
 * Maps two blocks of kPage bytes in one piece and restricts the second, so that a forbidden access
 * just past the first faults at once.
 */
#include "support/guarded_memory.h"

#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace vesk_test {

namespace {
constexpr std::size_t kPage = 65536;  // a multiple of every page size in use
}

GuardedMemory::GuardedMemory(GuardPage guard) {
#if defined(_WIN32)
  base_ = static_cast<unsigned char*>(
      VirtualAlloc(nullptr, 2 * kPage, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  DWORD previous = 0;
  const DWORD protection = guard == GuardPage::kReadOnly ? PAGE_READONLY : PAGE_NOACCESS;
  if (base_ == nullptr || !VirtualProtect(base_ + kPage, kPage, protection, &previous)) {
    throw std::runtime_error("cannot make guarded memory");
  }
#else
  void* mapped =
      mmap(nullptr, 2 * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) {
    throw std::runtime_error("cannot make guarded memory");
  }
  base_ = static_cast<unsigned char*>(mapped);
  // Protection applies to whole pages, so the border has to lie on a page boundary, which kPage
  // ensures.
  if (mprotect(base_ + kPage, kPage, guard == GuardPage::kReadOnly ? PROT_READ : PROT_NONE) != 0) {
    throw std::runtime_error("cannot make guarded memory");
  }
#endif
  // Tail counts back from here: Tail(16) is base_ + 65520, and a count up to 65536 stays inside
  // the first block.
  guard_ = base_ + kPage;
}

GuardedMemory::~GuardedMemory() {
#if defined(_WIN32)
  // MEM_RELEASE requires size 0 and frees both blocks.
  VirtualFree(base_, 0, MEM_RELEASE);
#else
  munmap(base_, 2 * kPage);
#endif
}

}  // namespace vesk_test
