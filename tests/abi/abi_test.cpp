// Every export of the DLL, found by name and by ordinal; on 32-bit Windows
// called through a plain stdcall frame whose stack pointer is checked around
// the call (the Microsoft x64 convention: abi_x64_test.cpp).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "loaded_library_test.h"
#include "vesk.h"
#include "vesk_exports.h"

#if defined(__i386__)
extern "C" std::uint32_t CallCheckingStack(const void* function, const std::uint32_t* arguments,
                                           std::uint32_t count, std::int32_t* stack_change);
#endif

namespace {

struct ExportCase {
  const char* name;
  WORD ordinal;
  std::uint32_t argument_words;
};

constexpr ExportCase kExports[] = {
#define VESK_EXPORT_CASE(ordinal, name, argument_bytes) {#name, ordinal, (argument_bytes) / 4},
    VESK_EXPORTS(VESK_EXPORT_CASE)
#undef VESK_EXPORT_CASE
};

class AbiTest : public LoadedLibraryTest {
 protected:
#if defined(__i386__)
  // Calls the export and checks that it removed its own arguments.
  std::uint32_t Call(const char* name, std::vector<std::uint32_t> arguments) const {
    std::int32_t stack_change = 12345;
    const std::uint32_t result =
        CallCheckingStack(ByName(name), arguments.data(),
                          static_cast<std::uint32_t>(arguments.size()), &stack_change);
    EXPECT_EQ(stack_change, 0) << name << " left the stack pointer moved";
    return result;
  }

  static std::uint32_t Address(const void* pointer) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
  }
#endif
};

TEST_F(AbiTest, EveryExportIsTheSameByNameAndByOrdinal) {
  for (const ExportCase& entry : kExports) {
    const void* by_name = ByName(entry.name);
    const void* by_ordinal =
        reinterpret_cast<const void*>(GetProcAddress(library_, MAKEINTRESOURCEA(entry.ordinal)));
    EXPECT_NE(by_name, nullptr) << entry.name;
    EXPECT_EQ(by_name, by_ordinal) << entry.name;
  }
  EXPECT_EQ(GetProcAddress(library_, MAKEINTRESOURCEA(VESK_EXPORT_COUNT + 1)), nullptr);
  // Decorated names are no exports.
  EXPECT_EQ(ByName("_DllInit@4"), nullptr);
  EXPECT_EQ(ByName("DllInit@4"), nullptr);
}

#if defined(__i386__)
TEST_F(AbiTest, EveryExportRemovesItsOwnArguments) {
  const std::string path = scratch_.PathOf("abi.bin");
  char number[VESK_NUMBER_BUFFER_SIZE] = {};
  char buffer[64] = {};
  EXPECT_EQ(Call("DllInit", {Address(number)}), Address(number));

  const std::uint32_t writer = Call("VeskOpenW", {Address(path.c_str())});
  ASSERT_NE(writer, 0xFFFFFFFFu);
  EXPECT_EQ(Call("VeskWrite", {writer, Address("0123456789"), 2, 5}), 5u);
  std::strcpy(number, "3");
  EXPECT_EQ(Call("VeskSeek", {writer}), writer);
  EXPECT_STREQ(number, "03");
  EXPECT_NE(Call("VeskSetEOF", {writer}), 0u);
  EXPECT_EQ(Call("VeskGetPos", {writer}), 1u);
  EXPECT_NE(Call("VeskClose", {writer}), 0u);

  const std::uint32_t reader = Call("VeskOpenR", {Address(path.c_str())});
  ASSERT_NE(reader, 0xFFFFFFFFu);
  EXPECT_EQ(Call("VeskGetSiz", {reader}), 3u);
  EXPECT_EQ(Call("VeskRead", {reader, Address(buffer), 1, 10}), 3u);
  EXPECT_STREQ(buffer + 1, "234");
  EXPECT_NE(Call("VeskClose", {reader}), 0u);

  const std::uint32_t both = Call("VeskOpenRW", {Address(path.c_str())});
  ASSERT_NE(both, 0xFFFFFFFFu);
  EXPECT_NE(Call("VeskClose", {both}), 0u);

  // No display under the test: the box cannot be shown, and the call still
  // returns what the system answered, with the stack in order.
  Call("Dll_Info", {});
}

#endif

}  // namespace
