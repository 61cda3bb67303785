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
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  HANDLE reading = nullptr;
  HANDLE writing = nullptr;
  if (!CreatePipe(&reading, &writing, &inherited, 0)) {
    Fail("cannot make a pipe");
  }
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
  if (std::sscanf(output.c_str(), "%lf %lf", &load.nanoseconds, &load.bytes) != 2) {
    Fail("no figures from " + command + ": " + output);
  }
  return load;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Quartile(std::vector<double> values, std::size_t quarter) {
  std::sort(values.begin(), values.end());
  return values[(values.size() - 1) * quarter / 4];
}

}  // namespace

std::vector<PairedResult> MeasureLoadCost(const std::string& probe, const std::string& dll,
                                          const std::string& reference_dll, int rounds) {
  std::vector<double> time_ratios;
  std::vector<double> memory_ratios;
  std::vector<double> times;
  std::vector<double> reference_times;
  std::vector<double> memory;
  std::vector<double> reference_memory;
  for (int round = 0; round < rounds; ++round) {
    const bool vesk_first = round % 2 == 0;
    const OneLoad first = LoadInAFreshProcess(probe, vesk_first ? dll : reference_dll);
    const OneLoad second = LoadInAFreshProcess(probe, vesk_first ? reference_dll : dll);
    const OneLoad& vesk = vesk_first ? first : second;
    const OneLoad& reference = vesk_first ? second : first;
    times.push_back(vesk.nanoseconds);
    reference_times.push_back(reference.nanoseconds);
    memory.push_back(vesk.bytes);
    reference_memory.push_back(reference.bytes);
    time_ratios.push_back(vesk.nanoseconds / std::max(reference.nanoseconds, 1.0));
    memory_ratios.push_back(vesk.bytes / std::max(reference.bytes, 4096.0));
  }
  const std::string name = std::filesystem::path(dll).filename().string();
  const std::string reference_name = std::filesystem::path(reference_dll).filename().string();
  return {
      PairedResult{"load", "LoadLibraryA + FreeLibrary, time", name, reference_name, Median(times),
                   Median(reference_times), Median(time_ratios), Quartile(time_ratios, 1),
                   Quartile(time_ratios, 3), rounds, 1.5, "within 1.5 of a KERNEL32-only DLL", 0},
      PairedResult{"load", "LoadLibraryA, working set added (bytes)", name, reference_name,
                   Median(memory), Median(reference_memory), Median(memory_ratios),
                   Quartile(memory_ratios, 1), Quartile(memory_ratios, 3), rounds, 1.5,
                   "within 1.5 of a KERNEL32-only DLL", 0},
  };
}

}  // namespace vesk_bench
