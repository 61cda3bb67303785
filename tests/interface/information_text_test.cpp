#include "interface/information_text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/expected_texts.h"
#include "vesk.h"

namespace {

TEST(InformationTextTest, IsTheTextHostsHaveShownForYearsByteForByte) {
  EXPECT_EQ(std::string(vesk::kInformationText), vesk_test::kExpectedInformationText);
}

TEST(InformationTextTest, TheCaptionIsDllInformation) {
  EXPECT_STREQ(vesk::kInformationCaption, "DLL Information");
}

// The version macros of vesk.h are the one definition of the version; the
// other spellings of it must agree, the information text's line 2 with them.
TEST(VersionTest, TheMacrosAgreeWithEachOtherAndTheInformationText) {
  const std::string parts = std::to_string(VESK_VERSION_MAJOR) + "." +
                            std::to_string(VESK_VERSION_MINOR) + "." +
                            std::to_string(VESK_VERSION_PATCH);
  EXPECT_EQ(std::string(VESK_VERSION), parts);
  EXPECT_EQ(VESK_VERSION_NUMBER,
            VESK_VERSION_MAJOR * 10000 + VESK_VERSION_MINOR * 100 + VESK_VERSION_PATCH);
  const std::string line = "\nVersion " + std::to_string(VESK_VERSION_MAJOR) + "." +
                           std::to_string(VESK_VERSION_MINOR) + ", 22. Juli 2008 \n";
  EXPECT_NE(std::string(vesk::kInformationText).find(line), std::string::npos);
}

}  // namespace
