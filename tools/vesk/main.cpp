// vesk: the sample host. Loads the Vesk library at run time, as a host that
// cannot link at build time does, and offers byte-level work on files to
// shell and batch scripts.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "exit_codes.h"
#include "file_names.h"
#include "output_check.h"
#include "vesk.h"
#include "vesk_api.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

using namespace vesk_tool;

void PrintUsage(std::ostream& out) {
  out << "usage: vesk [OPTIONS] COMMAND [ARGUMENTS]\n"
         "\n"
         "Byte-level work on files of any size through the Vesk library. Positions,\n"
         "sizes and counts are decimal numbers from 0 to "
      << VESK_LARGEST_NUMBER
      << ".\n"
         "\n"
         "commands:\n"
         "  size FILE                 print the size of FILE in bytes\n"
         "  read FILE POS [COUNT]     print COUNT bytes from POS (all to the end when\n"
         "                            COUNT is left out) as a hex view\n"
         "  write FILE POS            write standard input into FILE from POS on\n"
         "  truncate FILE SIZE        make FILE exactly SIZE bytes long\n"
         "  demo                      walk the typical road of a host, call by call\n"
         "  info                      show the library's information box\n"
         "\n"
         "options, anywhere on the line (-- ends them):\n"
         "  --raw                     read: write the bytes themselves, no hex view\n"
         "  --library PATH            use the library at PATH\n"
         "  --help, --version\n"
         "\n"
         "FILE must exist; POS may be at most the size of FILE. The library is\n"
         "looked for next to this program, then in ../lib, unless --library says.\n"
         "Transfers of more than a few MiB show their progress when standard error\n"
         "is a terminal.\n"
         "\n"
         "exit codes: 0 done, 1 usage, 2 missing file, 3 open refused, 4 malformed\n"
         "number, 5 position past the end, 6 table of open files full, 7 transfer\n"
         "failed, 8 library not found\n";
}

// Returns the exit code as well, so that callers can report and leave in one statement.
int Usage(const std::string& problem) {
  std::cerr << "vesk: " << problem << "\n(vesk --help shows the commands and options)\n";
  return kExitUsage;
}

struct CommandLine {
  std::string library_path;
  bool raw = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> words;
};

// Options (words that begin with "--", and -h) may stand anywhere; after
// "--" every word is an argument, also one that begins with "--" (a file
// named so). "-1" is an argument: a number a script got wrong.
bool Parse(const std::vector<std::string>& arguments, CommandLine* line, std::string* problem) {
  bool options_ended = false;
  for (std::size_t k = 0; k < arguments.size(); ++k) {
    const std::string& word = arguments[k];
    // "--" itself counts as an option here and is handled below, while "-1" does not and goes to
    // the words.
    const bool option = word.rfind("--", 0) == 0 || word == "-h";
    if (options_ended || !option) {
      // Once options have ended, a second "--" also lands here as an ordinary argument.
      line->words.push_back(word);
    } else if (word == "--") {
      options_ended = true;
    } else if (word == "--raw") {
      line->raw = true;
    } else if (word == "--library") {
      if (k + 1 == arguments.size()) {
        *problem = "--library needs a path";
        return false;
      }
      // The next word is taken as the path whatever it looks like, even "--raw", and the increment
      // keeps the loop from reading it again.
      line->library_path = arguments[++k];
    } else if (word.rfind("--library=", 0) == 0) {
      // "--library=" is 10 characters long, so "--library=lib/x" leaves "lib/x".
      line->library_path = word.substr(10);
    } else if (word == "--help" || word == "-h") {
      line->help = true;
    } else if (word == "--version") {
      line->version = true;
    } else {
      *problem = "unknown option " + word;
      return false;
    }
  }
  return true;
}

