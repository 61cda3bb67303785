// Finding the library and resolving every export by name.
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
  // The byte copy avoids a cast between object and function pointers, and needs both to have the
  // same size.
  static_assert(sizeof(Function) == sizeof(void*));
  std::memcpy(slot, &address, sizeof address);
  return true;
}

bool ResolveAll(void* library, VeskApi* api, std::string* error) {
#define VESK_RESOLVE(ordinal, name, argument_bytes)  \
  if (!Resolve(library, #name, &api->name, error)) { \
    return false;                                    \
  }
  // Expands to one Resolve call per export and returns at the first missing name, so on failure
  // api may be partly filled.
  VESK_EXPORTS(VESK_RESOLVE)
#undef VESK_RESOLVE
  return true;
}

}  // namespace

bool LoadVeskApi(const std::string& explicit_path, const char* program_path, VeskApi* api,
                 std::string* error) {
  std::vector<std::string> candidates;
  if (!explicit_path.empty()) {
    candidates.push_back(explicit_path);
  } else {
    const std::string here = ProgramDirectory(program_path);
    // No separator is added here, so any must come with the result of ProgramDirectory.
    candidates.push_back(here + LibraryFileName());
    candidates.push_back(here + VESK_INSTALLED_LIBRARY_DIR + LibraryFileName());
    // Keeps the same path from being tried, and reported, twice.
    if (std::string(VESK_INSTALLED_LIBRARY_DIR) != "../lib/") {
      candidates.push_back(here + "../lib/" + LibraryFileName());
    }
    candidates.push_back(LibraryFileName());
  }
  std::string reasons;
  for (const std::string& candidate : candidates) {
    std::string reason;
    // The first candidate that opens settles the result: if it lacks an export, the call fails
    // without trying the next. Reasons for failed opens are collected and told only when no
    // candidate opens.
    if (void* library = OpenLibrary(candidate, &reason)) {
      return ResolveAll(library, api, error);
    }
    reasons += "\n  " + reason;
  }
  *error = std::string("cannot load the Vesk library:") + reasons;
  return false;
}

}  // namespace vesk_tool
