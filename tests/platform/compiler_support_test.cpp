// The copies, fills and comparisons Vesk.dll brings itself, as it links no
// C runtime (compiler_support.cpp): the compiler calls them where it
// chooses, and a fault in one would corrupt whatever the library moves.
// This suite links them in place of the runtime's, so every call of these
// names in it, GoogleTest's included, is theirs; the cases call them
// through pointers, so that no call is folded into the compiler's own code.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

void* (*volatile fill)(void*, int, std::size_t) = &memset;
void* (*volatile copy)(void*, const void*, std::size_t) = &memcpy;
void* (*volatile move)(void*, const void*, std::size_t) = &memmove;
int (*volatile compare)(const void*, const void*, std::size_t) = &memcmp;

// Whether a function lies in this program's image, rather than in a DLL of
// the system's.
bool InThisProgram(const void* function) {
  const auto* base = reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const auto* address = static_cast<const unsigned char*>(function);
  return address >= base && address < base + nt->OptionalHeader.SizeOfImage;
}

TEST(CompilerSupportTest, TheFunctionsAreTheLibrarysOwn) {
  EXPECT_TRUE(InThisProgram(reinterpret_cast<const void*>(fill)));
  EXPECT_TRUE(InThisProgram(reinterpret_cast<const void*>(copy)));
  EXPECT_TRUE(InThisProgram(reinterpret_cast<const void*>(move)));
  EXPECT_TRUE(InThisProgram(reinterpret_cast<const void*>(compare)));
}

// count bytes from 4 on, of a buffer of '-' with room either side.
std::string Filled(int value, std::size_t count) {
  std::string buffer(40, '-');
  EXPECT_EQ(fill(&buffer[4], value, count), &buffer[4]);
  return buffer;
}

TEST(CompilerSupportTest, MemsetFillsTheCountWithTheValuesLowByte) {
  EXPECT_EQ(Filled('x', 0), std::string(40, '-'));
  EXPECT_EQ(Filled('x', 1), "----x" + std::string(35, '-'));
  EXPECT_EQ(Filled(0x178, 17), "----" + std::string(17, 'x') + std::string(19, '-'));
}

TEST(CompilerSupportTest, MemcpyCopiesTheCount) {
  std::string to(12, '-');
  const std::string from = "abcdefgh";
  EXPECT_EQ(copy(&to[2], from.data(), 0), &to[2]);
  EXPECT_EQ(to, std::string(12, '-'));
  EXPECT_EQ(copy(&to[2], from.data(), 8), &to[2]);
  EXPECT_EQ(to, "--abcdefgh--");
}

// Overlapping moves either way keep every byte, as memmove promises.
struct MoveCase {
  int to;
  int from;
  int count;
  const char* after;
};

class MemmoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MemmoveTest, KeepsEveryByteOfAnOverlappingRange) {
  const MoveCase& c = GetParam();
  std::string bytes = "0123456789";
  EXPECT_EQ(move(&bytes[c.to], &bytes[c.from], static_cast<std::size_t>(c.count)), &bytes[c.to]);
  EXPECT_EQ(bytes, c.after);
}

INSTANTIATE_TEST_SUITE_P(Moves, MemmoveTest,
                         ::testing::Values(MoveCase{0, 2, 6, "2345676789"},
                                           MoveCase{2, 0, 6, "0101234589"},
                                           MoveCase{3, 3, 4, "0123456789"},
                                           MoveCase{1, 0, 0, "0123456789"},
                                           MoveCase{5, 0, 5, "0123401234"}));

// The first byte that differs decides, as an unsigned byte.
TEST(CompilerSupportTest, MemcmpOrdersByTheFirstDifferentByte) {
  EXPECT_EQ(compare("abc", "abd", 0), 0);
  EXPECT_EQ(compare("abc", "abc", 3), 0);
  EXPECT_LT(compare("abc", "abd", 3), 0);
  EXPECT_GT(compare("abd", "abc", 3), 0);
  EXPECT_GT(compare("\x80", "\x7F", 1), 0);
  EXPECT_EQ(compare("abX", "abY", 2), 0);
}

}  // namespace
