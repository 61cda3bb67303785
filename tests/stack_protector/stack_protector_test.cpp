// The stack protector of a DLL built as Vesk.dll is, as a Windows host meets
// it: each process gets a guard of its own, chosen at process attach, and a
// function that overruns its own array ends the process at once with
// STATUS_STACK_BUFFER_OVERRUN. The test runs itself as the child processes.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int failures = 0;

void Expect(bool holds, const std::string& what) {
  if (!holds) {
    std::printf("FAILED: %s\n", what.c_str());
    ++failures;
  }
}

template <typename Function>
Function Find(HMODULE library, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

int (*waiting_function)(HANDLE) = nullptr;

DWORD WINAPI WaitInTheProbe(void* go) {
  return static_cast<DWORD>(waiting_function(static_cast<HANDLE>(go)));
}

DWORD WINAPI PassBy(void*) {
  return 0;
}

// A child: writes its guard into the file named, waits in a guarded frame,
// ends as usual, or overruns.
int RunChild(const std::string& what, const char* guard_file) {
  const HMODULE library = LoadLibraryA(PROBE_LIBRARY_FILE);
  if (library == nullptr) {
    return 90;
  }
  if (what == "guard") {
    const auto guard = Find<std::uintptr_t (*)()>(library, "ProbeGuard");
    FILE* out = std::fopen(guard_file, "w");
    if (guard == nullptr || out == nullptr) {
      return 91;
    }
    std::fprintf(out, "%llx", static_cast<unsigned long long>(guard()));
    std::fclose(out);
    return 0;
  }
  if (what == "wait") {
    // A thread waits in a guarded frame while another starts and ends,
    // which every DLL is told of; the waiting frame's return then finds
    // the guard it saved.
    const auto wait = Find<int (*)(HANDLE)>(library, "WaitInAGuardedFrame");
    const HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (wait == nullptr || go == nullptr) {
      return 94;
    }
    waiting_function = wait;
    const HANDLE waiting = CreateThread(nullptr, 0, &WaitInTheProbe, go, 0, nullptr);
    Sleep(200);
    const HANDLE passing = CreateThread(nullptr, 0, &PassBy, nullptr, 0, nullptr);
    WaitForSingleObject(passing, INFINITE);
    SetEvent(go);
    WaitForSingleObject(waiting, INFINITE);
    DWORD code = 0;
    GetExitCodeThread(waiting, &code);
    return code == 'w' ? 0 : 95;
  }
  // A host's own DLL is loaded too: its detach routine must not run.
  if (LoadLibraryA(MARKER_LIBRARY_FILE) == nullptr) {
    return 96;
  }
  if (what == "exit") {
    return 0;  // an ordinary end, which runs it
  }
  const auto overrun = Find<int (*)(int)>(library, "OverrunOwnArray");
  if (overrun == nullptr) {
    return 92;
  }
  overrun(64);
  return 93;  // the overrun went unnoticed
}

// Runs this program with the arguments and gives its exit code.
DWORD RunSelf(const std::string& arguments) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string line = std::string("\"") + self + "\" " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return 0xFFFFFFFFu;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

std::string GuardOfAChild(const char* file) {
  const DWORD code = RunSelf(std::string("guard ") + file);
  Expect(code == 0, "a child tells its guard (exit code " + std::to_string(code) + ")");
  char text[32] = {};
  if (FILE* in = std::fopen(file, "r")) {
    if (std::fgets(text, sizeof text, in) == nullptr) {
      text[0] = '\0';
    }
    std::fclose(in);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    return RunChild(argv[1], argc > 2 ? argv[2] : "");
  }
  const std::string first = GuardOfAChild("guard-1.txt");
  const std::string second = GuardOfAChild("guard-2.txt");
  Expect(!first.empty() && first != "0", "the first process has a guard: " + first);
  Expect(first != "bb40e64e", "the guard was chosen at process attach: " + first);
  Expect(first != second, "two processes get different guards: " + first + " and " + second);
  DeleteFileA("detached.txt");
  Expect(RunSelf("exit") == 0 && GetFileAttributesA("detached.txt") != INVALID_FILE_ATTRIBUTES,
         "an ordinary end runs the host's detach routine, which leaves its mark");
  DeleteFileA("detached.txt");
  const DWORD overrun = RunSelf("overrun");
  char code[16];
  std::snprintf(code, sizeof code, "%08lX", static_cast<unsigned long>(overrun));
  Expect(overrun == STATUS_STACK_BUFFER_OVERRUN,
         std::string("an overrun ends the process with C0000409, not ") + code);
  Expect(GetFileAttributesA("detached.txt") == INVALID_FILE_ATTRIBUTES,
         "an overrun runs no detach routine of the host's");
  const DWORD waited = RunSelf("wait");
  Expect(waited == 0,
         "a thread's start changes no guard (exit code " + std::to_string(waited) + ")");
  if (failures == 0) {
    std::printf("the stack protector: every check as expected\n");
  }
  return failures == 0 ? 0 : 1;
}
