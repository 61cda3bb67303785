// The DLL of the build loaded as a host loads it, for the ABI tests of both
// Windows builds, with its exports found by name and a scratch directory.
#ifndef VESK_TESTS_ABI_LOADED_LIBRARY_TEST_H
#define VESK_TESTS_ABI_LOADED_LIBRARY_TEST_H

#include <windows.h>

#include <gtest/gtest.h>

#include "support/scratch_directory.h"

class LoadedLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    library_ = LoadLibraryA(VESK_LIBRARY_FILE);
    ASSERT_NE(library_, nullptr);
  }

  const void* ByName(const char* name) const {
    return reinterpret_cast<const void*>(GetProcAddress(library_, name));
  }

  HMODULE library_ = nullptr;
  vesk_test::ScratchDirectory scratch_;
};

#endif  // VESK_TESTS_ABI_LOADED_LIBRARY_TEST_H
