// vesk_bench: the paired benchmarks of Vesk against the system's own calls,
// written as JSON for bench/report.py.
//
//   vesk_bench [--quick] [--rounds N] [--scratch DIRECTORY] [--out FILE]
//
// --quick runs every case for a moment, to keep them working; the figures
// mean nothing then. The scratch directory and its files are removed at the
// end, also when the run fails.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cases.h"
#include "paired.h"
#include "scratch_files.h"
#include "vesk.h"

#if defined(_WIN32)
#include <windows.h>

#include "load_cost.h"
#endif

namespace {

using namespace vesk_bench;

#if defined(_WIN32)
const char* const kSystem =
    sizeof(void*) == 8 ? "Windows x64, under wine64" : "Windows x86, under Wine";
// Besides going into the report, on Windows this is the file name looked up in the load directory
// below.
const char* const kLibrary = sizeof(void*) == 8 ? "Vesk64.dll" : "Vesk.dll";
#else
const char* const kSystem = "Linux";
const char* const kLibrary = "libvesk.so.2";
#endif

// Reads the options, runs the cases and then, on Windows, the load measurement, and writes all
// results as one JSON text at the end. Progress goes to stderr, so that stdout carries nothing but
// the JSON. An option that lacks its value falls through to the usage message and returns 1.
int Run(int argc, char** argv) {
  RunSettings settings;
  bool quick = false;
  std::string out;
  std::filesystem::path scratch_parent = DefaultScratchParent();
  for (int k = 1; k < argc; ++k) {
    const std::string word = argv[k];
    if (word == "--quick") {
      quick = true;
    } else if (word == "--rounds" && k + 1 < argc) {
      settings.rounds = std::atoi(argv[++k]);
    } else if (word == "--scratch" && k + 1 < argc) {
      scratch_parent = argv[++k];
    } else if (word == "--out" && k + 1 < argc) {
      out = argv[++k];
    } else {
      std::fprintf(stderr,
                   "usage: vesk_bench [--quick] [--rounds N] [--scratch DIR] [--out FILE]\n");
      return 1;
    }
  }
  // Applied after all words are read, so --quick wins over --rounds in either order: "--quick
  // --rounds 50" still runs 3 rounds.
  if (quick) {
    settings.rounds = 3;
    settings.round_seconds = 0.0001;
  }

  std::vector<PairedResult> results;
  {
    // The block ends the directory's life before the load measurement starts.
    vesk_test::ScratchDirectory scratch(scratch_parent, "vesk-bench-");
    // Only the address is kept, so it has to be cleared again while scratch is still alive.
    SetRunScratch(&scratch.path());
    for (const PairedCase& paired : MakeCases(scratch, quick)) {
      results.push_back(RunPaired(paired, settings));
      const PairedResult& r = results.back();
      std::fprintf(stderr, "%-11s %-40s %8.1f ns %8.1f ns  ratio %.3f [%.3f, %.3f]\n",
                   r.group.c_str(), r.name.c_str(), r.vesk_ns, r.other_ns, r.ratio, r.ratio_low,
                   r.ratio_high);
    }
    // The files close first, since Windows removes no open file. Clearing the pointer then keeps a
    // later Fail, say from the load measurement, from following it to a directory object that is
    // gone.
    CloseRunFiles();
    SetRunScratch(nullptr);
  }
#if defined(_WIN32)
  char program[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  // Taken from the running program's own path, so the probe and both DLLs are found from whatever
  // directory the run is started in.
  const std::string directory = std::filesystem::path(program).parent_path().string() + "\\";
  const std::string stripped = directory + "load\\";
  // Each round starts two processes, so a full run starts 122 and a quick one 2.
  for (PairedResult& load : MeasureLoadCost(directory + "vesk_load_probe.exe", stripped + kLibrary,
                                            stripped + "vesk_reference.dll", quick ? 1 : 61)) {
    results.push_back(load);
  }
#endif
  const std::vector<std::string> notes = {std::string("system calls: ") + SystemCallNames(),
                                          std::string("library version ") + VESK_VERSION};
  const std::string json = ResultsAsJson(kSystem, kLibrary, results, notes);
  if (out.empty()) {
    std::fputs(json.c_str(), stdout);
  } else {
    std::ofstream(out) << json;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    Fail(error.what());
  }
}
