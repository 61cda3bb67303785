// Vesk64.dll as a 64-bit Windows host meets it: the Microsoft x64
// convention kept by every export, addresses above 4 GiB used whole, and
// every frame of the DLL described for the unwinder.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "loaded_library_test.h"
#include "support/guarded_memory.h"
#include "vesk.h"
#include "vesk_exports.h"

extern "C" std::uint64_t CallCheckingRegisters(const void* function,
                                               const std::uint64_t arguments[4],
                                               std::uint32_t* changed);

namespace {

class AbiX64Test : public LoadedLibraryTest {
 protected:
  template <typename Function>
  Function Export(const char* name) const {
    Function function = nullptr;
    const void* address = ByName(name);
    std::memcpy(&function, &address, sizeof function);
    return function;
  }

  // A 32-bit argument travels in the low half of its register; the high half
  // is garbage the callee must not look at.
  static std::uint64_t Word(std::uint32_t value) { return 0xDEADBEEF00000000ull | value; }
  static std::uint64_t Address(const void* pointer) {
    return reinterpret_cast<std::uintptr_t>(pointer);
  }

  // Calls the export and checks that it kept every register and the stack
  // pointer the convention gives it to keep; the result is the low half.
  std::uint32_t Call(const char* name, std::uint64_t first = 0, std::uint64_t second = 0,
                     std::uint64_t third = 0, std::uint64_t fourth = 0) const {
    const std::uint64_t arguments[4] = {first, second, third, fourth};
    std::uint32_t changed = 0xFFFFFFFFu;
    const std::uint64_t result = CallCheckingRegisters(ByName(name), arguments, &changed);
    EXPECT_EQ(changed, 0u) << name << " changed registers it must keep (bits 0-7: RBX RBP RDI "
                           << "RSI R12-R15, 8-17: XMM6-XMM15, 31: RSP)";
    return static_cast<std::uint32_t>(result);
  }
};

TEST_F(AbiX64Test, EveryExportKeepsTheCallersRegistersAndStack) {
  const std::string path = scratch_.PathOf("abi.bin");
  char number[VESK_NUMBER_BUFFER_SIZE] = {};
  char buffer[64] = {};
  EXPECT_EQ(Call("DllInit", Address(number)), static_cast<std::uint32_t>(Address(number)));

  const std::uint32_t writer = Call("VeskOpenW", Address(path.c_str()));
  ASSERT_NE(writer, 0xFFFFFFFFu);
  EXPECT_EQ(Call("VeskWrite", Word(writer), Address("0123456789"), Word(2), Word(5)), 5u);
  std::strcpy(number, "3");
  EXPECT_EQ(Call("VeskSeek", Word(writer)), writer);
  EXPECT_STREQ(number, "03");
  EXPECT_NE(Call("VeskSetEOF", Word(writer)), 0u);
  EXPECT_EQ(Call("VeskGetPos", Word(writer)), 1u);
  EXPECT_NE(Call("VeskClose", Word(writer)), 0u);

  const std::uint32_t reader = Call("VeskOpenR", Address(path.c_str()));
  ASSERT_NE(reader, 0xFFFFFFFFu);
  EXPECT_EQ(Call("VeskGetSiz", Word(reader)), 3u);
  EXPECT_EQ(Call("VeskRead", Word(reader), Address(buffer), Word(1), Word(10)), 3u);
  EXPECT_STREQ(buffer + 1, "234");
  EXPECT_NE(Call("VeskClose", Word(reader)), 0u);

  const std::uint32_t both = Call("VeskOpenRW", Address(path.c_str()));
  ASSERT_NE(both, 0xFFFFFFFFu);
  EXPECT_NE(Call("VeskClose", Word(both)), 0u);
  // The failure value comes back as all ones in 32 bits.
  EXPECT_EQ(Call("VeskOpenR", Address(scratch_.PathOf("missing").c_str())), 0xFFFFFFFFu);
  Call("Dll_Info");
}

// Memory at a high address, so that a pointer cut to 32 bits anywhere would
// miss it.
void* MemoryAboveFourGiB(std::size_t size) {
  for (std::uint64_t hint = 0x100000000ull; hint < 0x10000000000ull; hint += 0x100000000ull) {
    if (void* memory = VirtualAlloc(reinterpret_cast<void*>(hint), size, MEM_RESERVE | MEM_COMMIT,
                                    PAGE_READWRITE)) {
      return memory;
    }
  }
  return nullptr;
}

TEST_F(AbiX64Test, TheNumberBufferNamesAndTransfersWorkAboveFourGiB) {
  auto* high = static_cast<char*>(MemoryAboveFourGiB(1 << 20));
  ASSERT_NE(high, nullptr);
  ASSERT_GE(reinterpret_cast<std::uintptr_t>(high), 0x100000000ull);
  char* number = high;
  char* name = high + 64;
  char* data = high + 4096;
  std::strcpy(name, scratch_.PathOf("high.bin").c_str());
  for (int k = 0; k < 1000; ++k) {
    data[k] = static_cast<char>('a' + k % 26);
  }

  EXPECT_EQ(Export<decltype(&::DllInit)>("DllInit")(number), number);
  const VeskHandle file = Export<decltype(&::VeskOpenW)>("VeskOpenW")(name);
  ASSERT_NE(file, VESK_INVALID_HANDLE);
  EXPECT_EQ(Export<decltype(&::VeskWrite)>("VeskWrite")(file, data, 0, 1000), 1000u);
  std::strcpy(number, "0260");
  EXPECT_EQ(Export<decltype(&::VeskSeek)>("VeskSeek")(file), file);
  EXPECT_STREQ(number, "0260");
  EXPECT_EQ(Export<decltype(&::VeskGetSiz)>("VeskGetSiz")(file), 1000u);
  EXPECT_STREQ(number, "1000");
  Export<decltype(&::VeskClose)>("VeskClose")(file);

  const VeskHandle reader = Export<decltype(&::VeskOpenR)>("VeskOpenR")(name);
  char* back = high + 65536;
  std::memset(back, 'x', 32);
  EXPECT_EQ(Export<decltype(&::VeskRead)>("VeskRead")(reader, back, 3, 26), 26u);
  EXPECT_EQ(std::string(back + 3, 26), "abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(back[29], '\0');
  EXPECT_EQ(Export<decltype(&::VeskGetPos)>("VeskGetPos")(reader), 1);
  EXPECT_STREQ(number, "26");
  Export<decltype(&::VeskClose)>("VeskClose")(reader);
  VirtualFree(high, 0, MEM_RELEASE);
}

// Windows finds the handler for an exception by unwinding frame after frame
// with the function table of each module; a function without an entry is
// taken for a leaf that keeps its return address at the top of the stack.
TEST_F(AbiX64Test, EveryExportHasAnEntryInTheFunctionTable) {
#define VESK_CHECK_ENTRY(ordinal, name, argument_bytes)                                    \
  {                                                                                        \
    DWORD64 image_base = 0;                                                                \
    const auto address = reinterpret_cast<DWORD64>(ByName(#name));                         \
    const PRUNTIME_FUNCTION entry = RtlLookupFunctionEntry(address, &image_base, nullptr); \
    ASSERT_NE(entry, nullptr) << #name;                                                    \
    EXPECT_EQ(image_base, reinterpret_cast<DWORD64>(library_)) << #name;                   \
    EXPECT_EQ(image_base + entry->BeginAddress, address) << #name;                         \
  }
  VESK_EXPORTS(VESK_CHECK_ENTRY)
#undef VESK_CHECK_ENTRY
}

// A fault inside an export (here a read into a buffer one byte too small for
// its NUL) must reach the host's own exception handling. The handler below
// walks out of the DLL the way the system's dispatcher does, records where
// the walk left it, and resumes the test.
struct FaultWalk {
  HMODULE library;
  bool faulted;
  bool fault_in_library;
  DWORD64 first_address_outside;
};
FaultWalk fault_walk = {};
CONTEXT resume_point = {};
volatile bool resumed = false;

bool InModule(HMODULE module, DWORD64 address) {
  const auto base = reinterpret_cast<DWORD64>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  return address >= base && address < base + nt->OptionalHeader.SizeOfImage;
}

LONG CALLBACK WalkOutOfTheFault(EXCEPTION_POINTERS* information) {
  if (information->ExceptionRecord->ExceptionCode != EXCEPTION_ACCESS_VIOLATION ||
      fault_walk.faulted) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  fault_walk.faulted = true;
  CONTEXT context = *information->ContextRecord;
  fault_walk.fault_in_library = InModule(fault_walk.library, context.Rip);
  for (int frame = 0; frame < 64 && InModule(fault_walk.library, context.Rip); ++frame) {
    DWORD64 image_base = 0;
    const PRUNTIME_FUNCTION entry = RtlLookupFunctionEntry(context.Rip, &image_base, nullptr);
    if (entry == nullptr) {
      context.Rip = *reinterpret_cast<const DWORD64*>(context.Rsp);
      context.Rsp += 8;
    } else {
      void* handler_data = nullptr;
      DWORD64 establisher = 0;
      RtlVirtualUnwind(UNW_FLAG_NHANDLER, image_base, context.Rip, entry, &context, &handler_data,
                       &establisher, nullptr);
    }
  }
  fault_walk.first_address_outside = context.Rip;
  *information->ContextRecord = resume_point;
  return EXCEPTION_CONTINUE_EXECUTION;
}

[[gnu::noinline]] void ReadIntoABufferTooSmall(decltype(&::VeskRead) read, VeskHandle handle,
                                               unsigned char* buffer) {
  read(handle, buffer, 0, 4);
  asm volatile("" ::: "memory");  // the call stays a call, not a jump
}

TEST_F(AbiX64Test, AFaultInsideAnExportUnwindsToTheHost) {
  const std::string path = scratch_.PathOf("fault.bin");
  vesk_test::WriteFileBytes(path, "0123456789");
  const VeskHandle handle = Export<decltype(&::VeskOpenR)>("VeskOpenR")(path.c_str());
  ASSERT_NE(handle, VESK_INVALID_HANDLE);
  vesk_test::GuardedMemory memory(vesk_test::GuardPage::kReadOnly);
  fault_walk = FaultWalk{library_, false, false, 0};
  PVOID handler = AddVectoredExceptionHandler(1, &WalkOutOfTheFault);
  resumed = false;
  RtlCaptureContext(&resume_point);
  if (!resumed) {
    resumed = true;
    ReadIntoABufferTooSmall(Export<decltype(&::VeskRead)>("VeskRead"), handle, memory.Tail(4));
  }
  RemoveVectoredExceptionHandler(handler);
  Export<decltype(&::VeskClose)>("VeskClose")(handle);

  ASSERT_TRUE(fault_walk.faulted);
  EXPECT_TRUE(fault_walk.fault_in_library);
  DWORD64 image_base = 0;
  const PRUNTIME_FUNCTION caller =
      RtlLookupFunctionEntry(fault_walk.first_address_outside, &image_base, nullptr);
  ASSERT_NE(caller, nullptr) << "the walk left the DLL at no function of the host";
  EXPECT_EQ(image_base + caller->BeginAddress, reinterpret_cast<DWORD64>(&ReadIntoABufferTooSmall));
}

}  // namespace
