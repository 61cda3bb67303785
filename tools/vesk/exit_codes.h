// The exit codes of the vesk tool, which scripts test for.
#ifndef VESK_TOOLS_EXIT_CODES_H
#define VESK_TOOLS_EXIT_CODES_H

namespace vesk_tool {

// Distinct for each way a command fails, so that scripts can tell them apart.
enum ExitCode : int {
  kExitSuccess = 0,
  kExitUsage = 1,
  kExitMissingFile = 2,
  kExitRefusedOpen = 3,
  kExitMalformedNumber = 4,
  kExitPastEnd = 5,
  kExitTableFull = 6,
  kExitTransferFailed = 7,
  kExitNoLibrary = 8,
};

}  // namespace vesk_tool

#endif  // VESK_TOOLS_EXIT_CODES_H
