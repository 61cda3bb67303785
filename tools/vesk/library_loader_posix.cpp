// Loading libvesk.so.2 with dlopen, next to the program or from ../lib.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>

#include "library_loader.h"

namespace vesk_tool {

const char* LibraryFileName() {
  return "libvesk.so.2";
}

std::string ProgramDirectory(const char* program_path) {
  char resolved[PATH_MAX] = {};
  // readlink writes no NUL, so the string is built from the returned length; on failure
  // program_path serves instead.
  const ssize_t length = readlink("/proc/self/exe", resolved, sizeof resolved - 1);
  std::string path = length > 0 ? std::string(resolved, static_cast<size_t>(length))
                                : std::string(program_path != nullptr ? program_path : "");
  const auto slash = path.rfind('/');
  // The slash is kept: "/opt/bin/vesk" gives "/opt/bin/", and a bare name gives "./".
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

void* OpenLibrary(const std::string& path, std::string* error) {
  // RTLD_NOW resolves functions at once, so a missing one fails here and not at its first call.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    // dlerror clears its message when called, so the one result is kept.
    const char* reason = dlerror();
    *error = reason != nullptr ? reason : "cannot load " + path;
  }
  return library;
}

void* FindSymbol(void* library, const char* name) {
  return dlsym(library, name);
}

}  // namespace vesk_tool
