// MessageBoxA. USER32.dll is loaded the first time a box is to be shown,
// not with the DLL: most hosts never show one, and loading USER32 costs a
// console host far more time and memory than the DLL itself. It is a
// KnownDLL, so it always comes from the system's own directory.
#include <windows.h>

#include "diagnostics/coverage.h"
#include "platform/message_box.h"
#include "platform/system.h"

namespace vesk::platform {

namespace {

using MessageBoxFunction = int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT);

// Found once and kept: the DLL stays loaded for the rest of the process.
MessageBoxFunction message_box = nullptr;

// USER32 may not load in a process that Windows keeps from win32k (the
// Win32k lockdown of sandboxes), which Wine has no way to set up.
MessageBoxFunction FindMessageBox() {
  if (message_box == nullptr) {
    const HMODULE user32 = LoadLibraryA("USER32.dll");
    if (user32 != nullptr) {  // GCOVR_EXCL_BR_LINE: the Win32k lockdown of sandboxes
      // Through the generic function type, which any function pointer may
      // be cast from and to.
      const auto found = reinterpret_cast<void (*)()>(GetProcAddress(user32, "MessageBoxA"));
      message_box = reinterpret_cast<MessageBoxFunction>(found);
    }
  }
  return message_box;
}

}  // namespace

std::int32_t ShowBoxOfTheSystem(const char* text, const char* caption, std::uint32_t style) {
  // A box the user answered leaves the host's error code, as every call
  // that succeeds does; loading USER32 and the box itself set codes of
  // their own. No USER32 is no box, as when the system cannot show one,
  // and its reason stays.
  const std::uint32_t hosts_code = CurrentErrorCode();
  const MessageBoxFunction show = FindMessageBox();
  if (show == nullptr) {
    return 0;
  }
  // Only a button is an answer: a box that could not be shown gives 0, or
  // under Wine -1.
  const int answer = show(nullptr, text, caption, style);
  VESK_BOUNDARY(answer == 0);
  VESK_BOUNDARY(answer == 1);
  if (answer > 0) {
    RestoreErrorCode(hosts_code);
  }
  return answer;
}

}  // namespace vesk::platform
