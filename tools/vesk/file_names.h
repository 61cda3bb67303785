// File names on the tool's command line: as the library takes them, as the
// system's file functions take them, and as the tool shows them.
#ifndef VESK_TOOL_FILE_NAMES_H
#define VESK_TOOL_FILE_NAMES_H

#include <filesystem>
#include <string>
#include <vector>

namespace vesk_tool {

// The words of the command line after the program's name. On Windows each
// is read as UTF-16 and handed on in the ANSI code page where that holds
// every character, else in the marked form (ESC % G, then UTF-8), so that a
// name outside the code page opens too; elsewhere they are the bytes given.
std::vector<std::string> CommandLineWords(int argc, char** argv);

// The file a name the library is given names, for the system's own calls.
std::filesystem::path SystemPath(const std::string& name);

// The name as a message shows it: a marked one as its UTF-8.
std::string ShownName(const std::string& name);

}  // namespace vesk_tool

#endif  // VESK_TOOL_FILE_NAMES_H
