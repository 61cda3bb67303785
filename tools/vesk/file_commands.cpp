// vesk size, read, write and truncate: byte-level work on files of any
// size, through the library only, with positions as decimal text.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "commands.h"
#include "exit_codes.h"
#include "file_names.h"
#include "number_text.h"
#include "output_check.h"
#include "progress.h"

namespace vesk_tool {

namespace {

constexpr uint32_t kChunk = 65536;

enum class Access { kRead, kReadWrite };

// Open registers number with the library, which then leaves its numeric answers there. The object
// must therefore stay at its address while the file is in use, and is passed on by reference or
// pointer.
struct OpenFile {
  const VeskApi& api;
  VeskHandle handle;
  char number[VESK_NUMBER_BUFFER_SIZE];
};

// If the system cannot answer, exists returns false with the error set, so the file counts as
// missing.
bool FileExists(const std::string& file) {
  std::error_code error;
  return std::filesystem::exists(SystemPath(file), error);
}

// A missing file is reported before anything is opened: VeskOpenRW would
// create it, and a failed command must leave the file system as it was.
int MissingFile(const std::string& command, const std::string& file, std::ostream& err) {
  err << "vesk " << command << ": no such file: " << ShownName(file)
      << "\n(check the name; vesk works on files that exist)\n";
  return kExitMissingFile;
}

// Turns the library's two failure values into exit codes: 0 for a full table, VESK_INVALID_HANDLE
// for a refused open. The handle is kept in *open even then, so Close can follow any outcome.
int Open(const std::string& command, const std::string& file, Access access, OpenFile* open,
         std::ostream& err) {
  if (!FileExists(file)) {
    return MissingFile(command, file, err);
  }
  // Registered at each open, because the buffer belongs to this command's OpenFile.
  open->api.DllInit(open->number);
  open->handle = access == Access::kRead ? open->api.VeskOpenR(file.c_str())
                                         : open->api.VeskOpenRW(file.c_str());
  if (open->handle == 0) {
    err << "vesk " << command << ": the library's table of open files is full\n(it holds "
        << VESK_FILE_TABLE_SLOTS << "; another command of this process keeps files open)\n";
    return kExitTableFull;
  }
  if (open->handle == VESK_INVALID_HANDLE) {
    // The file may have vanished between the first check and the open; it is then reported as
    // missing, not as refused.
    if (!FileExists(file)) {
      return MissingFile(command, file, err);
    }
    err << "vesk " << command << ": the system refused to open " << ShownName(file)
        << " (no access, or another program holds it)\n(check its permissions, or close the "
           "program that has it open)\n";
    return kExitRefusedOpen;
  }
  return kExitSuccess;
}

// VeskGetSiz leaves the size as text in the number buffer, and text that does not parse is the
// sign of failure. *size is set only on success.
bool Size(OpenFile& open, uint64_t* size) {
  open.api.VeskGetSiz(open.handle);
  const auto parsed = ParsePositionArgument(PlainDecimal(open.number));
  if (!parsed) {
    return false;
  }
  *size = *parsed;
  return true;
}

// Success is judged by the number buffer and not by what VeskSeek returns: the text found there
// afterwards must name the position that was asked for.
bool SeekTo(OpenFile& open, uint64_t position) {
  const std::string text = std::to_string(position);
  // The extra byte copies the NUL, without which digits of an earlier, longer number would remain
  // behind the new one.
  std::memcpy(open.number, text.c_str(), text.size() + 1);
  open.api.VeskSeek(open.handle);
  return PlainDecimal(open.number) == text;
}

// Reports a malformed number itself, so on an empty result the caller only has to return the exit
// code.
std::optional<uint64_t> Argument(const std::string& command, const char* what,
                                 const std::string& text, std::ostream& err) {
  auto value = ParsePositionArgument(text);
  if (!value) {
    err << "vesk " << command << ": " << what << " must be a decimal number from 0 to "
        << VESK_LARGEST_NUMBER << ", not \"" << text
        << "\"\n(digits only, such as 4096: no sign, blank or point)\n";
  }
  return value;
}

// Opens, learns the size (at *size) and moves to position, refusing
// positions behind the end of the file before anything is transferred.
int OpenAt(const std::string& command, const std::string& file, Access access, uint64_t position,
           OpenFile* open, uint64_t* size, std::ostream& err) {
  if (const int code = Open(command, file, access, open, err); code != kExitSuccess) {
    return code;
  }
  // From here on the file is open, and a failure leaves it so; the caller closes it whatever code
  // comes back.
  if (!Size(*open, size)) {
    err << "vesk " << command << ": the system cannot tell the size of " << ShownName(file) << "\n";
    return kExitTransferFailed;
  }
  // The end itself is allowed: in a file of 100 bytes position 100 passes, so that write can
  // append and read gives nothing, while 101 is refused.
  if (position > *size) {
    err << "vesk " << command << ": position " << position << " is past the end of "
        << ShownName(file) << " (" << *size << " bytes)\n(use a position from 0 to " << *size
        << ")\n";
    return kExitPastEnd;
  }
  if (!SeekTo(*open, position)) {
    err << "vesk " << command << ": the system refused to move to position " << position << "\n";
    return kExitTransferFailed;
  }
  return kExitSuccess;
}

// Skips both failure values, so a command can call this on its common way out even when the open
// failed.
void Close(OpenFile& open) {
  if (open.handle != 0 && open.handle != VESK_INVALID_HANDLE) {
    open.api.VeskClose(open.handle);
  }
}

// Shows up to 16 bytes as the position in hexadecimal, two groups of eight byte values and the
// same bytes as text. A count above 16 would run past the byte columns.
void PrintHexLine(uint64_t position, const unsigned char* bytes, uint32_t count,
                  std::ostream& out) {
  char line[96];
  int used =
      std::snprintf(line, sizeof line, "%016llX ", static_cast<unsigned long long>(position));
  for (uint32_t k = 0; k < 16; ++k) {
    // Missing bytes become blanks of the same width, so the text column of a short last line stays
    // aligned. The text built is 17 + 15 * 3 + 4 = 66 characters for any count, within the 96 of
    // line.
    used += k < count ? std::snprintf(line + used, sizeof line - static_cast<size_t>(used),
                                      k == 8 ? "  %02X" : " %02X", bytes[k])
                      : std::snprintf(line + used, sizeof line - static_cast<size_t>(used),
                                      k == 8 ? "    " : "   ");
  }
  out << line << "  |";
  for (uint32_t k = 0; k < count; ++k) {
    // Only printable ASCII, 0x20 to 0x7E, is shown as it is; control bytes could upset a terminal.
    out << (bytes[k] >= 0x20 && bytes[k] < 0x7F ? static_cast<char>(bytes[k]) : '.');
  }
  out << "|\n";
}

}  // namespace

int RunSize(const VeskApi& api, const std::string& file, std::ostream& out, std::ostream& err) {
  OpenFile open{api, 0, {}};
  int code = Open("size", file, Access::kRead, &open, err);
  uint64_t size = 0;
  if (code == kExitSuccess && !Size(open, &size)) {
    err << "vesk size: the system cannot tell the size of " << ShownName(file) << "\n";
    code = kExitTransferFailed;
  }
  Close(open);
  // The number is printed only on success, so a script never takes a size from a failed command.
  if (code == kExitSuccess) {
    out << size << "\n";
  }
  return code;
}

int RunRead(const VeskApi& api, const std::string& file, const std::string& position_text,
            const std::optional<std::string>& count_text, bool raw, std::ostream& out,
            std::ostream& err) {
  // Both numbers are checked before the file is opened, so a malformed one costs no library call.
  const auto position = Argument("read", "POS", position_text, err);
  if (!position) {
    return kExitMalformedNumber;
  }
  // No COUNT: everything from POS to the end of the file.
  std::optional<std::uint64_t> count;
  if (count_text) {
    count = Argument("read", "COUNT", *count_text, err);
    if (!count) {
      return kExitMalformedNumber;
    }
  }
  OpenFile open{api, 0, {}};
  uint64_t size = 0;
  int code = OpenAt("read", file, Access::kRead, *position, &open, &size, err);
  if (code == kExitSuccess && !count) {
    // OpenAt has refused positions past the end, so this cannot wrap: size 1000 and POS 400 leave
    // 600 bytes.
    count = size - *position;
  }
  // One byte more than the largest read, because the library puts a NUL behind the bytes it
  // delivers.
  std::vector<unsigned char> buffer(kChunk + 1);
  uint64_t done = 0;
  // count may still be empty when OpenAt failed, so it is looked at only after success.
  Progress progress(code == kExitSuccess ? *count : 0);
  while (code == kExitSuccess && done < *count) {
    // A count of 70000 is read as 65536 and then 4464 bytes.
    const auto want = static_cast<uint32_t>(*count - done < kChunk ? *count - done : kChunk);
    const uint32_t got = api.VeskRead(open.handle, buffer.data(), 0, want);
    if (raw) {
      out.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(got));
    } else {
      // 20 bytes give a line of 16 and one of 4. The address uses done before this chunk is added
      // to it.
      for (uint32_t k = 0; k < got; k += 16) {
        PrintHexLine(*position + done + k, buffer.data() + k, got - k < 16 ? got - k : 16, out);
      }
    }
    done += got;
    progress.Moved(done);
    // Reading on would only fill a file nobody gets.
    if (!out && !OutputReachedItsFile(out, err)) {
      code = kExitTransferFailed;
    } else if (got < want) {
      // A COUNT that runs past the end is no error: what there is gets printed and the code stays
      // success.
      break;  // end of file
    }
  }
  Close(open);
  return code;
}

