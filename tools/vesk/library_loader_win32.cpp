// Loading Vesk.dll or Vesk64.dll with LoadLibraryA, next to the program.
#include <windows.h>

#include "library_loader.h"

namespace vesk_tool {

// A 64-bit process loads the 64-bit DLL, which has a name of its own so that
// both can lie side by side in one folder.
const char* LibraryFileName() {
#if defined(_WIN64)
  return "Vesk64.dll";
#else
  return "Vesk.dll";
#endif
}

std::string ProgramDirectory(const char* /*program_path*/) {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string full(path, length);
  const auto separator = full.find_last_of("\\/");
  return separator == std::string::npos ? std::string(".\\") : full.substr(0, separator + 1);
}

void* OpenLibrary(const std::string& path, std::string* error) {
  HMODULE library = LoadLibraryA(path.c_str());
  if (library == nullptr) {
    *error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
  }
  return reinterpret_cast<void*>(library);
}

void* FindSymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

}  // namespace vesk_tool
