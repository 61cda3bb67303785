/*
 * Redraws one status line on standard error while a transfer runs. The caller reports the running
 * byte count through Moved, which stores it and draws at most once per 200 ms. If a line was
 * drawn, the destructor shows the last count and ends the line.
 */
#include "progress.h"

#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#define VESK_IS_TERMINAL(descriptor) (_isatty(descriptor) != 0)
#else
#include <unistd.h>
#define VESK_IS_TERMINAL(descriptor) (isatty(descriptor) != 0)
#endif

namespace vesk_tool {

namespace {

// Transfers smaller than this are over before a line would help.
constexpr std::uint64_t kShownFrom = 8ull << 20;
constexpr auto kEvery = std::chrono::milliseconds(200);

double MiB(std::uint64_t bytes) {
  return static_cast<double>(bytes) / (1 << 20);
}

}  // namespace

Progress::Progress(std::uint64_t total)
    : total_(total),
      active_(VESK_IS_TERMINAL(2)),
      start_(std::chrono::steady_clock::now()),
      last_shown_(start_) {}

Progress::~Progress() {
  if (shown_) {
    Show(done_, true);
  }
}

void Progress::Moved(std::uint64_t done) {
  done_ = done;
  if (!active_ || done < kShownFrom) {
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  // last_shown_ begins at the start time, so a transfer done within 200 ms shows nothing, whatever
  // its size.
  if (now - last_shown_ >= kEvery) {
    last_shown_ = now;
    Show(done, false);
  }
}

void Progress::Show(std::uint64_t done, bool last) {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const double rate = seconds > 0 ? MiB(done) / seconds : 0;
  if (total_ > 0) {
    // \r goes back without erasing, so the trailing blanks cover what a longer line left, as when
    // 100.0 MiB/s drops to 99.9.
    std::fprintf(stderr, "\r  %.1f of %.1f MiB, %.1f MiB/s   ", MiB(done), MiB(total_), rate);
  } else {
    std::fprintf(stderr, "\r  %.1f MiB, %.1f MiB/s   ", MiB(done), rate);
  }
  if (last) {
    std::fputc('\n', stderr);
  }
  std::fflush(stderr);
  shown_ = true;
}

}  // namespace vesk_tool