int RunWrite(const VeskApi& api, const std::string& file, const std::string& position_text,
             std::istream& in, std::ostream& err) {
  const auto position = Argument("write", "POS", position_text, err);
  if (!position) {
    return kExitMalformedNumber;
  }
  OpenFile open{api, 0, {}};
  uint64_t size = 0;
  int code = OpenAt("write", file, Access::kReadWrite, *position, &open, &size, err);
  std::vector<char> buffer(kChunk);
  uint64_t written = 0;
  Progress progress(0);
  while (code == kExitSuccess && in) {
    // At the end of input this read fails the stream but gcount still tells how many bytes came,
    // so a last partial chunk is written before the loop condition stops.
    in.read(buffer.data(), kChunk);
    const auto got = static_cast<uint32_t>(in.gcount());
    if (got == 0) {
      break;
    }
    const uint32_t put = api.VeskWrite(open.handle, buffer.data(), 0, got);
    // Counted before the check, so the message names the bytes that really arrived. They stay in
    // the file after a failure.
    written += put;
    progress.Moved(written);
    if (put != got) {
      err << "vesk write: only " << written << " bytes written to " << ShownName(file)
          << " (disk full or a size limit)\n(make room, or write less)\n";
      code = kExitTransferFailed;
    }
  }
  Close(open);
  return code;
}

int RunTruncate(const VeskApi& api, const std::string& file, const std::string& size_text,
                std::ostream& err) {
  const auto size = Argument("truncate", "SIZE", size_text, err);
  if (!size) {
    return kExitMalformedNumber;
  }
  OpenFile open{api, 0, {}};
  // Open and not OpenAt, because SIZE may lie past the present end, which OpenAt refuses.
  int code = Open("truncate", file, Access::kReadWrite, &open, err);
  if (code == kExitSuccess && !SeekTo(open, *size)) {
    err << "vesk truncate: the system refused to move to " << *size << "\n";
    code = kExitTransferFailed;
  }
  // VeskSetEOF is given no size; it ends the file at the current position. It must therefore run
  // only after the seek succeeded, or the file would be cut elsewhere.
  if (code == kExitSuccess && api.VeskSetEOF(open.handle) == 0) {
    err << "vesk truncate: the system refused to end " << ShownName(file) << " at " << *size
        << "\n";
    code = kExitTransferFailed;
  }
  Close(open);
  return code;
}

}  // namespace vesk_tool
