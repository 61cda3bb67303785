// The version resource of the DLL, read the way Windows' own tools read it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vesk.h"

namespace {

class VersionResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(VESK_LIBRARY_FILE, &ignored);
    ASSERT_GT(size, 0u);
    data_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoA(VESK_LIBRARY_FILE, 0, size, data_.data()));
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

  std::vector<char> data_;
};

TEST_F(VersionResourceTest, CarriesTheVersionAndNames) {
  void* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(data_.data(), "\\", &fixed, &length));
  const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
  EXPECT_EQ(info->dwFileVersionMS, MAKELONG(VESK_VERSION_MINOR, VESK_VERSION_MAJOR));
  EXPECT_EQ(info->dwFileVersionLS, MAKELONG(0, VESK_VERSION_PATCH));
  EXPECT_EQ(info->dwProductVersionMS, MAKELONG(VESK_VERSION_MINOR, VESK_VERSION_MAJOR));
  EXPECT_EQ(info->dwProductVersionLS, MAKELONG(0, VESK_VERSION_PATCH));
  EXPECT_EQ(info->dwFileType, static_cast<DWORD>(VFT_DLL));

  EXPECT_EQ(Value("FileVersion"), VESK_VERSION ".0");
  EXPECT_EQ(Value("ProductVersion"), VESK_VERSION ".0");
  EXPECT_EQ(Value("ProductName"), "Vesk");
  EXPECT_EQ(Value("OriginalFilename"), VESK_LIBRARY_FILE);
  EXPECT_NE(Value("FileDescription"), "<none>");
}

}  // namespace
