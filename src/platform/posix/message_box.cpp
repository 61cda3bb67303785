// MessageBoxA stood in for on the controlling terminal.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "diagnostics/coverage.h"
#include "platform/message_box.h"
#include "platform/posix/robust_calls.h"
#include "platform/posix/text_encoding.h"
#include "platform/system.h"

namespace vesk::platform {

namespace {

// Text goes out in pieces through a fixed buffer: no allocation, however
// long the text.
struct TerminalOutput {
  int terminal;
  int used;
  char buffer[256];
};

void FlushOutput(TerminalOutput& output) {
  const char* cursor = output.buffer;
  const char* end = output.buffer + output.used;
  while (cursor < end) {
    const ssize_t written =
        posix::RobustWrite(output.terminal, cursor, static_cast<size_t>(end - cursor));
    VESK_BOUNDARY(written == 0);
    if (written <= 0) {
      break;
    }
    cursor += written;
  }
  output.used = 0;
}

void PutByte(TerminalOutput& output, char byte) {
  VESK_BOUNDARY(output.used == static_cast<int>(sizeof output.buffer) - 1);
  if (output.used == static_cast<int>(sizeof output.buffer)) {
    FlushOutput(output);
  }
  output.buffer[output.used++] = byte;
}

void PutRawText(TerminalOutput& output, const char* text) {
  for (; *text != '\0'; ++text) {
    PutByte(output, *text);
  }
}

// Windows-1252 text; CR LF and a lone CR both end a line.
void PutWindows1252Text(TerminalOutput& output, const char* text) {
  for (const char* cursor = text; *cursor != '\0'; ++cursor) {
    if (*cursor == '\r') {
      if (cursor[1] != '\n') {
        PutByte(output, '\n');
      }
      continue;
    }
    char encoded[3];
    const int length = posix::Windows1252ToUtf8(static_cast<std::uint8_t>(*cursor), encoded);
    for (int k = 0; k < length; ++k) {
      PutByte(output, encoded[k]);
    }
  }
}

// Enter answers OK; Esc or c answers Cancel where there is a Cancel button
// and OK where OK is the only one, as Esc does in a Windows box.
std::int32_t WaitForAnswer(int terminal, bool has_cancel) {
  for (;;) {
    char key = 0;
    const ssize_t got = posix::RobustRead(terminal, &key, 1);
    VESK_BOUNDARY(got == 0);
    if (got <= 0) {
      return 0;
    }
    if (key == '\r' || key == '\n') {
      return kIdOk;
    }
    if (key == 0x1B || key == 'c' || key == 'C') {
      return has_cancel ? kIdCancel : kIdOk;
    }
  }
}

std::int32_t ShowOnTerminal(int terminal, const char* text, const char* caption,
                            std::uint32_t style) {
  struct termios saved = {};
  if (tcgetattr(terminal, &saved) != 0) {
    return 0;
  }
  const bool has_cancel = (style & 0xFu) == kMbOkCancel;
  TerminalOutput output = {};
  output.terminal = terminal;
  PutRawText(output, "\n[ ");
  // Windows shows "Error" for a null caption.
  PutWindows1252Text(output, caption != nullptr ? caption : "Error");
  PutRawText(output, " ]\n");
  PutWindows1252Text(output, text != nullptr ? text : "");
  PutRawText(output,
             has_cancel ? "\n\n  < OK: Enter >  < Cancel: Esc or c >\n" : "\n\n  < OK: Enter >\n");
  FlushOutput(output);
  struct termios answering = saved;
  answering.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  answering.c_cc[VMIN] = 1;
  answering.c_cc[VTIME] = 0;
  // The host's modes come back however the box ends, also when the switch
  // to single keys was refused half way.
  const std::int32_t answer = posix::RobustTcsetattr(terminal, TCSAFLUSH, &answering) == 0
                                  ? WaitForAnswer(terminal, has_cancel)
                                  : 0;
  const std::uint32_t reason = CurrentErrorCode();
  posix::RobustTcsetattr(terminal, TCSAFLUSH, &saved);
  RestoreErrorCode(reason);
  return answer;
}

}  // namespace

std::int32_t ShowBoxOfTheSystem(const char* text, const char* caption, std::uint32_t style) {
  const std::uint32_t hosts_code = CurrentErrorCode();
  const int terminal = posix::RobustOpen("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY, 0);
  if (terminal < 0) {
    return 0;
  }
  const std::int32_t answer = ShowOnTerminal(terminal, text, caption, style);
  const std::uint32_t reason = CurrentErrorCode();
  close(terminal);
  // An answered box leaves the host's code, one that got no answer why.
  RestoreErrorCode(answer != 0 ? hosts_code : reason);
  return answer;
}

}  // namespace vesk::platform
