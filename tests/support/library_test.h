// The fixture of the white-box suites: a scratch directory, a registered
// number buffer guarded by sentinel bytes, and the library's state reset
// before and after each test.
#ifndef VESK_TESTS_SUPPORT_LIBRARY_TEST_H
#define VESK_TESTS_SUPPORT_LIBRARY_TEST_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/library_state.h"
#include "support/scratch_directory.h"
#include "vesk.h"

namespace vesk_test {

inline constexpr char kSentinel = '#';

// Values no open gave out: 0, the failure value, values of no system's
// making and, on Linux, a multiple of 4 without the mark bit of the layer's
// handles and the largest handle value there is. (On Windows small
// multiples of 4 are the process's real handles.)
inline constexpr VeskHandle kUnknownHandles[] = {
    0u,          VESK_INVALID_HANDLE, 0x12345678u, 0x7FFF0001u,
#if !defined(_WIN32)
    0x00000804u, 0xFFFFFFFCu,
#endif
};

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLibraryState();
    std::memset(number_, kSentinel, sizeof number_);
    number_[sizeof number_ - 1] = '\0';
    DllInit(number_);
  }
  void TearDown() override { ResetLibraryState(); }

  std::string PathOf(const std::string& name) const { return scratch_.PathOf(name); }
  std::string Text() const { return number_; }
  void SetText(const std::string& text) {
    std::memset(number_, kSentinel, sizeof number_);
    std::memcpy(number_, text.c_str(), text.size() + 1);
  }
  // Sentinels only, so that OnlyTextWritten can tell what a rendering wrote.
  void ClearText() {
    std::memset(number_, kSentinel, sizeof number_);
    number_[sizeof number_ - 1] = '\0';
  }
  // After ClearText: true when nothing behind the text's NUL was written.
  bool OnlyTextWritten() const {
    const std::size_t length = std::strlen(number_);
    for (std::size_t k = length + 1; k + 1 < sizeof number_; ++k) {
      if (number_[k] != kSentinel) {
        return false;
      }
    }
    return true;
  }
  // A file with these bytes, opened through the library.
  VeskHandle MakeAndOpen(VeskHandle(VESK_CALL* open)(const char*), const std::string& name,
                         const std::string& bytes) {
    WriteFileBytes(PathOf(name), bytes);
    return open(PathOf(name).c_str());
  }

  ScratchDirectory scratch_;
  char number_[48];
};

}  // namespace vesk_test

#endif  // VESK_TESTS_SUPPORT_LIBRARY_TEST_H
