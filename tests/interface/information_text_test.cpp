#include "interface/information_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vesk.h"

namespace {

const std::string kText = vesk::kInformationText;

std::vector<std::string> LinesByLineFeed() {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = kText.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(kText.substr(start, end - start));
  }
  lines.push_back(kText.substr(start));
  return lines;
}

TEST(InformationTextTest, HasItsSevenLinesByteForByte) {
  const std::vector<std::string> lines = LinesByLineFeed();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "Vesk.DLL.\r");
  EXPECT_EQ(lines[1], "Version 2.0, 22. Juli 2008 ");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4],
            "F\xFCr Sch\xE4"
            "den durch eine Fehlfunktion ");
  EXPECT_EQ(lines[5],
            "der DLL kann keine Haftung \xFC"
            "bernommen");
  EXPECT_EQ(lines[6], "werden.");
}

TEST(InformationTextTest, OnlyTheFirstLineEndsWithCarriageReturnLineFeed) {
  EXPECT_EQ(kText.find('\r'), 9u);
  EXPECT_EQ(kText.rfind('\r'), 9u);
  EXPECT_EQ(kText.substr(kText.size() - 7), "werden.");
}

TEST(InformationTextTest, TheUmlautsAreSingleWindows1252Bytes) {
  EXPECT_NE(kText.find("F\xFCr"), std::string::npos);
  EXPECT_NE(kText.find("Sch\xE4"), std::string::npos);
  EXPECT_EQ(kText.find("\xC3"), std::string::npos);  // no UTF-8 lead byte
}

TEST(InformationTextTest, TheContactLineNamesNoPersonAndNoAddress) {
  const std::string contact = LinesByLineFeed()[2];
  EXPECT_FALSE(contact.empty());
  EXPECT_EQ(contact.find('@'), std::string::npos);
  EXPECT_EQ(contact.find("http"), std::string::npos);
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
  EXPECT_EQ(LinesByLineFeed()[1], "Version " + std::to_string(VESK_VERSION_MAJOR) + "." +
                                      std::to_string(VESK_VERSION_MINOR) + ", 22. Juli 2008 ");
}

}  // namespace
