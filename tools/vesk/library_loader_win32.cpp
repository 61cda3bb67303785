#include <windows.h>

#include "library_loader.h"

namespace vesk_tool {

const char* LibraryFileName() {
  return "Vesk.dll";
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
