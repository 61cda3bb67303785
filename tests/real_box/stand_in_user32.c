/* A user32.dll of the test's own, which Wine loads in place of its own for
 * the real-box test: it records what MessageBoxA was given and answers OK.
 * Any other way of showing a box counts as a wrong entry, so a library
 * that widened its ANSI text or took another entry is caught. Like a
 * system's box, it leaves an error code of its own. */
#include "stand_in_user32.h"

#define EXPORTED __declspec(dllexport)

/* KERNEL32's, declared here: windows.h would declare this file's own
 * entries with the system's types. */
__declspec(dllimport) void __stdcall SetLastError(unsigned long code);
#define ERROR_INVALID_WINDOW_HANDLE 1400

static struct StandInRecord record;
static int answer = 1; /* IDOK */

static void Keep(char* into, unsigned size, const char* text, unsigned* length) {
  unsigned k = 0;
  if (text != 0) {
    while (text[k] != '\0' && k + 1 < size) {
      into[k] = text[k];
      ++k;
    }
  }
  into[k] = '\0';
  *length = k;
}

/* The stand-in of a USER32 without the entry (STAND_IN_WITHOUT_BOX) has
 * every other entry, so that only the lookup of MessageBoxA fails. */
#if !defined(STAND_IN_WITHOUT_BOX)
EXPORTED int __stdcall MessageBoxA(void* owner, const char* text, const char* caption,
                                   unsigned style) {
  ++record.ansi_calls;
  record.owner_is_null = owner == 0;
  record.caption_is_null = caption == 0;
  Keep(record.text, sizeof record.text, text, &record.text_length);
  Keep(record.caption, sizeof record.caption, caption, &record.caption_length);
  record.style = style;
  /* As the system's box may: a code of its own left behind. */
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return answer;
}
#endif

static int WrongEntry(void) {
  ++record.other_calls;
  return 0;
}

EXPORTED int __stdcall MessageBoxW(void* owner, const void* text, const void* caption,
                                   unsigned style) {
  (void)owner, (void)text, (void)caption, (void)style;
  return WrongEntry();
}

EXPORTED int __stdcall MessageBoxExA(void* owner, const char* text, const char* caption,
                                     unsigned style, unsigned short language) {
  (void)owner, (void)text, (void)caption, (void)style, (void)language;
  return WrongEntry();
}

EXPORTED int __stdcall MessageBoxExW(void* owner, const void* text, const void* caption,
                                     unsigned style, unsigned short language) {
  (void)owner, (void)text, (void)caption, (void)style, (void)language;
  return WrongEntry();
}

EXPORTED int __stdcall MessageBoxIndirectA(const void* parameters) {
  (void)parameters;
  return WrongEntry();
}

EXPORTED int __stdcall MessageBoxIndirectW(const void* parameters) {
  (void)parameters;
  return WrongEntry();
}

/* What MessageBoxA answers from now on: -1 is Wine's answer where it cannot
 * show a box. */
EXPORTED void __stdcall StandInAnswerWith(int new_answer) {
  answer = new_answer;
}

EXPORTED const struct StandInRecord* __stdcall StandInRecord(void) {
  return &record;
}
