#include "vesk_api.h"

#include <cstring>
#include <vector>

#include "library_loader.h"

namespace vesk_tool {

namespace {

template <typename Function>
bool Resolve(void* library, const char* name, Function* slot, std::string* error) {
  void* address = FindSymbol(library, name);
  if (address == nullptr) {
    *error = std::string("the library has no export named ") + name;
    return false;
  }
  static_assert(sizeof(Function) == sizeof(void*));
  std::memcpy(slot, &address, sizeof address);
  return true;
}

bool ResolveAll(void* library, VeskApi* api, std::string* error) {
  return Resolve(library, "DllInit", &api->DllInit, error) &&
         Resolve(library, "Dll_Info", &api->Dll_Info, error) &&
         Resolve(library, "VeskClose", &api->VeskClose, error) &&
         Resolve(library, "VeskGetPos", &api->VeskGetPos, error) &&
         Resolve(library, "VeskGetSiz", &api->VeskGetSiz, error) &&
         Resolve(library, "VeskOpenR", &api->VeskOpenR, error) &&
         Resolve(library, "VeskOpenRW", &api->VeskOpenRW, error) &&
         Resolve(library, "VeskOpenW", &api->VeskOpenW, error) &&
         Resolve(library, "VeskRead", &api->VeskRead, error) &&
         Resolve(library, "VeskSeek", &api->VeskSeek, error) &&
         Resolve(library, "VeskSetEOF", &api->VeskSetEOF, error) &&
         Resolve(library, "VeskWrite", &api->VeskWrite, error);
}

}  // namespace

bool LoadVeskApi(const std::string& explicit_path, const char* program_path, VeskApi* api,
                 std::string* error) {
  std::vector<std::string> candidates;
  if (!explicit_path.empty()) {
    candidates.push_back(explicit_path);
  } else {
    const std::string here = ProgramDirectory(program_path);
    candidates.push_back(here + LibraryFileName());
    candidates.push_back(here + "../lib/" + LibraryFileName());
    candidates.push_back(LibraryFileName());
  }
  std::string reasons;
  for (const std::string& candidate : candidates) {
    std::string reason;
    if (void* library = OpenLibrary(candidate, &reason)) {
      return ResolveAll(library, api, error);
    }
    reasons += "\n  " + reason;
  }
  *error = std::string("cannot load the Vesk library:") + reasons;
  return false;
}

}  // namespace vesk_tool
