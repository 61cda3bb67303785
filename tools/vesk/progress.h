// The progress of a long transfer, on standard error when that is a
// terminal: bytes done, the total when it is known, the rate. Nothing is
// shown when standard error is a file or a pipe, so scripts see no change.
#ifndef VESK_TOOLS_PROGRESS_H
#define VESK_TOOLS_PROGRESS_H

#include <chrono>
#include <cstdint>

namespace vesk_tool {

class Progress {
 public:
  // total: the bytes the transfer will move, 0 when it is not known.
  explicit Progress(std::uint64_t total);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void Moved(std::uint64_t done);

 private:
  void Show(std::uint64_t done, bool last);

  std::uint64_t total_;
  bool shown_ = false;
  bool active_;
  std::uint64_t done_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_shown_;
};

}  // namespace vesk_tool

#endif  // VESK_TOOLS_PROGRESS_H
