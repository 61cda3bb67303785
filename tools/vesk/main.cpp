// vesk: the sample host. Loads the Vesk library at run time, as a host that
// cannot link at build time does, and offers byte-level work on files to
// shell and batch scripts.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "exit_codes.h"
#include "vesk_api.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

using namespace vesk_tool;

constexpr const char* kUsage =
    "usage: vesk [--library PATH] COMMAND [ARGUMENTS]\n"
    "\n"
    "Byte-level work on files of any size through the Vesk library. Positions,\n"
    "sizes and counts are decimal numbers from 0 to 999999999999999999.\n"
    "\n"
    "commands:\n"
    "  size FILE                 print the size of FILE in bytes\n"
    "  read FILE POS COUNT       print COUNT bytes from POS as a hex view\n"
    "       [--raw]              ... or write them raw to standard output\n"
    "  write FILE POS            write standard input into FILE from POS on\n"
    "  truncate FILE SIZE        make FILE exactly SIZE bytes long\n"
    "  demo                      walk the typical road of a host, call by call\n"
    "  info                      show the library's information box\n"
    "  --help, --version\n"
    "\n"
    "FILE must exist; POS may be at most the size of FILE. The library is\n"
    "looked for next to this program, then in ../lib, unless --library says.\n"
    "\n"
    "exit codes: 0 done, 1 usage, 2 missing file, 3 open refused, 4 malformed\n"
    "number, 5 position past the end, 6 table of open files full, 7 transfer\n"
    "failed, 8 library not found\n";

int Usage(const std::string& problem) {
  std::cerr << "vesk: " << problem << "\n\n" << kUsage;
  return kExitUsage;
}

int Dispatch(const VeskApi& api, const std::vector<std::string>& words) {
  const std::string& command = words[0];
  const auto arity = words.size() - 1;
  if (command == "demo" && arity == 0) {
    return RunDemo(api, std::cout, std::cerr);
  }
  if (command == "info" && arity == 0) {
    return RunInfo(api, std::cout);
  }
  if (command == "size" && arity == 1) {
    return RunSize(api, words[1], std::cout, std::cerr);
  }
  if (command == "read" && (arity == 3 || (arity == 4 && words[4] == "--raw"))) {
    return RunRead(api, words[1], words[2], words[3], arity == 4, std::cout, std::cerr);
  }
  if (command == "write" && arity == 2) {
    return RunWrite(api, words[1], words[2], std::cin, std::cerr);
  }
  if (command == "truncate" && arity == 2) {
    return RunTruncate(api, words[1], words[2], std::cerr);
  }
  return Usage("unknown command or wrong arguments: " + command);
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  std::ios::sync_with_stdio(false);
  std::string library_path;
  std::vector<std::string> words;
  for (int k = 1; k < argc; ++k) {
    const std::string word = argv[k];
    if (word == "--library") {
      if (k + 1 == argc) {
        return Usage("--library needs a path");
      }
      library_path = argv[++k];
    } else if (word == "--help" || word == "-h") {
      std::cout << kUsage;
      return kExitSuccess;
    } else if (word == "--version") {
      std::cout << "vesk " << VESK_VERSION << "\n";
      return kExitSuccess;
    } else {
      words.push_back(word);
    }
  }
  if (words.empty()) {
    return Usage("no command");
  }
  VeskApi api = {};
  std::string error;
  if (!LoadVeskApi(library_path, argc > 0 ? argv[0] : nullptr, &api, &error)) {
    std::cerr << "vesk: " << error << "\n";
    return kExitNoLibrary;
  }
  return Dispatch(api, words);
}
