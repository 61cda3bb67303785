// Output that did not reach its file (a full disk, a pipe whose reader has
// gone) is a failed transfer: a script must never take a cut-off result for
// a whole one.
#ifndef VESK_TOOLS_OUTPUT_CHECK_H
#define VESK_TOOLS_OUTPUT_CHECK_H

#include <iosfwd>

namespace vesk_tool {

// Whether everything written to out so far has reached its file: flushes,
// and when a write failed says "vesk: write error: REASON" on err, once
// for a stream.
bool OutputReachedItsFile(std::ostream& out, std::ostream& err);

}  // namespace vesk_tool

#endif  // VESK_TOOLS_OUTPUT_CHECK_H
