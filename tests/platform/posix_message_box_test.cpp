// The message box on the controlling terminal, answered through a pseudo
// terminal as a person would answer it.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include <cerrno>

#include "diagnostics/displays.h"
#include "platform/system.h"
#include "support/system_faults.h"
#include "vesk.h"

namespace {

namespace platform = vesk::platform;

struct TerminalSession {
  std::string shown;
  int exit_code;
};

// A box that left the terminal with echo or line input off would leave the
// host's user typing blind.
constexpr int kTerminalModesChanged = 100;

bool SameModes(const termios& before, const termios& after) {
  return before.c_iflag == after.c_iflag && before.c_oflag == after.c_oflag &&
         before.c_lflag == after.c_lflag && before.c_cc[VMIN] == after.c_cc[VMIN] &&
         before.c_cc[VTIME] == after.c_cc[VTIME];
}

// Runs show() in a child whose controlling terminal is a new pseudo
// terminal, sends keys once the buttons are on screen (blind, once a second,
// while the box has shown nothing), and collects what the box showed and
// the child's exit code: the box's answer, or kTerminalModesChanged when
// the terminal's modes afterwards are not the ones from before.
template <typename Show>
TerminalSession AnswerOnTerminal(Show show, const std::string& keys) {
  int controller = -1;
  const pid_t child = forkpty(&controller, nullptr, nullptr, nullptr);
  if (child == 0) {
    termios before = {};
    termios after = {};
    tcgetattr(STDIN_FILENO, &before);
    const int answer = show();
    tcgetattr(STDIN_FILENO, &after);
    _exit(SameModes(before, after) ? answer : kTerminalModesChanged);
  }
  TerminalSession session{"", -1};
  bool answered = false;
  int silent_seconds = 0;
  for (;;) {
    pollfd waiting = {controller, POLLIN, 0};
    if (poll(&waiting, 1, 1000) <= 0) {
      // A box that has shown nothing at all (a terminal that takes no
      // byte) is answered blind, once a second.
      if (++silent_seconds == 10) {
        break;
      }
      if (session.shown.empty()) {
        EXPECT_EQ(write(controller, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
      }
      continue;
    }
    silent_seconds = 0;
    char chunk[512];
    const ssize_t got = read(controller, chunk, sizeof chunk);
    if (got <= 0) {
      break;
    }
    session.shown.append(chunk, static_cast<std::size_t>(got));
    if (!answered && session.shown.find("< OK: Enter >") != std::string::npos) {
      // Give the box a moment to switch the terminal to single keys.
      usleep(100000);
      EXPECT_EQ(write(controller, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
      answered = true;
    }
  }
  // A box still waiting for its answer after ten seconds of silence gets a
  // hang-up, which ends it: a box that takes no key fails, never hangs.
  close(controller);
  int status = 0;
  waitpid(child, &status, 0);
  session.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return session;
}

TEST(PosixMessageBoxTest, TheInformationBoxReadsRightAndEnterAnswersOk) {
  const TerminalSession session = AnswerOnTerminal([] { return Dll_Info(); }, "\r");
  EXPECT_EQ(session.exit_code, 1);
  EXPECT_NE(session.shown.find("DLL Information"), std::string::npos);
  EXPECT_NE(session.shown.find("F\xC3\xBCr Sch\xC3\xA4"
                               "den"),
            std::string::npos)
      << session.shown;
  EXPECT_NE(session.shown.find("\xC3\xBC"
                               "bernommen"),
            std::string::npos);
  EXPECT_EQ(session.shown.find("Cancel"), std::string::npos);
}

struct AnswerCase {
  const char* keys;
  std::uint32_t style;
  int answer;
  // A terminal that passes Enter on as CR (stty -icrnl), not as LF.
  bool carriage_return_kept = false;
};

class PosixMessageBoxAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(PosixMessageBoxAnswerTest, KeysGiveTheButtonsResult) {
  const AnswerCase c = GetParam();
  const TerminalSession session = AnswerOnTerminal(
      [&] {
        termios modes = {};
        tcgetattr(STDIN_FILENO, &modes);
        const termios hosts = modes;
        if (c.carriage_return_kept) {
          modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
          tcsetattr(STDIN_FILENO, TCSANOW, &modes);
        }
        const int answer = platform::ShowSystemMessageBox("text\x1B[2J", "caption", c.style);
        tcsetattr(STDIN_FILENO, TCSANOW, &hosts);
        return answer;
      },
      c.keys);
  EXPECT_EQ(session.exit_code, c.answer);
  // Control bytes of the text are shown harmlessly, never sent as such.
  EXPECT_EQ(session.shown.find("\x1B[2J"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Keys, PosixMessageBoxAnswerTest,
                         ::testing::Values(AnswerCase{"\r", platform::kMbOkCancel, 1},
                                           AnswerCase{"\r", platform::kMbOkCancel, 1, true},
                                           AnswerCase{"\n", platform::kMbOkCancel, 1},
                                           AnswerCase{"\x1B", platform::kMbOkCancel, 2},
                                           AnswerCase{"c", platform::kMbOkCancel, 2},
                                           AnswerCase{"C", platform::kMbOkCancel, 2},
                                           AnswerCase{"xyz\r", platform::kMbOkCancel, 1},
                                           AnswerCase{"\x1B", platform::kMbOk, 1}));

void IgnoreTick(int) {}

// A host whose timer ticks all the while (a handler without SA_RESTART, so
// every call that waits sees EINTR) still gets the answer given, and its
// terminal back as it was.
TEST(PosixMessageBoxTest, SignalsWhileTheBoxIsUpChangeNeitherTheAnswerNorTheModes) {
  const TerminalSession session = AnswerOnTerminal(
      [] {
        struct sigaction action = {};
        action.sa_handler = &IgnoreTick;
        sigaction(SIGALRM, &action, nullptr);
        const itimerval every_millisecond = {{0, 1000}, {0, 1000}};
        setitimer(ITIMER_REAL, &every_millisecond, nullptr);
        const int answer = platform::ShowSystemMessageBox("text", "caption", platform::kMbOkCancel);
        const itimerval stopped = {};
        setitimer(ITIMER_REAL, &stopped, nullptr);
        return answer;
      },
      "\r");
  EXPECT_EQ(session.exit_code, 1);
}

// A mode change a signal interrupts (tcsetattr waits for the output to
// drain) is made again: the switch to single keys, and the switch back to
// the host's modes. The first of the two, or the second, fails with EINTR
// once.
class InterruptedModeChangeTest : public ::testing::TestWithParam<int> {};

TEST_P(InterruptedModeChangeTest, IsMadeAgain) {
  const int changes_before = GetParam();
  const TerminalSession session = AnswerOnTerminal(
      [&] {
        vesk_test::SystemFaults interrupted({.call = vesk_test::SystemCall::kTcsetattr,
                                             .key = TCSAFLUSH,
                                             .passing = changes_before,
                                             .error = EINTR});
        const int answer = platform::ShowSystemMessageBox("text", "caption", platform::kMbOk);
        return vesk_test::FaultsMet(vesk_test::SystemCall::kTcsetattr) == 1 ? answer : 99;
      },
      "\r");
  EXPECT_EQ(session.exit_code, 1);
}

INSTANTIATE_TEST_SUITE_P(EitherChange, InterruptedModeChangeTest, ::testing::Values(0, 1),
                         [](const auto& test) {
                           return std::string(test.param == 0 ? "ToSingleKeys" : "BackToTheHosts");
                         });

// The box writes through a fixed buffer of 256 bytes: texts shorter than
// it, as long, one longer and several times longer all come out whole.
class PosixMessageBoxLengthTest : public ::testing::TestWithParam<int> {};

TEST_P(PosixMessageBoxLengthTest, ShowsTheWholeTextWhateverItsLength) {
  std::string text;
  for (int k = 0; static_cast<int>(text.size()) < GetParam() - 3; ++k) {
    text += static_cast<char>('a' + k % 26);
  }
  text += "END";
  const TerminalSession session = AnswerOnTerminal(
      [&] { return platform::ShowSystemMessageBox(text.c_str(), "caption", platform::kMbOk); },
      "\r");
  EXPECT_EQ(session.exit_code, 1);
  EXPECT_NE(session.shown.find(text), std::string::npos) << session.shown;
}

INSTANTIATE_TEST_SUITE_P(Lengths, PosixMessageBoxLengthTest,
                         ::testing::Values(255, 256, 257, 511, 512, 513, 777));

// Windows' text rules: CR LF and a lone CR each end a line; a null caption
// shows as "Error", a null text as nothing.
struct ShownCase {
  const char* name;
  const char* text;
  const char* caption;
  const char* shown;
};

class PosixMessageBoxTextTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(PosixMessageBoxTextTest, ShowsTheTextAsWindowsDoes) {
  const ShownCase& c = GetParam();
  const TerminalSession session = AnswerOnTerminal(
      [&] { return platform::ShowSystemMessageBox(c.text, c.caption, platform::kMbOk); }, "\r");
  EXPECT_EQ(session.exit_code, 1);
  // The terminal itself shows each line's end as CR LF.
  EXPECT_NE(session.shown.find(c.shown), std::string::npos) << session.shown;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PosixMessageBoxTextTest,
    ::testing::Values(ShownCase{"CrLfAndALoneCr", "one\r\ntwo\rthree", "caption",
                                "one\r\ntwo\r\nthree\r\n"},
                      ShownCase{"NoCaption", "text", nullptr, "[ Error ]\r\ntext\r\n"},
                      ShownCase{"NoText", nullptr, "caption", "[ caption ]\r\n\r\n\r\n  < OK"}),
    [](const auto& test) { return std::string(test.param.name); });

// Where the terminal fails the box: its modes cannot be read or changed,
// or it gives no answer, or takes part of the text. No box is an answer of
// 0, the terminal's modes come back as they were, and the box never waits
// for a terminal that cannot answer.
struct TerminalFailureCase {
  const char* name;
  vesk_test::SystemFault fault;
  int answer;
};

class PosixMessageBoxFailureTest : public ::testing::TestWithParam<TerminalFailureCase> {};

TEST_P(PosixMessageBoxFailureTest, AnswersAsFarAsTheTerminalLets) {
  const TerminalFailureCase& c = GetParam();
  // Longer than the box's buffer: a write the terminal cuts off takes the
  // first piece alone, and the buttons still come.
  const std::string text(300, 't');
  const TerminalSession session = AnswerOnTerminal(
      [&] {
        vesk_test::SystemFaults faults(c.fault);
        return platform::ShowSystemMessageBox(text.c_str(), "caption", platform::kMbOk);
      },
      "\r");
  EXPECT_EQ(session.exit_code, c.answer);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, PosixMessageBoxFailureTest,
    ::testing::Values(
        TerminalFailureCase{
            "ModesCannotBeRead", {.call = vesk_test::SystemCall::kTcgetattr, .error = EIO}, 0},
        TerminalFailureCase{
            "SingleKeysRefused", {.call = vesk_test::SystemCall::kTcsetattr, .error = EIO}, 0},
        TerminalFailureCase{"NoAnswer", {.call = vesk_test::SystemCall::kRead, .error = EIO}, 0},
        TerminalFailureCase{"NothingToRead", {.call = vesk_test::SystemCall::kRead, .most = 0}, 0},
        // A terminal that takes nothing of a piece (a write of 0): the box
        // goes on with the next one rather than wait on it, and one that
        // takes nothing at all still gets its answer.
        TerminalFailureCase{
            "APieceTakenByNothing", {.call = vesk_test::SystemCall::kWrite, .most = 0}, 1},
        TerminalFailureCase{"EveryPieceTakenByNothing",
                            {.call = vesk_test::SystemCall::kWrite, .most = 0, .times = 1 << 30},
                            1}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PosixMessageBoxTest, WithoutATerminalNoBoxIsShownAndTheResultIsZero) {
  const pid_t child = fork();
  if (child == 0) {
    setsid();  // a new session has no controlling terminal
    _exit(platform::ShowSystemMessageBox("text", "caption", platform::kMbOk));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A display that finds no terminal to show its box on leaves errno as the
// code around it had it; Dll_Info, whose box was not shown, leaves the
// reason the terminal could not be opened (ENXIO: the process has none).
TEST(PosixMessageBoxTest, WithoutATerminalADisplayLeavesErrnoAsItWas) {
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    errno = 9999;
    vesk::ShowString("text", nullptr);
    if (errno != 9999) {
      _exit(1);
    }
    errno = 9999;
    _exit(Dll_Info() == 0 && errno == ENXIO ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
