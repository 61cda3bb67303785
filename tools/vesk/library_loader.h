// Loading a shared library and finding symbols in it, per system.
#ifndef VESK_TOOLS_LIBRARY_LOADER_H
#define VESK_TOOLS_LIBRARY_LOADER_H

#include <string>

namespace vesk_tool {

// The file name of the library on this system.
const char* LibraryFileName();
// The directory holding the running program, with a trailing separator.
std::string ProgramDirectory(const char* program_path);
// A handle for the loaded library, or nullptr with the reason in *error.
void* OpenLibrary(const std::string& path, std::string* error);
void* FindSymbol(void* library, const char* name);

}  // namespace vesk_tool

#endif  // VESK_TOOLS_LIBRARY_LOADER_H
