// Any bytes, of any length, as the number text: read by the decimal reader,
// by the seek's own reading of plain digits and by VeskSeek on a real file.
// Checks that nothing is written outside storage (the sanitizer watches an
// exactly sized buffer), that the reading is the defined one, that every
// rendering reads back as its value, and that the tracked position and the
// echo always say where the system's pointer is.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "files/file_table.h"
#include "interface/work_state.h"
#include "model/reference_decimal.h"
#include "number/decimal_text.h"
#include "number/digit_words.h"
#include "number/plain_digits.h"
#include "platform/system.h"
#include "support/scratch_directory.h"
#include "vesk.h"

namespace {

void Check(bool condition, const char* what, const std::string& text) {
  if (!condition) {
    std::fprintf(stderr, "decimal_text_fuzzer: %s for text \"%s\"\n", what, text.c_str());
    std::abort();
  }
}

struct SeekFile {
  vesk_test::ScratchDirectory directory;
  VeskHandle handle = 0;
};

SeekFile& File() {
  static SeekFile* file = [] {
    auto* made = new SeekFile;
    made->handle = VeskOpenRW(made->directory.PathOf("seek.bin").c_str());
    return made;
  }();
  return *file;
}

std::int64_t SystemPointer(VeskHandle handle) {
  std::uint32_t high = 0;
  std::uint32_t low = 0;
  const bool moved =
      vesk::platform::SetSystemFilePointer(handle, 0, &high, vesk::platform::kFileCurrent, &low);
  return moved ? static_cast<std::int64_t>((std::uint64_t{high} << 32) | low) : -1;
}

// Text as hosts write a position: 1 to 18 digits, no leading zero but "0".
bool IsPlainDigits(const std::string& text) {
  if (text.empty() || text.size() > vesk::kFormDigits || (text[0] == '0' && text.size() > 1)) {
    return false;
  }
  for (const char character : text) {
    if (character < '0' || character > '9') {
      return false;
    }
  }
  return true;
}

// A number buffer holding the text: its 21 bytes, or as many as a longer
// text takes, and not one more (the sanitizer watches them), with digits
// behind the NUL, where a reading that misses the NUL goes wrong.
struct NumberBuffer {
  std::size_t size;
  std::unique_ptr<char[]> bytes;
};

NumberBuffer Holding(const std::string& text) {
  const std::size_t size =
      text.size() + 1 > VESK_NUMBER_BUFFER_SIZE ? text.size() + 1 : VESK_NUMBER_BUFFER_SIZE;
  NumberBuffer buffer{size, std::make_unique<char[]>(size)};
  std::memset(buffer.bytes.get(), '7', size);
  std::memcpy(buffer.bytes.get(), text.c_str(), text.size() + 1);
  return buffer;
}

// The seek's own reading of plain text and its echo, apart from the file,
// whose system may refuse a far position and so replace the echo.
void CheckSeekText(const std::string& text, const std::optional<std::int64_t>& expected) {
  const NumberBuffer before = Holding(text);
  const NumberBuffer buffer = Holding(text);
  vesk::WorkValue = vesk::WorkValueHalves{0x01234567, 0x89ABCDEF};
  const int digits = vesk::ParsePlainDigits(buffer.bytes.get());
  Check((digits != 0) == IsPlainDigits(text), "the seek's reading took the wrong texts", text);
  if (digits == 0) {
    Check(std::memcmp(buffer.bytes.get(), before.bytes.get(), buffer.size) == 0 &&
              vesk::WorkValue.low == 0x01234567 && vesk::WorkValue.high == 0x89ABCDEF,
          "text the seek's reading left alone was changed", text);
    return;
  }
  Check(digits == static_cast<int>(text.size()), "the seek's reading miscounted", text);
  Check(vesk::WorkValueWhole() == *expected, "the seek's reading gave the wrong value", text);
  if (digits % 2 == 1 && text != "0") {
    vesk::PutZeroInFront(buffer.bytes.get(), digits);
  }
  const std::string echo = vesk_model::RenderDecimal(*expected);
  Check(echo == buffer.bytes.get(), "the seek's echo is wrong", text);
  Check(std::memcmp(buffer.bytes.get() + echo.size() + 1, before.bytes.get() + echo.size() + 1,
                    buffer.size - echo.size() - 1) == 0,
        "the seek's echo wrote behind its NUL", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data),
                         strnlen(reinterpret_cast<const char*>(data), size));
  const auto expected = vesk_model::ReadDecimal(text);

  // The reader on its own.
  const NumberBuffer exact = Holding(text);
  vesk::WorkValue = vesk::WorkValueHalves{0x01234567, 0x89ABCDEF};
  const bool in_form = vesk::ParseDecimal(exact.bytes.get());
  Check(in_form == expected.has_value(), "the reader's verdict on the form is wrong", text);
  if (in_form) {
    Check(vesk::WorkValueWhole() == *expected, "the reader gave the wrong value", text);
    // Its rendering, into exactly 21 bytes, reads back as the value.
    auto rendering = std::make_unique<char[]>(VESK_NUMBER_BUFFER_SIZE);
    vesk::FormatDecimal(rendering.get());
    Check(vesk_model::RenderDecimal(*expected) == rendering.get(), "the rendering is wrong", text);
    Check(vesk::ParseDecimal(rendering.get()) && vesk::WorkValueWhole() == *expected,
          "the rendering does not read back", text);
  } else {
    Check(vesk::WorkValue.low == 0x01234567 && vesk::WorkValue.high == 0x89ABCDEF,
          "text outside the form changed the work value", text);
  }

  CheckSeekText(text, expected);

  // Any 64-bit value renders within the 21 bytes of the buffer.
  if (size >= 8) {
    std::int64_t value = 0;
    std::memcpy(&value, data, sizeof value);
    auto rendering = std::make_unique<char[]>(VESK_NUMBER_BUFFER_SIZE);
    vesk::SetWorkValueWhole(value);
    vesk::FormatDecimal(rendering.get());
    Check(std::strlen(rendering.get()) <= 20, "a rendering is longer than 20 characters", text);
  }

  // VeskSeek with the text in a host buffer of at least 21 bytes.
  SeekFile& file = File();
  const std::size_t buffer_size = text.size() + 1 > 21 ? text.size() + 1 : 21;
  auto buffer = std::make_unique<char[]>(buffer_size);
  std::memcpy(buffer.get(), text.c_str(), text.size() + 1);
  DllInit(buffer.get());
  const std::int64_t before = vesk::FindSlot(file.handle)->position;
  Check(VeskSeek(file.handle) == file.handle, "VeskSeek returned another handle", text);
  const std::int64_t after = vesk::FindSlot(file.handle)->position;
  Check(after == SystemPointer(file.handle), "the tracked position left the system's pointer",
        text);
  if (in_form) {
    // Where the system refuses the move, nothing moves and the echo is the
    // position in force, as for text outside the form.
    Check(after == *expected || after == before, "VeskSeek moved somewhere else", text);
    Check(vesk_model::RenderDecimal(after) == buffer.get(), "the echo is not the position set",
          text);
  } else {
    Check(after == before, "text outside the form moved the file", text);
    Check(vesk_model::RenderDecimal(before) == buffer.get(), "the echo is not the position", text);
  }
  DllInit(nullptr);
  return 0;
}
