// The version resources of the DLL and of the tool, read the way Windows'
// own tools read them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vesk.h"

namespace {

struct ResourceCase {
  const char* file;
  // The value the fixed block's dwFileType must hold: VFT_DLL for the library, VFT_APP for the
  // tool.
  DWORD file_type;
};

class VersionResourceTest : public ::testing::TestWithParam<ResourceCase> {
 protected:
  // A fatal failure here keeps the test body from running, so the body can rely on data_ holding
  // the whole resource.
  void SetUp() override {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(GetParam().file, &ignored);
    ASSERT_GT(size, 0u) << GetParam().file << " has no version resource";
    data_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoA(GetParam().file, 0, size, data_.data()));
  }

  std::string Value(const char* name) {
    void* text = nullptr;
    UINT length = 0;
    const std::string path = std::string("\\StringFileInfo\\040904E4\\") + name;
    if (!VerQueryValueA(data_.data(), path.c_str(), &text, &length) || length == 0) {
      return "<none>";
    }
    return static_cast<const char*>(text);
  }

  // VerQueryValueA hands out pointers into this block, so it must keep its size and outlive them.
  std::vector<char> data_;
};

TEST_P(VersionResourceTest, CarriesTheVersionAndNames) {
  void* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(data_.data(), "\\", &fixed, &length));
  const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
  // MAKELONG takes the low word first. Version 1.2.3 would give 0x00010002 here and 0x00030000 in
  // the LS half, whose low word is the fourth part, fixed at 0 like the ".0" of the strings below.
  EXPECT_EQ(info->dwFileVersionMS, MAKELONG(VESK_VERSION_MINOR, VESK_VERSION_MAJOR));
  EXPECT_EQ(info->dwFileVersionLS, MAKELONG(0, VESK_VERSION_PATCH));
  EXPECT_EQ(info->dwProductVersionMS, MAKELONG(VESK_VERSION_MINOR, VESK_VERSION_MAJOR));
  EXPECT_EQ(info->dwProductVersionLS, MAKELONG(0, VESK_VERSION_PATCH));
  EXPECT_EQ(info->dwFileType, GetParam().file_type);

  EXPECT_EQ(Value("FileVersion"), VESK_VERSION ".0");
  EXPECT_EQ(Value("ProductVersion"), VESK_VERSION ".0");
  EXPECT_EQ(Value("ProductName"), "Vesk");
  EXPECT_EQ(Value("OriginalFilename"), GetParam().file);
  EXPECT_NE(Value("FileDescription"), "<none>");
  // The Windows zip ships the license as LICENSE.txt.
  EXPECT_NE(Value("LegalCopyright").find("LICENSE.txt"), std::string::npos)
      << Value("LegalCopyright");
}

INSTANTIATE_TEST_SUITE_P(Files, VersionResourceTest,
                         ::testing::Values(ResourceCase{VESK_LIBRARY_FILE, VFT_DLL},
                                           ResourceCase{"vesk.exe", VFT_APP}));

}  // namespace
