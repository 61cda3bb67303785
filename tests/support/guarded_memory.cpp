/*
 * Maps one block of twice the rounded length and takes write access, or all access, from its upper
 * half, so that a forbidden touch faults at the very first byte past the lower half.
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

// Rounds up to whole kPage units, so that the guard starts on a page boundary: 1 gives 65536,
// 65537 gives 131072.
GuardedMemory::GuardedMemory(GuardPage guard, std::size_t accessible)
    : length_((accessible + kPage - 1) / kPage * kPage) {
#if defined(_WIN32)
  base_ = static_cast<unsigned char*>(
      VirtualAlloc(nullptr, 2 * length_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  // VirtualProtect fails without a place for the old protection, though nothing here reads it.
  DWORD previous = 0;
  const DWORD protection = guard == GuardPage::kReadOnly ? PAGE_READONLY : PAGE_NOACCESS;
  if (base_ == nullptr || !VirtualProtect(base_ + length_, length_, protection, &previous)) {
    throw std::runtime_error("cannot make guarded memory");
  }
#else
  void* mapped =
      mmap(nullptr, 2 * length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) {
    throw std::runtime_error("cannot make guarded memory");
  }
  base_ = static_cast<unsigned char*>(mapped);
  if (mprotect(base_ + length_, length_, guard == GuardPage::kReadOnly ? PROT_READ : PROT_NONE) !=
      0) {
    throw std::runtime_error("cannot make guarded memory");
  }
#endif
  guard_ = base_ + length_;
}

GuardedMemory::~GuardedMemory() {
#if defined(_WIN32)
  // MEM_RELEASE demands a size of 0 and frees the whole reservation.
  VirtualFree(base_, 0, MEM_RELEASE);
#else
  // munmap takes the full length, guard half included.
  munmap(base_, 2 * length_);
#endif
}

}  // namespace vesk_test
