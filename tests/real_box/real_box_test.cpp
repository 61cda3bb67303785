// The box as a Windows host meets it: Dll_Info of the shipped DLL and a
// diagnostic display, each without the test seam, through USER32.dll's
// MessageBoxA. Wine loads the test's stand-in user32.dll in place of its own
// (a DLL override), which records what it was given.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "diagnostics/displays.h"
#include "stand_in_user32.h"
#include "support/expected_texts.h"

namespace {

int failures = 0;

void Expect(bool holds, const char* what) {
  if (!holds) {
    std::printf("FAILED: %s\n", what);
    ++failures;
  }
}

const StandInRecord* FindRecord() {
  using RecordFunction = const StandInRecord*(WINAPI*)();
  const HMODULE user32 = GetModuleHandleA("user32.dll");
  const auto found = reinterpret_cast<void (*)()>(
      user32 != nullptr ? GetProcAddress(user32, "StandInRecord") : nullptr);
  return found != nullptr ? reinterpret_cast<RecordFunction>(found)() : nullptr;
}

void ExpectBox(const StandInRecord& record, int calls, const std::string& text,
               const std::string& caption, unsigned style) {
  Expect(record.ansi_calls == calls, "MessageBoxA was called once more");
  Expect(record.other_calls == 0, "no other entry of USER32.dll was called");
  Expect(record.owner_is_null != 0, "the box has no owner window");
  Expect(record.caption_is_null == 0, "the caption is given");
  Expect(std::string(record.text, record.text_length) == text, "the text, byte for byte");
  Expect(std::string(record.caption, record.caption_length) == caption,
         "the caption, byte for byte");
  Expect(record.style == style, "the style");
}

}  // namespace

// A USER32 without MessageBoxA: no box, as where none can be shown, and the
// reason the lookup left.
int CheckWithoutMessageBox(std::int32_t(WINAPI* info)()) {
  SetLastError(0x20005EED);
  Expect(info() == 0, "Dll_Info answers 0 without MessageBoxA");
  Expect(GetLastError() == ERROR_PROC_NOT_FOUND, "Dll_Info leaves the lookup's reason");
  Expect(FindRecord() != nullptr, "the stand-in user32.dll was loaded");
  if (failures == 0) {
    std::printf("the real box: every call as expected\n");
  }
  return failures == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
  const HMODULE library = LoadLibraryA(VESK_LIBRARY_FILE);
  if (library == nullptr) {
    std::printf("FAILED: %s does not load\n", VESK_LIBRARY_FILE);
    return 1;
  }
  using InfoFunction = std::int32_t(WINAPI*)();
  const auto info = reinterpret_cast<InfoFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(library, "Dll_Info")));
  if (argc > 1 && std::string(argv[1]) == "--without-message-box") {
    return CheckWithoutMessageBox(info);
  }
  // A box that was answered leaves the host's error code, whatever loading
  // USER32.dll and the box itself left.
  constexpr DWORD kHostsCode = 0x20005EED;
  SetLastError(kHostsCode);
  Expect(info() == 1, "Dll_Info passes on the answer OK");
  Expect(GetLastError() == kHostsCode, "Dll_Info leaves the host's error code");
  const StandInRecord* record = FindRecord();
  if (record == nullptr) {
    std::printf("FAILED: the stand-in user32.dll was not loaded\n");
    return 1;
  }
  ExpectBox(*record, 1, vesk_test::kExpectedInformationText, "DLL Information", MB_OK);

  // Only a button is an answer: where no box could be shown (0, or -1 as
  // Wine answers), the code USER32 left is the reason, and stays.
  using AnswerFunction = void(WINAPI*)(int);
  const auto answer_with = reinterpret_cast<AnswerFunction>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleA("user32.dll"), "StandInAnswerWith")));
  for (const int no_box : {-1, 0}) {
    answer_with(no_box);
    SetLastError(kHostsCode);
    Expect(info() == no_box, "Dll_Info passes on an answer of no box");
    Expect(GetLastError() == 1400, "Dll_Info leaves USER32's code when no box was shown");
  }
  answer_with(IDOK);

  const char text[] =
      "Gr\xFC\xDF"
      "e\r\nzweite Zeile";
  SetLastError(kHostsCode);
  vesk::ShowString(text, nullptr);
  Expect(GetLastError() == kHostsCode, "a display leaves the error code as it was");
  ExpectBox(*record, 4, text, "Stringanzeige ", MB_OKCANCEL);

  if (failures == 0) {
    std::printf("the real box: every call as expected\n");
  }
  return failures == 0 ? 0 : 1;
}
