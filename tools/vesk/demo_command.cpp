// vesk demo: the typical road of a host, call by call, on a scratch file.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "commands.h"
#include "exit_codes.h"

namespace vesk_tool {

namespace {

constexpr uint32_t kFillChunk = 65536;
// Sixteen chunks end at 1048576, exactly where the demo seeks to, so the seventeenth supplies the
// bytes it reads.
constexpr uint32_t kFillChunks = 17;  // 1114112 bytes, past 1049088
constexpr uint32_t kReadCount = 512;

// The position * 31 part repeats every 256 bytes; adding position / 512 makes distant blocks
// differ. Position 0 gives 0x00, position 512 gives 0x01.
unsigned char PatternByte(uint64_t position) {
  return static_cast<unsigned char>((position * 31 + (position >> 9)) & 0xFF);
}

std::string HandleText(VeskHandle handle) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(handle));
  return text;
}

std::string Quoted(const char* text) {
  return std::string("\"") + text + "\"";
}

struct DemoOutput {
  std::ostream& out;
  bool all_as_expected;
};

// Prints one call with its result. A single unexpected result makes all_as_expected false for the
// rest of the run, whatever follows.
void Report(DemoOutput& output, const std::string& call, const std::string& result,
            const std::string& note, bool as_expected) {
  output.out << "  " << call << "\n      -> " << result;
  if (!note.empty()) {
    output.out << "   " << note;
  }
  output.out << (as_expected ? "" : "   UNEXPECTED") << "\n";
  output.all_as_expected = output.all_as_expected && as_expected;
}

// Each write continues where the last one ended, so byte n of the file is PatternByte(n), which
// RunDemo relies on when it checks its read. The loop stops at the first short write, and the
// handle is closed either way.
bool FillScratchFile(const VeskApi& api, const std::string& name, std::ostream& err) {
  const VeskHandle handle = api.VeskOpenW(name.c_str());
  if (handle == 0 || handle == VESK_INVALID_HANDLE) {
    err << "vesk demo: cannot create the scratch file " << name << "\n";
    return false;
  }
  std::vector<unsigned char> chunk(kFillChunk);
  bool complete = true;
  for (uint32_t c = 0; c < kFillChunks && complete; ++c) {
    for (uint32_t k = 0; k < kFillChunk; ++k) {
      chunk[k] = PatternByte(uint64_t{c} * kFillChunk + k);
    }
    complete = api.VeskWrite(handle, chunk.data(), 0, kFillChunk) == kFillChunk;
  }
  api.VeskClose(handle);
  if (!complete) {
    err << "vesk demo: cannot fill the scratch file " << name << "\n";
  }
  return complete;
}

}  // namespace

// Fills the scratch file, then opens, seeks, reads, asks for the position and closes, checking
// each result against a known value. An unexpected result does not stop the later steps, except
// that a failed open skips those that need the handle.
int RunDemo(const VeskApi& api, std::ostream& out, std::ostream& err) {
  std::error_code error;
  const auto directory = std::filesystem::temp_directory_path(error);
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  // Without a folder for temporary files the scratch file goes into the current directory.
  std::filesystem::path scratch = error ? std::filesystem::path(".") : directory;
  scratch /= "vesk-demo-" + std::to_string(stamp) + ".bin";
  const std::string name = scratch.string();

  out << "Scratch file " << name << ": " << kFillChunk * kFillChunks
      << " bytes written through VeskOpenW and VeskWrite.\n";
  if (!FillScratchFile(api, name, err)) {
    return kExitTransferFailed;
  }
  out << "The typical road:\n";

  DemoOutput output{out, true};
  // Positions travel through this buffer as text: it is filled before VeskSeek and read after
  // VeskSeek and VeskGetPos, so it must outlive those calls.
  char number[VESK_NUMBER_BUFFER_SIZE] = {};
  char* registered = api.DllInit(number);
  Report(output, "DllInit(number_buffer)",
         registered == number ? "number_buffer" : "another address", "", registered == number);

  const VeskHandle handle = api.VeskOpenRW(name.c_str());
  const bool opened = handle != 0 && handle != VESK_INVALID_HANDLE;
  Report(output, "VeskOpenRW(" + Quoted(name.c_str()) + ")", HandleText(handle),
         "mode 3, position 0", opened);
  if (opened) {
    std::strcpy(number, "1048576");
    const VeskHandle seek_result = api.VeskSeek(handle);
    // The seek must return the same handle and also rewrite the number with a leading zero, so
    // "1048576" is expected back as "01048576".
    Report(output, "VeskSeek(" + HandleText(handle) + ") with " + Quoted("1048576"),
           HandleText(seek_result), "number buffer " + Quoted(number),
           seek_result == handle && std::strcmp(number, "01048576") == 0);

    // One byte longer than the read and filled with 0xEE, so that a zero in the last place shows
    // that the read itself put a NUL behind the data.
    std::vector<unsigned char> buffer(kReadCount + 1, 0xEE);
    const uint32_t read = api.VeskRead(handle, buffer.data(), 0, kReadCount);
    bool bytes_right = read == kReadCount && buffer[kReadCount] == 0;
    for (uint32_t k = 0; k < read && bytes_right; ++k) {
      // The expected byte follows from the offset in the file, so correct data from a wrong
      // position fails as well.
      bytes_right = buffer[k] == PatternByte(1048576 + uint64_t{k});
    }
    Report(output, "VeskRead(" + HandleText(handle) + ", buffer, 0, 512)", std::to_string(read),
           bytes_right ? "bytes 1048576 to 1049087, NUL behind them" : "wrong bytes", bytes_right);

    const int32_t has_slot = api.VeskGetPos(handle);
    // The read moved the position on by its length: 1048576 + 512 = 1049088.
    Report(output, "VeskGetPos(" + HandleText(handle) + ")", std::to_string(has_slot),
           "number buffer " + Quoted(number),
           has_slot == 1 && std::strcmp(number, "01049088") == 0);

    const int32_t closed = api.VeskClose(handle);
    Report(output, "VeskClose(" + HandleText(handle) + ")", std::to_string(closed), "slot freed",
           closed != 0);
  }
  // The error_code form keeps a failed removal from throwing; the exit code depends on the call
  // results alone.
  std::filesystem::remove(name, error);
  out << (output.all_as_expected ? "Every result as expected.\n" : "Some results unexpected.\n");
  return output.all_as_expected ? kExitSuccess : kExitTransferFailed;
}

// An answer of 0 is explained in the output but is not a failure, so the command still exits with
// success.
int RunInfo(const VeskApi& api, std::ostream& out) {
  const int32_t answer = api.Dll_Info();
  out << "Dll_Info() -> " << answer;
  if (answer == 0) {
    out << "   (no box could be shown: no terminal or display)";
  }
  out << "\n";
  return kExitSuccess;
}

}  // namespace vesk_tool
