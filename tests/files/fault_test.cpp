// Faults from outside: full disks, size limits, files that go away while
// open, handles used after their close, counts far larger than the file.
// Each has a defined result, and nothing is lost.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "files/file_table.h"
#include "support/guarded_memory.h"
#include "support/library_test.h"
#include "vesk.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

#include "diagnostics/memory_dumps.h"
#include "platform/posix/handle_table.h"
#include "support/child_process.h"
#include "support/system_faults.h"
#endif

namespace {

using vesk_test::LibraryTest;
using vesk_test::ReadFileBytes;
using vesk_test::TrackedPosition;

// /dev/full takes no byte: Linux and Wine both answer "disk full".
TEST_F(LibraryTest, AWriteToAFullDiskReportsZeroAndKeepsThePosition) {
  const VeskHandle handle = VeskOpenRW("/dev/full");
  if (handle == VESK_INVALID_HANDLE) {
    GTEST_SKIP() << "this system has no /dev/full";
  }
  EXPECT_EQ(VeskWrite(handle, "data", 0, 4), 0u);
  EXPECT_EQ(TrackedPosition(handle), 0);
  EXPECT_EQ(VeskGetPos(handle), 1);
  EXPECT_EQ(Text(), "0");
  EXPECT_NE(VeskClose(handle), 0);
}

#if !defined(_WIN32)
// Past RLIMIT_FSIZE the system raises SIGXFSZ, whose default ends the
// process; Windows refuses such a call instead. The host lives, with the
// default disposition in force, and is told what landed. In a child, so
// that a fault ends the child and not the suite.
TEST_F(LibraryTest, ASizeLimitStopsWritesAndEndsOfFileWithoutEndingTheHost) {
  const VeskHandle handle = VeskOpenW(PathOf("limited").c_str());
  // A file already longer than the limit, which may keep its length.
  vesk_test::WriteFileBytes(PathOf("long"), std::string(2000, 'l'));
  const VeskHandle long_file = VeskOpenRW(PathOf("long").c_str());
  const std::string bytes(1500, 'w');
  constexpr int kHostsErrno = 9999;
  const vesk_test::ChildEnd end = vesk_test::RunInChild([&] {
    signal(SIGXFSZ, SIG_DFL);
    struct rlimit limit = {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &limit);
    const struct {
      const char* seek;  // nullptr: no seek first
      std::uint32_t count;
      std::uint32_t written;
      std::int64_t after;
    } writes[] = {
        {nullptr, 1000, 1000, 1000},  // up to the limit exactly
        {nullptr, 10, 0, 1000},       // at it
        {"0600", 1500, 400, 1000},    // across it
        {"2000", 1, 0, 2000},         // beyond it
    };
    int step = 10;
    for (const auto& write : writes) {
      if (write.seek != nullptr) {
        SetText(write.seek);
        VeskSeek(handle);
      }
      errno = kHostsErrno;
      if (VeskWrite(handle, bytes.data(), 0, write.count) != write.written ||
          TrackedPosition(handle) != write.after) {
        return step;
      }
      // A write the limit stopped says so, not that the disk is full.
      if (errno != (write.written == write.count ? kHostsErrno : EFBIG)) {
        return step + 30;
      }
      ++step;
    }
    errno = kHostsErrno;
    if (VeskSetEOF(handle) != 0) {  // would lengthen the file past the limit
      return 20;
    }
    if (errno != EFBIG) {
      return 50;
    }
    SetText("0500");
    VeskSeek(handle);
    if (VeskSetEOF(handle) == 0) {  // shortening is allowed
      return 21;
    }
    SetText("2000");
    VeskSeek(long_file);
    if (VeskSetEOF(long_file) == 0) {  // and keeping a length past the limit
      return 23;
    }
    SetText("1000");
    VeskSeek(handle);
    return VeskSetEOF(handle) != 0 ? 0 : 22;  // lengthening up to the limit itself too
  });
  EXPECT_TRUE(end.exited && end.code == 0) << vesk_test::Describe(end);
  VeskClose(handle);
  VeskClose(long_file);
  EXPECT_EQ(ReadFileBytes(PathOf("limited")), std::string(500, 'w') + std::string(500, '\0'));
  EXPECT_EQ(ReadFileBytes(PathOf("long")), std::string(2000, 'l'));
}

// A disk that fills up part of the way through a write: what landed is the
// answer, the tracked position says where the file ends, and the next write
// finds the disk full. The disk is a file system of 64 KiB, mounted in a
// mount namespace of a child of its own (also a user namespace's, where the
// process may make one); where neither may be made, the test says so.
TEST_F(LibraryTest, AWriteTheDiskCutsShortReportsTheBytesThatLanded) {
  const std::string mount_point = PathOf("small-disk");
  ASSERT_EQ(mkdir(mount_point.c_str(), 0700), 0);
  const std::string path = mount_point + "/f";
  const std::string bytes(1 << 20, 'w');
  constexpr int kCannotMount = 77;
  const vesk_test::ChildEnd end = vesk_test::RunInChild([&] {
    if (unshare(CLONE_NEWNS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
      return kCannotMount;
    }
    mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    if (mount("vesk-small-disk", mount_point.c_str(), "tmpfs", 0, "size=64k") != 0) {
      return kCannotMount;
    }
    const VeskHandle handle = VeskOpenW(path.c_str());
    if (handle == VESK_INVALID_HANDLE) {
      return 10;
    }
    const std::uint32_t written =
        VeskWrite(handle, bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
    struct stat status = {};
    stat(path.c_str(), &status);
    if (written == 0 || written >= bytes.size()) {
      return 11;
    }
    if (static_cast<std::uint64_t>(status.st_size) != written ||
        TrackedPosition(handle) != static_cast<std::int64_t>(written)) {
      return 12;
    }
    if (VeskWrite(handle, bytes.data(), 0, 4096) != 0 || errno != ENOSPC) {
      return 13;
    }
    return TrackedPosition(handle) == static_cast<std::int64_t>(written) ? 0 : 14;
  });
  if (end.exited && end.code == kCannotMount) {
    GTEST_SKIP() << "this process may not mount a file system, not even in namespaces of its own";
  }
  EXPECT_TRUE(end.exited && end.code == 0) << vesk_test::Describe(end);
}

// A host that closed its standard input, output and error and then opens
// files would get them on descriptors 0, 1 and 2, and its next print would
// land in one. The library keeps none there: the prints go nowhere, and
// every file holds only what was written to it. Also the text dump, which
// stays open between calls. In a child, whose streams may be closed.
TEST_F(LibraryTest, NoFileIsKeptOnTheStandardStreams) {
  vesk_test::WriteFileBytes(PathOf("r"), "r");
  const vesk_test::ChildEnd end = vesk_test::RunInChild([&] {
    if (chdir(PathOf("").c_str()) != 0) {
      return 10;
    }
    close(STDIN_FILENO);
    close(STDOUT_FILENO);
    close(STDERR_FILENO);
    const VeskHandle handles[] = {VeskOpenW("w"), VeskOpenRW("rw"), VeskOpenR("r")};
    vesk::DumpMemory(nullptr, nullptr, 0, vesk::DumpOpen);
    std::printf("stray output\n");
    std::fflush(stdout);
    std::fprintf(stderr, "stray error\n");
    if (write(STDOUT_FILENO, "stray", 5) > 0 || write(STDERR_FILENO, "stray", 5) > 0) {
      return 11;
    }
    for (const VeskHandle handle : handles) {
      if (handle == VESK_INVALID_HANDLE || handle == 0) {
        return 12;
      }
    }
    if (VeskWrite(handles[0], "w", 0, 1) != 1 || VeskWrite(handles[1], "rw", 0, 2) != 2) {
      return 13;
    }
    vesk::DumpMemory(nullptr, nullptr, 0, vesk::DumpClose);
    for (const VeskHandle handle : handles) {
      VeskClose(handle);
    }
    return 0;
  });
  EXPECT_TRUE(end.exited && end.code == 0) << vesk_test::Describe(end);
  EXPECT_EQ(ReadFileBytes(PathOf("w")), "w");
  EXPECT_EQ(ReadFileBytes(PathOf("rw")), "rw");
  EXPECT_EQ(ReadFileBytes(PathOf("r")), "r");
  EXPECT_EQ(ReadFileBytes(PathOf("SnapFile00.txt")), "");
}

// One standard stream closed at a time: the open gets the freed descriptor
// from the system, and the library moves the file off it, to 3 or above,
// close-on-exec (a program the host starts inherits no file of the
// library's); so does the text dump with standard output closed. The freed
// descriptor stays free. In a child, whose streams may be closed.
class OneStreamClosedTest : public LibraryTest, public ::testing::WithParamInterface<int> {};

TEST_P(OneStreamClosedTest, TheFileGoesAboveTheStandardStreams) {
  const int closed_stream = GetParam();
  const vesk_test::ChildEnd end = vesk_test::RunInChild([&] {
    if (chdir(PathOf("").c_str()) != 0) {
      return 10;
    }
    close(closed_stream);
    // Off the standard streams, close-on-exec, and the freed one still free.
    const auto kept_well = [&](int descriptor) {
      return descriptor > STDERR_FILENO && (fcntl(descriptor, F_GETFD) & FD_CLOEXEC) != 0 &&
             fcntl(closed_stream, F_GETFD) == -1;
    };
    const VeskHandle handle = VeskOpenW("f");
    const vesk::platform::posix::OpenHandle* open = vesk::platform::posix::FindOpenHandle(handle);
    if (open == nullptr || !kept_well(open->descriptor)) {
      return 11;
    }
    VeskClose(handle);
    vesk::DumpMemory(nullptr, nullptr, 0, vesk::DumpOpen);
    open = vesk::platform::posix::FindOpenHandle(vesk::DumpHandle);
    const bool dump_kept_well = open != nullptr && kept_well(open->descriptor);
    vesk::DumpMemory(nullptr, nullptr, 0, vesk::DumpClose);
    return dump_kept_well ? 0 : 12;
  });
  EXPECT_TRUE(end.exited && end.code == 0) << vesk_test::Describe(end);
}

INSTANTIATE_TEST_SUITE_P(EachStream, OneStreamClosedTest,
                         ::testing::Values(STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO),
                         [](const auto& test) {
                           return std::string(test.param == STDIN_FILENO    ? "StandardInput"
                                              : test.param == STDOUT_FILENO ? "StandardOutput"
                                                                            : "StandardError");
                         });

// Under umask 0222 a file an open creates has no write permission. Windows
// creates it with normal attributes: the open that makes it may write it.
// The read-only rule is for files that were there before.
TEST_F(LibraryTest, AFileTheOpenCreatesIsOpenedWhateverTheUmask) {
  const mode_t previous = umask(0222);
  const VeskHandle written = VeskOpenW(PathOf("new-w").c_str());
  const VeskHandle both = VeskOpenRW(PathOf("new-rw").c_str());
  umask(previous);
  ASSERT_NE(written, VESK_INVALID_HANDLE);
  ASSERT_NE(both, VESK_INVALID_HANDLE);
  EXPECT_EQ(VeskWrite(written, "w", 0, 1), 1u);
  EXPECT_EQ(VeskWrite(both, "rw", 0, 2), 2u);
  VeskClose(written);
  VeskClose(both);
  EXPECT_EQ(ReadFileBytes(PathOf("new-w")), "w");
  EXPECT_EQ(ReadFileBytes(PathOf("new-rw")), "rw");
  // Now they exist, read-only, and keep their bytes.
  EXPECT_EQ(VeskOpenW(PathOf("new-w").c_str()), VESK_INVALID_HANDLE);
  EXPECT_EQ(ReadFileBytes(PathOf("new-w")), "w");
}

// A symbolic link to nothing names a file that is not there: an open that
// creates it creates the link's target, as the system does, and that file
// is the open's own. So under umask 0222 it opens for writing too, and a
// refused open takes away the target it made and leaves the link. Targets
// absolute, relative to the link's folder, and a chain of two links.
struct DanglingLinkCase {
  const char* name;
  const char* link_to;         // relative to the scratch folder unless absolute
  const char* second_link_to;  // nullptr: one link
  const char* target;          // the file that comes to be
};

class DanglingLinkTest : public LibraryTest,
                         public ::testing::WithParamInterface<DanglingLinkCase> {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    ASSERT_EQ(mkdir(PathOf("sub").c_str(), 0700), 0);
    const DanglingLinkCase& c = GetParam();
    const std::string first = c.link_to[0] == '/' ? PathOf(c.link_to + 1) : c.link_to;
    ASSERT_EQ(symlink(first.c_str(), PathOf("sub/link").c_str()), 0);
    if (c.second_link_to != nullptr) {
      ASSERT_EQ(symlink(c.second_link_to, PathOf(std::string("sub/") + c.link_to).c_str()), 0);
    }
  }
  bool IsLink(const std::string& path) const {
    struct stat status = {};
    return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
  }
};

TEST_P(DanglingLinkTest, AnOpenCreatesTheTargetWhateverTheUmask) {
  const std::string link = PathOf("sub/link");
  const std::string target = PathOf(GetParam().target);
  const mode_t previous = umask(0222);
  const VeskHandle written = VeskOpenW(link.c_str());
  umask(previous);
  ASSERT_NE(written, VESK_INVALID_HANDLE);
  EXPECT_EQ(VeskWrite(written, "w", 0, 1), 1u);
  VeskClose(written);
  EXPECT_EQ(ReadFileBytes(target), "w");
  EXPECT_TRUE(IsLink(link));
}

TEST_P(DanglingLinkTest, ARefusedOpenLeavesNoTargetBehind) {
  const std::string link = PathOf("sub/link");
  for (const auto open : {&VeskOpenW, &VeskOpenRW}) {
    // The last step of an open, which the system refuses here.
    vesk_test::SystemFaults refused(
        {.call = vesk_test::SystemCall::kFcntl, .key = F_SETFL, .error = EIO});
    EXPECT_EQ(open(link.c_str()), VESK_INVALID_HANDLE);
    EXPECT_EQ(vesk_test::FaultsMet(vesk_test::SystemCall::kFcntl), 1);
    EXPECT_FALSE(vesk_test::FileExists(PathOf(GetParam().target)));
    EXPECT_TRUE(IsLink(link));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, DanglingLinkTest,
    ::testing::Values(DanglingLinkCase{"Absolute", "/sub/made", nullptr, "sub/made"},
                      DanglingLinkCase{"RelativeToTheLinksFolder", "made", nullptr, "sub/made"},
                      DanglingLinkCase{"UpAndAcross", "../made", nullptr, "made"},
                      DanglingLinkCase{"AChainOfTwo", "second", "../made", "made"}),
    [](const auto& test) { return std::string(test.param.name); });

// A link's target in folders that do not exist, named from the link's
// folder: length characters in all. The name fits the layer's buffer up to
// PATH_MAX - 1 characters and its NUL (the system then says the folders are
// missing); one more is refused before the system is asked.
std::string RelativeTargetOfLength(const std::string& link_folder, std::size_t length) {
  std::string target;
  while (link_folder.size() + target.size() + 2 + 200 < length) {
    target += "a/";
  }
  return target + std::string(length - link_folder.size() - target.size(), 'f');
}

TEST_F(LibraryTest, ALinkTargetAsLongAsANameMayBeIsFollowedAndOneLongerIsNot) {
  const std::string folder = PathOf("");
  const struct {
    const char* link;
    std::size_t length;
    int reason;
  } links[] = {{"longest", PATH_MAX - 1, ENOENT}, {"longer", PATH_MAX, ENAMETOOLONG}};
  for (const auto& link : links) {
    const std::string target = RelativeTargetOfLength(folder, link.length);
    ASSERT_EQ(symlink(target.c_str(), PathOf(link.link).c_str()), 0) << link.link;
    errno = 0;
    EXPECT_EQ(VeskOpenW(PathOf(link.link).c_str()), VESK_INVALID_HANDLE) << link.link;
    EXPECT_EQ(errno, link.reason) << link.link;
  }
}

// Links that lead nowhere a file can be made: a loop, a folder that is
// missing, a target whose name with the link's folder is longer than a
// name can be, and a link the system cannot read. The open is refused with
// the system's reason, and nothing is made.
TEST_F(LibraryTest, LinksThatCannotLeadToAFileAreRefused) {
  ASSERT_EQ(symlink("loop-b", PathOf("loop-a").c_str()), 0);
  ASSERT_EQ(symlink("loop-a", PathOf("loop-b").c_str()), 0);
  ASSERT_EQ(symlink("missing/f", PathOf("no-folder").c_str()), 0);
  // Nearly as long as a link may hold, folders that do not exist: with the
  // link's folder in front, past PATH_MAX.
  std::string too_long;
  while (too_long.size() < PATH_MAX - 16) {
    too_long += "a/";
  }
  too_long += "f";
  ASSERT_EQ(symlink(too_long.c_str(), PathOf("too-long").c_str()), 0);
  ASSERT_EQ(symlink("unread", PathOf("unreadable").c_str()), 0);
  const struct {
    const char* name;
    int reason;
    vesk_test::SystemFault fault;
  } links[] = {
      {"loop-a", ELOOP, {}},
      {"no-folder", ENOENT, {}},
      {"too-long", ENAMETOOLONG, {}},
      {"unreadable", EIO, {.call = vesk_test::SystemCall::kReadlink, .error = EIO}},
  };
  for (const auto& link : links) {
    for (const auto open : {&VeskOpenW, &VeskOpenRW}) {
      vesk_test::SystemFaults faults;
      if (link.fault.error != 0) {
        faults.Arm(link.fault);
      }
      errno = 0;
      EXPECT_EQ(open(PathOf(link.name).c_str()), VESK_INVALID_HANDLE) << link.name;
      EXPECT_EQ(errno, link.reason) << link.name;
    }
  }
  EXPECT_FALSE(vesk_test::FileExists(PathOf("missing")));
  EXPECT_FALSE(vesk_test::FileExists(PathOf("unread")));
}

// Windows keeps a read-only file even from an administrator; the POSIX
// layer does the same for a file without write permission.
TEST_F(LibraryTest, AReadOnlyFileRefusesWritingOpensAndKeepsItsBytes) {
  const std::string path = PathOf("read-only");
  vesk_test::WriteFileBytes(path, "keep");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_EQ(VeskOpenW(path.c_str()), VESK_INVALID_HANDLE);
  EXPECT_EQ(VeskOpenRW(path.c_str()), VESK_INVALID_HANDLE);
  EXPECT_EQ(vesk_test::UsedSlots(), 0);
  EXPECT_EQ(ReadFileBytes(path), "keep");
}
#endif

// POSIX lets a file be deleted or renamed while open, and the open handle
// goes on with the file; Windows refuses both while the file is open
// without delete sharing. Either way no byte is lost.
TEST_F(LibraryTest, AFileDeletedWhileOpenKeepsWorkingThroughItsHandle) {
  const VeskHandle handle = MakeAndOpen(&VeskOpenRW, "doomed", "0123456789");
  std::error_code error;
  const bool deleted = std::filesystem::remove(PathOf("doomed"), error);
#if defined(_WIN32)
  EXPECT_FALSE(deleted) << "Windows refuses to delete a file that is open";
#else
  EXPECT_TRUE(deleted);
#endif
  EXPECT_EQ(VeskWrite(handle, "ab", 0, 2), 2u);
  char buffer[16] = {};
  EXPECT_EQ(VeskRead(handle, buffer, 0, 8), 8u);
  EXPECT_STREQ(buffer, "23456789");
  EXPECT_EQ(VeskGetSiz(handle), 10u);
  EXPECT_NE(VeskClose(handle), 0);
  EXPECT_EQ(vesk_test::FileExists(PathOf("doomed")), !deleted);
}

TEST_F(LibraryTest, AFileRenamedWhileOpenTakesTheHandlesWritesAlong) {
  const VeskHandle handle = MakeAndOpen(&VeskOpenRW, "before", "0123");
  std::error_code error;
  std::filesystem::rename(PathOf("before"), PathOf("after"), error);
  const bool renamed = !error;
#if defined(_WIN32)
  EXPECT_FALSE(renamed) << "Windows refuses to rename a file that is open";
#else
  EXPECT_TRUE(renamed);
#endif
  EXPECT_EQ(VeskWrite(handle, "XY", 0, 2), 2u);
  VeskClose(handle);
  EXPECT_EQ(ReadFileBytes(PathOf(renamed ? "after" : "before")), "XY23");
}

TEST_F(LibraryTest, AHandleUsedAfterItsCloseIsRefusedEverywhere) {
  const VeskHandle handle = MakeAndOpen(&VeskOpenRW, "f", "contents");
  ASSERT_NE(VeskClose(handle), 0);
  char buffer[16];
  EXPECT_EQ(VeskRead(handle, buffer, 0, 8), 0u);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(VeskWrite(handle, "x", 0, 1), 0u);
  EXPECT_EQ(VeskGetSiz(handle), 0xFFFFFFFFu);
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(VeskGetPos(handle), 0);
  SetText("5");
  EXPECT_EQ(VeskSeek(handle), handle);
  EXPECT_EQ(VeskSetEOF(handle), 0);
  EXPECT_EQ(VeskClose(handle), 0);
  EXPECT_EQ(ReadFileBytes(PathOf("f")), "contents");
}

// The file ends long before the count, and nothing is stored past the NUL.
// Windows checks the whole count's memory before it reads and may refuse the
// read instead (0 bytes, the NUL at the transfer address).
TEST_F(LibraryTest, AHugeReadCountStopsAtTheEndOfTheFile) {
#if !defined(_WIN32)
  // qemu-user checks the whole count's memory before it reads and refuses
  // the read (EFAULT), where the kernel reads what there is.
  if (std::getenv("VESK_UNDER_QEMU_USER") != nullptr) {
    GTEST_SKIP() << "qemu-user refuses a read whose buffer is not wholly mapped";
  }
#endif
  const VeskHandle handle = MakeAndOpen(&VeskOpenR, "small", "0123456789");
  vesk_test::GuardedMemory memory;
  unsigned char* buffer = memory.Tail(11);
  const std::uint32_t read = VeskRead(handle, buffer, 0, 0xFFFFFFFFu);
#if defined(_WIN32)
  EXPECT_TRUE(read == 10u || read == 0u) << read;
#else
  EXPECT_EQ(read, 10u);
#endif
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), read), std::string("0123456789", read));
  EXPECT_EQ(buffer[read], 0);
  EXPECT_EQ(TrackedPosition(handle), static_cast<std::int64_t>(read));
}

