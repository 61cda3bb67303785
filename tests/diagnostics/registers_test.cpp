// ShowRegisters shows the registers as they were at the call and gives
// every one of them back unchanged.
#include <gtest/gtest.h>

#include <cstdint>

#include "diagnostics/displays.h"
#include "diagnostics/register_capture.h"
#include "platform/system.h"
#include "support/box_test.h"
#include "support/library_state.h"
#include "support/message_box_recorder.h"
#include "vesk.h"

#if VESK_REGISTER_CAPTURE_IN_ASSEMBLY
// The test expects out[0] to out[5] to return in[0] to in[5] in the order EAX, EBX, ECX, EDX, EDI,
// ESI. It reads out[6] and out[7] as two flag words to compare, and on x86-64 out[8] to out[11] as
// r8 to r11, loaded from in[6] to in[9].
extern "C" void CallShowRegistersWith(const std::uint32_t in[10], std::uint32_t out[12]);
#endif

namespace {

using RegistersTest = vesk_test::BoxTest;

#if VESK_REGISTER_CAPTURE_IN_ASSEMBLY

constexpr std::uint32_t kCarryFlag = 0x1;
// Carry, parity, adjust, zero, sign, direction and overflow.
constexpr std::uint32_t kStatusFlags = 0x0CD5;

TEST_F(RegistersTest, ShowsTheValuesAtTheCallAndRestoresEveryRegisterAndTheFlags) {
  // No two values are alike, so swapped registers would show. The short ones check the padding to
  // eight digits: 0xBEEF must appear as 0000BEEF and 0 as 00000000.
  const std::uint32_t in[10] = {0x1234ABCD, 0,          0xFFFFFFFF, 0xBEEF,     0x402010,
                                0x12FF80,   0xA1A1A1A1, 0xB2B2B2B2, 0xC3C3C3C3, 0xD4D4D4D4};
  std::uint32_t out[12] = {};
  CallShowRegistersWith(in, out);

  EXPECT_EQ(vesk_test::LastMessageBox().calls, 1);
  EXPECT_EQ(vesk_test::LastMessageBox().caption, "Registeranzeige");
  EXPECT_EQ(vesk_test::LastMessageBox().style, vesk::platform::kMbOkCancel);
  EXPECT_EQ(vesk_test::LastMessageBox().text,
            "EAX = 1234ABCD\nEBX = 00000000\nECX = FFFFFFFF\nEDX = 0000BEEF\n"
            "EDI = 00402010\nESI = 0012FF80\n");
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(out[k], in[k]) << "register " << k;
  }
  // With carry known to be set, the comparison below cannot pass merely because both flag words
  // are zero.
  EXPECT_NE(out[6] & kCarryFlag, 0u);
  EXPECT_EQ(out[7] & kStatusFlags, out[6] & kStatusFlags);
#if defined(__x86_64__)
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(out[8 + k], in[6 + k]) << "r" << 8 + k;
  }
#endif
}

#endif

TEST_F(RegistersTest, TheLibrarysStateIsUntouched) {
  char buffer[VESK_NUMBER_BUFFER_SIZE];
  vesk_test::MarkLibraryState(buffer);
  const auto before = vesk_test::TakeSnapshot();
  ShowRegisters();
  EXPECT_EQ(vesk_test::LastMessageBox().calls, 1);
  // The register values are not known here, but the length is: six lines of 15 characters, each a
  // name with " = " (6), eight digits and a newline, make 90.
  EXPECT_EQ(vesk_test::LastMessageBox().text.size(), 90u);
  EXPECT_TRUE(vesk_test::SameState(before, vesk_test::TakeSnapshot()));
}

}  // namespace
