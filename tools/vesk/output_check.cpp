#include "output_check.h"

#include <cerrno>
#include <cstring>
#include <ostream>

namespace vesk_tool {

bool OutputReachedItsFile(std::ostream& out, std::ostream& err) {
  // The failed write set errno; nothing since has made a system call that
  // could change it (a stream in error writes no more).
  errno = out ? 0 : errno;
  if (out.flush()) {
    return true;
  }
  const int reason = errno;
  err << "vesk: write error: "
      << (reason != 0 ? std::strerror(reason) : "the output could not be written") << "\n";
  return false;
}

}  // namespace vesk_tool
