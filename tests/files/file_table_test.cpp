/*
 * Checks the table that keeps one position per open file, at two levels. The `FileTableTest` cases
 * call the slot functions directly with invented handles and look at `FileTable` itself. The
 * `LibraryTest` cases open a real file through the host calls and see the table only through
 * positions and refusals. `FileTable` is shared by the whole process, so the direct tests clear it
 * before and after each run. Where a call must change nothing, a snapshot from before it is
 * compared with one from after.
 */
#include "files/file_table.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "interface/work_state.h"
#include "support/library_state.h"
#include "support/library_test.h"

namespace {

using vesk::AddSlot;
using vesk::AdvancePosition;
using vesk::FileTable;
using vesk::FindSlot;
using vesk::RemoveSlot;
using vesk_test::LibraryTest;
using vesk_test::TakeSnapshot;
using vesk_test::WriteFileBytes;

class FileTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (vesk::FileSlot& slot : FileTable) {
      slot = vesk::FileSlot{};
    }
  }
  void TearDown() override { SetUp(); }

  // Made-up handles: the table only records them.
  static std::uint32_t HandleNumber(int k) { return 0x100u + 4u * static_cast<std::uint32_t>(k); }
  // The pointer comparison proves the order: add k must land in entry k, not just in some free
  // one. Handles run upward from 0x100 in steps of 4, so none is 0, the value of a free slot.
  void FillTable() {
    for (int k = 0; k < vesk::kFileTableSlots; ++k) {
      ASSERT_EQ(AddSlot(HandleNumber(k), vesk::kModeRead), &FileTable[k]);
    }
  }
};

TEST_F(FileTableTest, NineteenAddsTakeTheSlotsInOrderAndATwentiethFindsNone) {
  FillTable();
  const auto before = TakeSnapshot();
  EXPECT_EQ(AddSlot(0x9999, vesk::kModeWrite), nullptr);
  EXPECT_TRUE(vesk_test::SameState(before, TakeSnapshot()));
}

// As a host sees the table: with all nineteen slots in use a twentieth
// open is refused with 0, and a close makes room for the next open, which
// starts at 0 though the slot it takes held a position; the other files
// keep theirs.
TEST_F(LibraryTest, AClosedFilesSlotServesTheNextOpen) {
  WriteFileBytes(PathOf("f"), std::string(100, 'f'));
  VeskHandle handles[VESK_FILE_TABLE_SLOTS];
  for (int k = 0; k < VESK_FILE_TABLE_SLOTS; ++k) {
    handles[k] = VeskOpenR(PathOf("f").c_str());
    // The position passes through the shared text, so it must be set just before each seek. File k
    // gets k + 10, from 10 up to 28, within the 100 bytes.
    SetText(std::to_string(k + 10));
    VeskSeek(handles[k]);
  }
  EXPECT_EQ(VeskOpenR(PathOf("f").c_str()), 0u);
  // This slot held position 12, so a stale value would show up as "12" instead of "0" below.
  EXPECT_NE(VeskClose(handles[2]), 0);
  const VeskHandle next = VeskOpenR(PathOf("f").c_str());
  ASSERT_NE(next, 0u);
  ASSERT_NE(next, VESK_INVALID_HANDLE);
  EXPECT_EQ(VeskGetPos(next), 1);
  EXPECT_EQ(Text(), "0");
  for (int k = 0; k < VESK_FILE_TABLE_SLOTS; ++k) {
    if (k != 2) {
      EXPECT_EQ(VeskGetPos(handles[k]), 1);
      EXPECT_EQ(Text(), std::to_string(k + 10)) << k;
      VeskClose(handles[k]);
    }
  }
  VeskClose(next);
}

TEST_F(FileTableTest, ANewSlotStartsAtPositionZeroWithTheNewMode) {
  FileTable[0] = vesk::FileSlot{0, 3, 123456789};  // free, but holding old values
  vesk::FileSlot* slot = AddSlot(0x40, vesk::kModeWrite);
  ASSERT_EQ(slot, &FileTable[0]);
  EXPECT_EQ(slot->handle, 0x40u);
  EXPECT_EQ(slot->mode, vesk::kModeWrite);
  EXPECT_EQ(slot->position, 0);
}

