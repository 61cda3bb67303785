/*
 * Builds sequences of file calls, either from a seeded random generator or from raw bytes, and
 * turns them into text for people to read. GenerateOperations fills each Operation through the
 * Pick helpers, while DecodeOperations cuts the same fields out of 8-byte headers. Neither opens a
 * file nor holds a handle: an Operation only names its target, which is resolved when the sequence
 * is replayed. The helpers share just the generator passed to them, so adding, dropping or
 * reordering a draw changes the sequence a seed yields.
 */
#include "model/operations.h"

#include <algorithm>
#include <cstdio>

#include "model/reference_decimal.h"

namespace vesk_model {

namespace {

const char* CallName(Call call) {
  switch (call) {
    case Call::kOpenR:
      return "VeskOpenR";
    case Call::kOpenW:
      return "VeskOpenW";
    case Call::kOpenRW:
      return "VeskOpenRW";
    case Call::kRead:
      return "VeskRead";
    case Call::kWrite:
      return "VeskWrite";
    case Call::kClose:
      return "VeskClose";
    case Call::kGetSiz:
      return "VeskGetSiz";
    case Call::kGetPos:
      return "VeskGetPos";
    case Call::kSeek:
      return "VeskSeek";
    case Call::kSetEOF:
      return "VeskSetEOF";
  }
  return "?";
}

// The index is printed as stored, before it is reduced to the number of handles open at that
// point.
std::string TargetName(const Operation& operation) {
  switch (operation.target) {
    case Target::kOpenHandle:
      return "open handle #" + std::to_string(operation.index);
    case Target::kClosedHandle:
      return "closed handle #" + std::to_string(operation.index);
    case Target::kZero:
      return "handle 0";
    case Target::kAllOnes:
      return "handle 0xFFFFFFFF";
    case Target::kMadeUp:
      return "made-up handle";
    case Target::kPipe:
      return "the pipe";
  }
  return "?";
}

// Memory that ends anywhere from the transfer address to one past the
// NUL's byte, now and then.
std::uint32_t PickRoom(std::mt19937_64& random, std::uint32_t count) {
  if (random() % 5 != 0) {
    return kEnoughRoom;
  }
  // With a count of 100 this gives 0 to 101, and 101 just holds the bytes and the NUL. The sum is
  // taken in 64 bits because a count near the top of 32 bits would wrap, and 0xFFFFFFFE would then
  // divide by zero.
  return static_cast<std::uint32_t>(random() % (std::uint64_t{count} + 2));
}

constexpr std::int64_t kFourGiB = 4294967296;

// Positions where files and their ends are interesting: small ones, around
// the current sizes, around 4 GiB, far out (up to 2^40, which every file
// system in use accepts as a pointer), and beyond what some file systems
// accept (ext4 refuses a pointer past 16 TiB).
std::int64_t PickPosition(std::mt19937_64& random) {
  static const std::int64_t kBeyondSome[] = {(std::int64_t{1} << 44) + 4096, std::int64_t{1} << 50,
                                             999999999999999999};
  switch (random() % 9) {
    case 8:
      return kBeyondSome[random() % 3];
    case 0:
      return 0;
    case 1:
    case 2:
      return static_cast<std::int64_t>(random() % 200);
    case 3:
    case 4:
      return static_cast<std::int64_t>(random() % 70000);
    case 5:
      // Gives 4294967288 to 4294967303: eight positions that still fit in 32 bits and eight that
      // do not.
      return kFourGiB - 8 + static_cast<std::int64_t>(random() % 16);
    case 6:
      return static_cast<std::int64_t>(random() % (std::int64_t{1} << 40));
    default:
      return static_cast<std::int64_t>(random() % 1100);
  }
}

// Texts in the form, in all the spellings hosts use, and outside it.
std::string PickText(std::mt19937_64& random) {
  const std::int64_t value = PickPosition(random);
  switch (random() % 10) {
    case 0:
      return RenderDecimal(value);
    case 1:
      // Zeros and blanks in front leave the value as it is, since their low four bits are 0, but
      // with 24 zeros and 18 digits the text reaches 42 characters.
      return std::string(1 + random() % 24, '0') + std::to_string(value);
    case 2:
      return std::string(1 + random() % 3, ' ') + std::to_string(value);
    case 3:
      return random() % 2 == 0 ? "" : "0";
    case 4: {
      static const char* const kOutside[] = {
          "-5", "+5", "1.5", "12:00", "?", "1000000000000000000", "99999999999999999999",
          "5-", "/"};
      // Each of these has a character whose low four bits exceed 9, or a value of 10^18 or more.
      return kOutside[random() % (sizeof kOutside / sizeof kOutside[0])];
    }
    case 5: {
      std::string text = std::to_string(value);
      // The low four bits of these characters are 0, or 1 for 'A', so the text stays in the form
      // but its value may change: "123" with 'p' in the middle reads as 103.
      text[random() % text.size()] = "@PpA`"[random() % 5];
      return text;
    }
    default:
      return std::to_string(value);
  }
}

std::uint32_t PickCount(std::mt19937_64& random) {
  switch (random() % 6) {
    case 0:
      return 0;
    case 1:
      return static_cast<std::uint32_t>(1 + random() % 16);
    case 2:
      return static_cast<std::uint32_t>(random() % 70000);
    default:
      return static_cast<std::uint32_t>(random() % 1500);
  }
}

Target PickTarget(std::mt19937_64& random, Call call) {
  // For a read or a write, rolls 0 to 2 mean the pipe; for other calls they fall through to an
  // open handle, which then takes 15 rolls in 20 instead of 12.
  const auto roll = random() % 20;
  if (roll < 3 && (call == Call::kRead || call == Call::kWrite)) {
    return Target::kPipe;
  }
  if (roll < 15) {
    return Target::kOpenHandle;
  }
  if (roll < 17) {
    return Target::kClosedHandle;
  }
  return roll == 17 ? Target::kZero : roll == 18 ? Target::kAllOnes : Target::kMadeUp;
}

}  // namespace

std::vector<Operation> GenerateOperations(std::mt19937_64& random, std::size_t count) {
  // Repeated entries are weights: 3 of the 16 are kOpenRW, so opens for both reading and writing
  // come up more often than the other opens.
  static const Call kCalls[] = {Call::kOpenR,  Call::kOpenW, Call::kOpenRW, Call::kOpenRW,
                                Call::kOpenRW, Call::kRead,  Call::kRead,   Call::kWrite,
                                Call::kWrite,  Call::kClose, Call::kClose,  Call::kGetSiz,
                                Call::kGetPos, Call::kSeek,  Call::kSeek,   Call::kSetEOF};
  std::vector<Operation> operations;
  operations.reserve(count);
  // The count only ends the loops and feeds no draw, so a smaller count with the same seed gives
  // the beginning of the longer sequence. A burst is cut short at the limit, which keeps the
  // result at exactly count calls.
  while (operations.size() < count) {
    Operation operation{};
    operation.call = kCalls[random() % (sizeof kCalls / sizeof kCalls[0])];
    operation.file = static_cast<int>(random() % kModelFiles);
    operation.target = PickTarget(random, operation.call);
    operation.index = static_cast<std::uint32_t>(random() % 64);
    operation.count = PickCount(random);
    operation.room = PickRoom(random, operation.count);
    operation.text = PickText(random);
    operation.data_seed = static_cast<std::uint32_t>(random());
    // Now and then a burst of opens fills the table to its twentieth open.
    const int repeat = operation.call == Call::kOpenRW && random() % 25 == 0 ? 21 : 1;
    for (int k = 0; k < repeat && operations.size() < count; ++k) {
      operations.push_back(operation);
    }
  }
  return operations;
}

std::vector<Operation> DecodeOperations(const std::uint8_t* data, std::size_t size) {
  // Each call takes a fixed header of 8 bytes; a seek's text follows, as
  // many bytes as the header says.
  std::vector<Operation> operations;
  std::size_t at = 0;
  // A tail shorter than a header is ignored, and the cap bounds the replay however long the input
  // is.
  while (at + 8 <= size && operations.size() < 400) {
    const std::uint8_t* header = data + at;
    at += 8;
    Operation operation{};
    // The cast relies on Call having ten enumerators numbered from 0; the divisor must follow if
    // one is added. The same holds for Target and 6 below.
    operation.call = static_cast<Call>(header[0] % 10);
    operation.file = header[1] % kModelFiles;
    // One byte serves twice: its remainder by 6 is the target, its quotient decides whether the
    // memory ends early. A byte of 50 gives kZero, and its quotient 8 bounds the room.
    operation.target = static_cast<Target>(header[2] % 6);
    operation.index = header[3];
    // Two bytes, low one first, reach at most 65535, so the divisor 70000 leaves them unchanged.
    // Bytes 0x10 and 0x27 make 10000, which 1500 reduces to 1000.
    operation.count = (std::uint32_t{header[4]} | std::uint32_t{header[5]} << 8) %
                      (header[6] % 4 == 0 ? 70000u : 1500u);
    operation.data_seed = header[7];
    // One input in eight hands memory that ends, anywhere up to the NUL.
    operation.room = header[2] / 6 % 8 == 0
                         ? (std::uint32_t{header[3]} << 8 | header[7]) % (operation.count + 2)
                         : kEnoughRoom;
    if (operation.call == Call::kSeek) {
      const std::size_t length = std::min<std::size_t>(header[6] % 32, size - at);
      // A NUL ends the text, as it would in the host's buffer.
      for (std::size_t k = 0; k < length && data[at + k] != 0; ++k) {
        operation.text.push_back(static_cast<char>(data[at + k]));
      }
      // Skips the full length even when a NUL stopped the copy, so where the next header starts
      // does not depend on the text's contents.
      at += length;
    }
    operations.push_back(operation);
  }
  return operations;
}

std::string Describe(const Operation& operation) {
  std::string line = CallName(operation.call);
  switch (operation.call) {
    case Call::kOpenR:
    case Call::kOpenW:
    case Call::kOpenRW:
      return line + "(file" + std::to_string(operation.file) + ")";
    case Call::kRead:
    case Call::kWrite:
      return line + "(" + TargetName(operation) + ", count " + std::to_string(operation.count) +
             (operation.room == kEnoughRoom
                  ? std::string()
                  : ", memory ending " + std::to_string(operation.room) + " bytes in") +
             ")";
    case Call::kSeek: {
      std::string shown;
      for (const char character : operation.text) {
        char escaped[8];
        // The cast to unsigned char keeps a byte such as 0x80 from being sign-extended, so an
        // escape is always four characters and fits in the buffer with its NUL.
        std::snprintf(escaped, sizeof escaped,
                      character >= 0x20 && character < 0x7F ? "%c" : "\\x%02X",
                      static_cast<unsigned char>(character));
        shown += escaped;
      }
      return line + "(" + TargetName(operation) + ") with \"" + shown + "\"";
    }
    default:
      return line + "(" + TargetName(operation) + ")";
  }
}

std::string DescribeAll(const std::vector<Operation>& operations) {
  std::string text;
  for (std::size_t k = 0; k < operations.size(); ++k) {
    // Numbered from 1, while Mismatch::step counts from 0: step 4 is the call printed as 5.
    text += "  " + std::to_string(k + 1) + ". " + Describe(operations[k]) + "\n";
  }
  return text;
}

}  // namespace vesk_model
