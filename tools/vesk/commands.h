// The commands of the vesk tool. Each returns an exit code of exit_codes.h
// and reports failures on err.
#ifndef VESK_TOOLS_COMMANDS_H
#define VESK_TOOLS_COMMANDS_H

#include <iosfwd>
#include <optional>
#include <string>

#include "vesk_api.h"

namespace vesk_tool {

int RunDemo(const VeskApi& api, std::ostream& out, std::ostream& err);
int RunInfo(const VeskApi& api, std::ostream& out);
int RunSize(const VeskApi& api, const std::string& file, std::ostream& out, std::ostream& err);
// No count: everything from position to the end of the file.
int RunRead(const VeskApi& api, const std::string& file, const std::string& position,
            const std::optional<std::string>& count, bool raw, std::ostream& out,
            std::ostream& err);
int RunWrite(const VeskApi& api, const std::string& file, const std::string& position,
             std::istream& in, std::ostream& err);
int RunTruncate(const VeskApi& api, const std::string& file, const std::string& size,
                std::ostream& err);

}  // namespace vesk_tool

#endif  // VESK_TOOLS_COMMANDS_H