// Each of nineteen open files keeps its own position, whichever file the
// call before was on.
TEST_F(LibraryTest, EachOfNineteenFilesKeepsItsOwnPosition) {
  WriteFileBytes(PathOf("f"), "0123456789abcdefghijklmnop");
  VeskHandle handles[VESK_FILE_TABLE_SLOTS];
  for (int k = 0; k < VESK_FILE_TABLE_SLOTS; ++k) {
    handles[k] = VeskOpenR(PathOf("f").c_str());
    SetText(std::to_string(k));
    VeskSeek(handles[k]);
  }
  // The order jumps between files, repeats 7 at once and returns to 18 later, so a position kept
  // for the last file only would fail.
  for (const int k : {18, 0, 7, 7, 18, 3}) {
    char byte[2] = {};
    ASSERT_EQ(VeskRead(handles[k], byte, 0, 1), 1u);
    // The position has already moved past the byte read, hence the - 1: the first read of file 7
    // gives '7' and leaves 8.
    EXPECT_EQ(byte[0], "0123456789abcdefghijklmnop"[vesk_test::TrackedPosition(handles[k]) - 1])
        << k;
  }
  // File 7 started at 7 and was read twice, one byte each time: 7 + 2 = 9.
  EXPECT_EQ(vesk_test::TrackedPosition(handles[7]), 9);
  EXPECT_EQ(vesk_test::TrackedPosition(handles[18]), 20);
  EXPECT_EQ(vesk_test::TrackedPosition(handles[0]), 1);
  for (const VeskHandle handle : handles) {
    VeskClose(handle);
  }
}

TEST_F(FileTableTest, HandleZeroNamesNoSlotEvenWhenSlotsAreFree) {
  // One slot in use leaves free ones behind it, whose handle field is 0; a plain search for 0
  // would match one of them.
  AddSlot(0x40, vesk::kModeRead);
  EXPECT_EQ(FindSlot(0), nullptr);
  const auto before = TakeSnapshot();
  // The lookup gives null here, so this also requires `AdvancePosition` to accept null.
  AdvancePosition(FindSlot(0), 10);
  RemoveSlot(0);
  EXPECT_TRUE(vesk_test::SameState(before, TakeSnapshot()));
}

TEST_F(FileTableTest, RemovingAnUnknownHandleChangesNothing) {
  FillTable();
  const auto before = TakeSnapshot();
  RemoveSlot(0x5555);
  EXPECT_TRUE(vesk_test::SameState(before, TakeSnapshot()));
}

TEST_F(FileTableTest, AdvancingAHandleWithoutSlotChangesNothingAtAll) {
  // Non-zero values, so that a stray reset to zero would not go unnoticed.
  vesk::WorkValue = vesk::WorkValueHalves{11, 22};
  vesk::TransferCount = 33;
  const auto before = TakeSnapshot();
  AdvancePosition(FindSlot(0x40), 100);
  EXPECT_TRUE(vesk_test::SameState(before, TakeSnapshot()));
}

struct AdvanceCase {
  std::int64_t start;
  std::uint32_t count;
  std::int64_t end;
};

class AdvancePositionTest : public FileTableTest,
                            public ::testing::WithParamInterface<AdvanceCase> {};

TEST_P(AdvancePositionTest, AddsTheCountAsTheUnsignedByteCountItIs) {
  vesk::FileSlot* slot = AddSlot(0x40, vesk::kModeRead);
  // Set directly, because a new slot starts at 0.
  slot->position = GetParam().start;
  AdvancePosition(slot, GetParam().count);
  EXPECT_EQ(slot->position, GetParam().end);
}

// In the last case a count taken as signed would be -1 and give 9; unsigned, 10 + 4294967295 gives
// 4294967305.
INSTANTIATE_TEST_SUITE_P(Counts, AdvancePositionTest,
                         ::testing::Values(AdvanceCase{0, 0, 0}, AdvanceCase{77, 0, 77},
                                           AdvanceCase{0, 512, 512},
                                           // Across the 32-bit boundary: high half 1, low half 0.
                                           AdvanceCase{4294967295, 1, 4294967296},
                                           // Counts of 2^31 and more still move forward.
                                           AdvanceCase{0, 0x80000000u, 2147483648},
                                           AdvanceCase{10, 0xFFFFFFFFu, 4294967305}));

}  // namespace
