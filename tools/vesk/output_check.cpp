#include "output_check.h"

#include <cerrno>
#include <cstring>
#include <ostream>

namespace vesk_tool {

namespace {

// Marks a stream whose failure was told already: a command that stops for
// it still checks its output once more when it ends.
const int kFailureTold = std::ios_base::xalloc();

}  // namespace

bool OutputReachedItsFile(std::ostream& out, std::ostream& err) {
  // The failed write set errno; nothing since has made a system call that
  // could change it (a stream in error writes no more).
  errno = out ? 0 : errno;
  if (out.flush()) {
    return true;
  }
  const int reason = errno;
  if (out.iword(kFailureTold) == 0) {
    out.iword(kFailureTold) = 1;
    err << "vesk: write error: "
        << (reason != 0 ? std::strerror(reason) : "the output could not be written") << "\n";
  }
  return false;
}

}  // namespace vesk_tool