// Memory the host cannot write to: the system refuses the read (EFAULT,
// ERROR_NOACCESS), and the library stores no NUL there either. Also when
// only the end of the range is read-only: then nothing moves at all, as
// ReadFile checks the whole range first.
TEST_F(LibraryTest, AReadIntoMemoryTheSystemRefusesStoresNothingAndMovesNothing) {
  const VeskHandle handle = MakeAndOpen(&VeskOpenR, "f", "0123456789abcdefghij");
  vesk_test::GuardedMemory memory(vesk_test::GuardPage::kReadOnly);
  EXPECT_EQ(VeskRead(handle, memory.GuardStart(), 0, 16), 0u);
  EXPECT_EQ(VeskRead(handle, memory.Tail(8), 0, 16), 0u);
  EXPECT_EQ(TrackedPosition(handle), 0);
  char buffer[8] = {};
  EXPECT_EQ(VeskRead(handle, buffer, 0, 4), 4u);
  EXPECT_STREQ(buffer, "0123");
}

// -1 to -6 are Windows' pseudo handles (all ones is also an open's
// failure value), never an open file: closing one is refused, although
// Windows itself would "close" the current process or thread and report
// success. Afterwards the process and its files go on as before.
class PseudoHandleTest : public LibraryTest, public ::testing::WithParamInterface<VeskHandle> {};

TEST_P(PseudoHandleTest, ClosingOneIsRefusedAndChangesNothing) {
  const VeskHandle handle = MakeAndOpen(&VeskOpenR, "f", "0123");
  EXPECT_EQ(VeskClose(GetParam()), 0);
  char buffer[8] = {};
  EXPECT_EQ(VeskRead(handle, buffer, 0, 4), 4u);
  EXPECT_NE(VeskClose(handle), 0);
}

INSTANTIATE_TEST_SUITE_P(MinusOneToMinusSix, PseudoHandleTest,
                         ::testing::Values(0xFFFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFDu, 0xFFFFFFFCu,
                                           0xFFFFFFFBu, 0xFFFFFFFAu));

TEST_F(LibraryTest, ClosingTheFailureValueOfAnOpenIsRefused) {
  const VeskHandle refused = VeskOpenR(PathOf("missing").c_str());
  ASSERT_EQ(refused, VESK_INVALID_HANDLE);
  EXPECT_EQ(VeskClose(refused), 0);
}

}  // namespace
