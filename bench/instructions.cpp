// The instructions an export adds to the system call it stands for, for
// callgrind to count: one case a run, its loop of calls through Vesk in
// MeasureVesk and the same loop with the bare system call in MeasureSystem,
// each counted alone with --toggle-collect. What the two loops share (the
// host's own text, the loop) cancels out; the system calls' own work in the
// kernel is counted by neither.
//
//   vesk_instructions CASE ARGUMENT SCRATCH_DIRECTORY
//
// CASE is seek, getpos or getsiz (ARGUMENT: the digits of the position or
// size) or read or write (ARGUMENT: the bytes a call moves).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vesk.h"

namespace {

constexpr int kCalls = 20000;

enum class Kind { kSeek, kGetPos, kGetSiz, kRead, kWrite };

struct Case {
  std::string name;
  Kind kind;
  std::uint64_t value;  // the position or size, or the bytes a call moves
  std::string text;     // the position as the host writes it
  VeskHandle handle;
  int descriptor;
  char number[VESK_NUMBER_BUFFER_SIZE];
  std::vector<char> buffer;
};

Case current;

// Keeps the compiler from folding the loops' work away.
void Touch(const void* data) {
  asm volatile("" : : "r"(data) : "memory");
}

// The host's own work on the number text, the same on both sides.
[[gnu::noinline]] void PutText(char* destination) {
  std::memcpy(destination, current.text.c_str(), current.text.size() + 1);
}

// One loop a case and side, each as a host would write it.
void VeskSeekLoop() {
  for (int k = 0; k < kCalls; ++k) {
    PutText(current.number);
    VeskSeek(current.handle);
  }
}
void SystemSeekLoop() {
  char host_text[VESK_NUMBER_BUFFER_SIZE];
  for (int k = 0; k < kCalls; ++k) {
    PutText(host_text);
    lseek(current.descriptor, static_cast<off_t>(current.value), SEEK_SET);
  }
  Touch(host_text);
}
void VeskGetPosLoop() {
  for (int k = 0; k < kCalls; ++k) {
    VeskGetPos(current.handle);
  }
}
void SystemGetPosLoop() {
  for (int k = 0; k < kCalls; ++k) {
    Touch(&current.value);  // a host keeps its position itself
  }
}
void VeskGetSizLoop() {
  for (int k = 0; k < kCalls; ++k) {
    VeskGetSiz(current.handle);
  }
}
void SystemGetSizLoop() {
  struct stat status = {};
  for (int k = 0; k < kCalls; ++k) {
    fstat(current.descriptor, &status);
  }
  Touch(&status);
}
void VeskReadLoop() {
  const auto count = static_cast<std::uint32_t>(current.value);
  for (int k = 0; k < kCalls; ++k) {
    VeskRead(current.handle, current.buffer.data(), 0, count);
  }
}
void SystemReadLoop() {
  for (int k = 0; k < kCalls; ++k) {
    if (read(current.descriptor, current.buffer.data(), current.value) < 0) {
      std::abort();
    }
  }
}
void VeskWriteLoop() {
  const auto count = static_cast<std::uint32_t>(current.value);
  for (int k = 0; k < kCalls; ++k) {
    VeskWrite(current.handle, current.buffer.data(), 0, count);
  }
}
void SystemWriteLoop() {
  for (int k = 0; k < kCalls; ++k) {
    if (write(current.descriptor, current.buffer.data(), current.value) < 0) {
      std::abort();
    }
  }
}

void (*vesk_loop)() = nullptr;
void (*system_loop)() = nullptr;

}  // namespace

// What callgrind counts, each with everything it calls.
extern "C" {
[[gnu::noinline]] void MeasureVesk() {
  vesk_loop();
}
[[gnu::noinline]] void MeasureSystem() {
  system_loop();
}
}

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: vesk_instructions CASE ARGUMENT SCRATCH_DIRECTORY\n");
    return 1;
  }
  Case& c = current;
  c.name = argv[1];
  const struct {
    const char* name;
    Kind kind;
    void (*vesk)();
    void (*system)();
  } kinds[] = {{"seek", Kind::kSeek, VeskSeekLoop, SystemSeekLoop},
               {"getpos", Kind::kGetPos, VeskGetPosLoop, SystemGetPosLoop},
               {"getsiz", Kind::kGetSiz, VeskGetSizLoop, SystemGetSizLoop},
               {"read", Kind::kRead, VeskReadLoop, SystemReadLoop},
               {"write", Kind::kWrite, VeskWriteLoop, SystemWriteLoop}};
  bool known = false;
  for (const auto& kind : kinds) {
    if (c.name == kind.name) {
      c.kind = kind.kind;
      vesk_loop = kind.vesk;
      system_loop = kind.system;
      known = true;
    }
  }
  if (!known) {
    std::fprintf(stderr, "vesk_instructions: no case %s\n", argv[1]);
    return 1;
  }
  const std::string path = std::string(argv[3]) + "/instructions-" + c.name + ".bin";
  const bool numeric = c.kind == Kind::kSeek || c.kind == Kind::kGetPos || c.kind == Kind::kGetSiz;
  if (numeric) {
    // A value of that many digits: 1 followed by zeros and a 7 at the end.
    const int digits = std::atoi(argv[2]);
    c.text = "1" + std::string(static_cast<std::size_t>(digits > 1 ? digits - 2 : 0), '0') +
             (digits > 1 ? "7" : "");
    c.value = std::strtoull(c.text.c_str(), nullptr, 10);
  } else {
    c.value = std::strtoull(argv[2], nullptr, 10);
  }
  c.buffer.assign(numeric ? 1 : c.value + 1, 'x');
  DllInit(c.number);
  const int made = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (made < 0 || (c.kind == Kind::kGetSiz && ftruncate(made, static_cast<off_t>(c.value)) != 0) ||
      (c.kind == Kind::kRead && ftruncate(made, static_cast<off_t>(2 * kCalls * c.value)) != 0)) {
    std::fprintf(stderr, "vesk_instructions: cannot make %s\n", path.c_str());
    return 2;
  }
  close(made);
  c.handle = VeskOpenRW(path.c_str());
  c.descriptor = open(path.c_str(), O_RDWR);
  if (c.handle == 0 || c.handle == VESK_INVALID_HANDLE || c.descriptor < 0) {
    std::fprintf(stderr, "vesk_instructions: cannot open %s\n", path.c_str());
    return 2;
  }
  if (c.kind == Kind::kGetPos) {
    std::memcpy(c.number, c.text.c_str(), c.text.size() + 1);
    VeskSeek(c.handle);
  }
  MeasureVesk();
  MeasureSystem();
  VeskClose(c.handle);
  close(c.descriptor);
  unlink(path.c_str());
  std::printf("%s %s: %d calls\n", argv[1], argv[2], kCalls);
  return 0;
}
