/*
 * Measures what loading a DLL costs by starting a probe program once per sample and reading two
 * numbers from its standard output. MeasureLoadCost drives the rounds, LoadInAFreshProcess runs
 * one child and parses its line, and the collected samples go through Summarize twice, once as
 * times and once as bytes. A child that cannot be started or gives no two figures ends the whole
 * run through Fail, so the samples stay paired.
 */
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "load_cost.h"
#include "scratch_files.h"

namespace vesk_bench {

namespace {

struct OneLoad {
  double nanoseconds;
  double bytes;
};

// Runs "probe dll" and reads its one line of figures.
OneLoad LoadInAFreshProcess(const std::string& probe, const std::string& dll) {
  // The TRUE makes the pipe's handles inheritable; without it the child could not write into the
  // pipe.
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  HANDLE reading = nullptr;
  HANDLE writing = nullptr;
  if (!CreatePipe(&reading, &writing, &inherited, 0)) {
    Fail("cannot make a pipe");
  }
  // The child needs the writing end alone, so the reading end is taken out of inheritance again.
  SetHandleInformation(reading, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writing;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  std::string command = "\"" + probe + "\" \"" + dll + "\"";
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    Fail("cannot start " + command);
  }
  // This copy must be closed before the loop: ReadFile sees the end of the pipe only once no
  // writer is left, and would otherwise wait forever.
  CloseHandle(writing);
  std::string output;
  char chunk[256];
  DWORD got = 0;
  while (ReadFile(reading, chunk, sizeof chunk, &got, nullptr) && got > 0) {
    output.append(chunk, got);
  }
  CloseHandle(reading);
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  OneLoad load = {0, 0};
  // The exit code is not looked at: a probe that fails prints to stderr, which leaves output empty
  // and is caught here.
  if (std::sscanf(output.c_str(), "%lf %lf", &load.nanoseconds, &load.bytes) != 2) {
    Fail("no figures from " + command + ": " + output);
  }
  return load;
}

}  // namespace

std::vector<PairedResult> MeasureLoadCost(const std::string& probe, const std::string& dll,
                                          const std::string& reference_dll, int rounds) {
  PairedSamples time;
  PairedSamples memory;
  for (int round = 0; round < rounds; ++round) {
    const bool vesk_first = round % 2 == 0;
    const OneLoad first = LoadInAFreshProcess(probe, vesk_first ? dll : reference_dll);
    const OneLoad second = LoadInAFreshProcess(probe, vesk_first ? reference_dll : dll);
    const OneLoad& vesk = vesk_first ? first : second;
    const OneLoad& reference = vesk_first ? second : first;
    time.vesk.push_back(vesk.nanoseconds);
    time.other.push_back(reference.nanoseconds);
    // The floor of 1 ns, like the 4096 bytes below, keeps the divisor above zero: 8192 bytes
    // against 0 count as a ratio of 2.
    time.ratios.push_back(vesk.nanoseconds / std::max(reference.nanoseconds, 1.0));
    memory.vesk.push_back(vesk.bytes);
    memory.other.push_back(reference.bytes);
    memory.ratios.push_back(vesk.bytes / std::max(reference.bytes, 4096.0));
  }
  // The batches stay empty because Summarize reads only the labels and never runs a side.
  const Side vesk_side = {std::filesystem::path(dll).filename().string(), {}};
  const Side reference_side = {std::filesystem::path(reference_dll).filename().string(), {}};
  const std::string target = "within 1.5 of a KERNEL32-only DLL";
  return {
      Summarize(PairedCase{"load", "LoadLibraryA + FreeLibrary, time", vesk_side, reference_side,
                           1.5, target},
                time, 1),
      Summarize(PairedCase{"load", "LoadLibraryA, working set added (bytes)", vesk_side,
                           reference_side, 1.5, target},
                memory, 1),
  };
}

}  // namespace vesk_bench