// Picks the command by name and number of arguments together. words must hold at least the
// command, which Run checks beforehand.
int Dispatch(const VeskApi& api, const CommandLine& line) {
  const std::vector<std::string>& words = line.words;
  const std::string& command = words[0];
  const auto arity = words.size() - 1;
  // Tested before any command runs, so a misplaced --raw is refused and not silently ignored.
  if (line.raw && command != "read") {
    return Usage("--raw belongs to read, not to " + command);
  }
  if (command == "demo" && arity == 0) {
    return RunDemo(api, std::cout, std::cerr);
  }
  if (command == "info" && arity == 0) {
    return RunInfo(api, std::cout);
  }
  if (command == "size" && arity == 1) {
    return RunSize(api, words[1], std::cout, std::cerr);
  }
  if (command == "read" && (arity == 2 || arity == 3)) {
    // A COUNT left out is passed as nullopt and means everything to the end, unlike a COUNT of 0,
    // which reads nothing.
    return RunRead(api, words[1], words[2],
                   arity == 3 ? std::optional<std::string>(words[3]) : std::nullopt, line.raw,
                   std::cout, std::cerr);
  }
  if (command == "write" && arity == 2) {
    return RunWrite(api, words[1], words[2], std::cin, std::cerr);
  }
  if (command == "truncate" && arity == 2) {
    return RunTruncate(api, words[1], words[2], std::cerr);
  }
  // Reached only when name and argument count did not match together. "size" without a file is
  // thus told about wrong arguments, while a misspelt name is reported as unknown.
  for (const char* known : {"demo", "info", "size", "read", "write", "truncate"}) {
    if (command == known) {
      return Usage("wrong arguments for " + command);
    }
  }
  return Usage("unknown command " + command);
}

void PrintVersion(std::ostream& out) {
  out << "vesk " << VESK_VERSION
      << "\n"
         "Copyright (c) 2008-2026 The Vesk project\n"
         "License: MIT (the Expat license), in the file LICENSE.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

// A command that did what it was asked but whose output was lost failed.
int Finished(int code) {
  // The output check stands first in the condition so that it runs even after a failed command,
  // whose own exit code is then kept.
  if (!OutputReachedItsFile(std::cout, std::cerr) && code == kExitSuccess) {
    return kExitTransferFailed;
  }
  return code;
}

int Run(int argc, char** argv) {
#if defined(_WIN32)
  // In text mode Windows would write each 0x0A as 0x0D 0x0A and drop 0x0D bytes from line ends on
  // input, so read --raw and write would not carry the bytes unchanged.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  // Must come before the first input or output on the standard streams. It spares them the
  // coupling to C stdio, which matters when large files are piped through.
  std::ios::sync_with_stdio(false);
  CommandLine line;
  std::string problem;
  if (!Parse(CommandLineWords(argc, argv), &line, &problem)) {
    return Usage(problem);
  }
  // Help and version are answered before the library is loaded, so they work without one. Parse
  // has already finished, so an unknown option on the same line still wins.
  if (line.help) {
    PrintUsage(std::cout);
    return kExitSuccess;
  }
  if (line.version) {
    PrintVersion(std::cout);
    return kExitSuccess;
  }
  // Dispatch reads words[0] without asking, so an empty list must end here.
  if (line.words.empty()) {
    return Usage("no command");
  }
  VeskApi api = {};
  std::string error;
  // argv[0] is passed along to help find the program's directory; it may be absent, in which case
  // argc is 0.
  if (!LoadVeskApi(line.library_path, argc > 0 ? argv[0] : nullptr, &api, &error)) {
    std::cerr << "vesk: " << error
              << "\n(put the library next to vesk, or name it with --library PATH)\n";
    // A code of its own lets scripts tell a missing library from a command that failed.
    return kExitNoLibrary;
  }
  return Dispatch(api, line);
}

}  // namespace

int main(int argc, char** argv) {
  // Help and version pass through Finished too, so lost output turns their 0 into
  // kExitTransferFailed.
  return Finished(Run(argc, argv));
}
