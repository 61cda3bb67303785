// Writes and ends of file kept below RLIMIT_FSIZE.
#include "platform/posix/size_limit.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>

#if defined(__linux__) && defined(__i386__)
#include <sys/auxv.h>
#include <sys/syscall.h>

#define VESK_ASKS_KERNEL_FOR_SIZE_LIMIT 1
#endif

namespace vesk::platform::posix {

namespace {

#if defined(VESK_ASKS_KERNEL_FOR_SIZE_LIMIT)
// On i386 libc's getrlimit is a function of its own around the kernel's
// prlimit64, with its own frame and position-independent setup: about
// twenty instructions on every write, more than the rest of the question.
// The same system call is made here in line, through the entry the loader
// names (AT_SYSINFO, the kernel's fastest way in for this processor) from
// the first open on, and by int $0x80 before it or where the loader names
// none (under valgrind). A refused call asks libc, whose answer stands.

// Where the loader names no entry: the interrupt, called as its entry is.
extern "C" void VeskKernelInterruptEntry();
asm(".pushsection .text\n"
    ".p2align 4\n"
    ".hidden VeskKernelInterruptEntry\n"
    ".type VeskKernelInterruptEntry, @function\n"
    "VeskKernelInterruptEntry:\n"
    "  int $0x80\n"
    "  ret\n"
    ".size VeskKernelInterruptEntry, . - VeskKernelInterruptEntry\n"
    ".popsection");

// The kernel reads and writes the 64-bit form, as getrlimit64 does.
static_assert(sizeof(rlim_t) == 8, "the library is built with 64-bit file offsets");
#endif

// In static storage, like all the library's state (calls never overlap):
// nothing on the stack for the stack protector to guard.
struct SizeLimitQuestion {
  // The last answer.
  struct rlimit answer;
#if defined(VESK_ASKS_KERNEL_FOR_SIZE_LIMIT)
  // Behind the answer, so that one register finds both.
  void (*kernel_entry)();
#endif
};

#if defined(VESK_ASKS_KERNEL_FOR_SIZE_LIMIT)
constinit SizeLimitQuestion question = {{}, &VeskKernelInterruptEntry};

// 0, or the negated errno the kernel answered with. The process (0) goes
// in ebx by hand, and esi is kept by hand: ebx holds the global offset
// table, and the compiler would otherwise save both and load them again
// around the call. The entry keeps every register but eax.
[[gnu::always_inline]] inline int AskKernelForSizeLimit() {
  int result = SYS_prlimit64;
  asm volatile(
      "pushl %%ebx\n\t"
      "pushl %%esi\n\t"
      "leal %[question], %%esi\n\t"
      "xorl %%ebx, %%ebx\n\t"
      "call *%c[entry](%%esi)\n\t"
      "popl %%esi\n\t"
      "popl %%ebx"
      : "+a"(result), [question] "+m"(question)
      : "c"(RLIMIT_FSIZE), "d"(nullptr), [entry] "i"(offsetof(SizeLimitQuestion, kernel_entry))
      : "cc");
  return result;
}
#else
SizeLimitQuestion question;
#endif

struct rlimit& size_limit = question.answer;

// libc's answer, the one that stands where the kernel was not asked.
bool AskLibraryForSizeLimit() {
  if (getrlimit(RLIMIT_FSIZE, &size_limit) != 0) {
    // Unanswered: the write goes the careful way, under no known limit.
    size_limit.rlim_cur = RLIM_INFINITY;
    return true;
  }
  return size_limit.rlim_cur != RLIM_INFINITY;
}

// The limit in force now: the host may change it between any two calls, so
// it is asked for every time.
bool CurrentSizeLimit(rlim_t* limit) {
  if (getrlimit(RLIMIT_FSIZE, &size_limit) != 0 || size_limit.rlim_cur == RLIM_INFINITY) {
    return false;
  }
  *limit = size_limit.rlim_cur;
  return true;
}

}  // namespace

void PrepareSizeLimitQuestion() {
#if defined(VESK_ASKS_KERNEL_FOR_SIZE_LIMIT)
  if (const unsigned long entry = getauxval(AT_SYSINFO); entry != 0) {
    question.kernel_entry = reinterpret_cast<void (*)()>(entry);
  }
#endif
}

bool SizeLimitInForce() {
#if defined(VESK_ASKS_KERNEL_FOR_SIZE_LIMIT)
  if (AskKernelForSizeLimit() == 0) {
    // RLIM_INFINITY is all ones: both halves at once.
    const auto low = static_cast<std::uint32_t>(size_limit.rlim_cur);
    const auto high = static_cast<std::uint32_t>(size_limit.rlim_cur >> 32);
    return (low & high) != ~std::uint32_t{0};
  }
#endif
  return AskLibraryForSizeLimit();
}

std::uint32_t RoomUnderSizeLimit(int descriptor, std::uint32_t count) {
  const rlim_t limit = size_limit.rlim_cur;
  if (limit == RLIM_INFINITY) {
    return count;
  }
  const off_t position = lseek(descriptor, 0, SEEK_CUR);
  if (position < 0) {
    return count;
  }
  const auto start = static_cast<rlim_t>(position);
  if (start >= limit) {
    return 0;
  }
  return limit - start < count ? static_cast<std::uint32_t>(limit - start) : count;
}

bool LengthAllowedBySizeLimit(int descriptor, std::int64_t length) {
  rlim_t limit = 0;
  if (!CurrentSizeLimit(&limit) || static_cast<rlim_t>(length) <= limit) {
    return true;
  }
  struct stat status = {};
  return fstat(descriptor, &status) == 0 && status.st_size >= length;
}

}  // namespace vesk::platform::posix
