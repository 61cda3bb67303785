#include "interface/information_text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/expected_texts.h"
#include "vesk.h"

namespace {

TEST(InformationTextTest, IsTheTextHostsHaveShownForYearsByteForByte) {
  EXPECT_EQ(std::string(vesk::kInformationText), vesk_test::kExpectedInformationText);
}

// The version macros of vesk.h are the one definition of the version; its
// other spellings there must agree. (The information text is not one: it
// says "Version 2.0" for every version, as hosts have always seen it.)
TEST(VersionTest, TheMacrosAgreeWithEachOther) {
  const std::string parts = std::to_string(VESK_VERSION_MAJOR) + "." +
                            std::to_string(VESK_VERSION_MINOR) + "." +
                            std::to_string(VESK_VERSION_PATCH);
  EXPECT_EQ(std::string(VESK_VERSION), parts);
  EXPECT_EQ(VESK_VERSION_NUMBER,
            VESK_VERSION_MAJOR * 10000 + VESK_VERSION_MINOR * 100 + VESK_VERSION_PATCH);
}

}  // namespace
