// Handles of the POSIX layer look like Windows handles to a host.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/posix/handle_table.h"
#include "platform/system.h"
#include "support/scratch_directory.h"

namespace {

namespace platform = vesk::platform;
using platform::Handle;
using platform::kInvalidHandle;

class PosixHandlesTest : public ::testing::Test {
 protected:
  void SetUp() override { vesk_test::WriteFileBytes(path_, "bytes"); }
  Handle OpenOne() const {
    return platform::OpenSystemFile(path_.c_str(), platform::kGenericRead,
                                    platform::kShareRead | platform::kShareWrite,
                                    platform::kOpenExisting);
  }
  vesk_test::ScratchDirectory scratch_;
  std::string path_ = scratch_.PathOf("f");
};

TEST_F(PosixHandlesTest, AreNeverZeroNorAllOnesAndNeverRepeatWhileOpen) {
  for (int round = 0; round < 300; ++round) {
    std::set<Handle> open;
    for (int k = 0; k < 5; ++k) {
      const Handle handle = OpenOne();
      ASSERT_NE(handle, 0u);
      ASSERT_NE(handle, kInvalidHandle);
      EXPECT_EQ(handle % 4, 0u);
      EXPECT_TRUE(open.insert(handle).second);
    }
    for (const Handle handle : open) {
      EXPECT_EQ(platform::CloseSystemHandle(handle), 1);
    }
  }
}

// A stale handle must not reach the file that now has its place.
TEST_F(PosixHandlesTest, AClosedHandleIsRefusedEvenAfterItsPlaceIsReused) {
  const Handle first = OpenOne();
  platform::CloseSystemHandle(first);
  const Handle second = OpenOne();
  ASSERT_NE(second, first);
  char byte = 0;
  std::uint32_t moved = 7;
  EXPECT_EQ(platform::ReadSystemFile(first, &byte, 1, &moved), platform::TransferOutcome::kRefused);
  EXPECT_EQ(moved, 0u);
  EXPECT_EQ(platform::CloseSystemHandle(first), 0);
  EXPECT_EQ(platform::ReadSystemFile(second, &byte, 1, &moved), platform::TransferOutcome::kDone);
  EXPECT_EQ(moved, 1u);
  EXPECT_EQ(platform::CloseSystemHandle(second), 1);
}

// Every value names one of the records (bits 2-9), and only the handle the
// record was last bound to (with bit 10 and its generation) is open: values
// without the mark bit, with low bits set, or of a record's next
// generation are refused.
constexpr Handle kMark = Handle{1} << 10;
constexpr Handle kGenerationOne = Handle{1} << 11;

TEST_F(PosixHandlesTest, MadeUpValuesAreNoHandles) {
  for (const Handle made_up :
       {0u, 1u, 4u, kMark, kMark | 1u, kGenerationOne | 4u, kGenerationOne | kMark | (255u << 2),
        0x10004u, 0x12345678u, 0xFFFFFFFCu, kInvalidHandle}) {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    EXPECT_FALSE(platform::GetSystemFileSize(made_up, &low, &high)) << made_up;
    EXPECT_EQ(platform::CloseSystemHandle(made_up), 0);
  }
}

// A record's handle value comes back only after 2^21 binds of the record:
// a stale handle cannot reach a new file before then.
TEST(PosixHandleTableTest, AValueComesBackOnlyAfterTwoToTheTwentyOneReusesOfItsRecord) {
  namespace posix = vesk::platform::posix;
  const int record = posix::ReserveHandleRecord();
  ASSERT_GE(record, 0);
  const Handle first = posix::BindHandleRecord(record, -1, false);
  posix::ReleaseHandle(first);
  constexpr int kReuses = 1 << posix::kGenerationBits;
  Handle last = 0;
  for (int reuse = 1; reuse <= kReuses; ++reuse) {
    ASSERT_EQ(posix::ReserveHandleRecord(), record);
    last = posix::BindHandleRecord(record, -1, false);
    ASSERT_NE(last, 0u);
    posix::ReleaseHandle(last);
    if (reuse < kReuses) {
      ASSERT_NE(last, first) << "came back after " << reuse << " reuses";
    }
  }
  EXPECT_EQ(last, first);
}

// The last record in its last generation would be 0xFFFFFFFC, -4, a value
// VeskClose refuses as one of Windows' pseudo handles: no handle is ever
// one of those, through every generation of that record.
TEST(PosixHandleTableTest, NoHandleIsAPseudoHandleInAnyGeneration) {
  namespace posix = vesk::platform::posix;
  // Every other record held, so that each reservation is of the last one.
  std::vector<int> held;
  int record = -1;
  while ((record = posix::ReserveHandleRecord()) >= 0 && record != posix::kMaxOpenHandles - 1) {
    held.push_back(record);
  }
  ASSERT_EQ(record, posix::kMaxOpenHandles - 1);
  for (int bind = 0; bind <= 1 << posix::kGenerationBits; ++bind) {
    if (bind > 0) {
      ASSERT_EQ(posix::ReserveHandleRecord(), record);
    }
    const Handle handle = posix::BindHandleRecord(record, -1, false);
    ASSERT_LT(handle, vesk::platform::kLowestPseudoHandle) << "bind " << bind;
    posix::ReleaseHandle(handle);
  }
  for (const int other : held) {
    posix::CancelHandleRecord(other);
  }
}

TEST_F(PosixHandlesTest, OpensBeyondTheLayersCapacityFailCleanly) {
  std::vector<Handle> handles;
  for (int k = 0; k < vesk::platform::posix::kMaxOpenHandles + 10; ++k) {
    const Handle handle = OpenOne();
    if (handle == kInvalidHandle) {
      break;
    }
    handles.push_back(handle);
  }
  EXPECT_LE(handles.size(), static_cast<std::size_t>(vesk::platform::posix::kMaxOpenHandles));
  EXPECT_GT(handles.size(), 19u);
  for (const Handle handle : handles) {
    platform::CloseSystemHandle(handle);
  }
  const Handle again = OpenOne();
  EXPECT_NE(again, kInvalidHandle);
  platform::CloseSystemHandle(again);
}

}  // namespace
