/*
 * Opens the benchmark files, prepares positions and values, and wraps each side of a comparison in
 * a Batch that takes a call count. One static Fixture carries the handles, buffers and inputs,
 * because the batches run after MakeCases has returned. VeskSeek takes no position argument: a
 * case first writes decimal text into the number buffer registered with DllInit, and VeskGetSiz
 * leaves its answer in that same buffer. Closing goes through a plain function given to
 * SetFileCloser, which reaches the fixture by a namespace-level pointer.
 */
#include "cases.h"

#include <charconv>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "interface/work_state.h"
#include "number/decimal_text.h"
#include "vesk.h"

namespace vesk_bench {

namespace {

// Stops the compiler from dropping a result nobody reads.
template <typename Value>
void Keep(const Value& value) {
  // The empty asm adds no instruction of its own. Its input forces the value to be computed, and
  // the memory clobber makes the compiler finish pending stores, such as digits written into a
  // text buffer.
  asm volatile("" : : "g"(value) : "memory");
}

// Wraps the array so that a vector can hold the texts side by side, without a separate allocation
// for each.
struct NumberText {
  char bytes[VESK_NUMBER_BUFFER_SIZE];
};

// Everything a case needs lives here for the whole run.
struct Fixture {
  // The one buffer registered with DllInit. Every batch that seeks through Vesk overwrites it, so
  // a batch must set its own text before each VeskSeek and not rely on what an earlier one left.
  char number[VESK_NUMBER_BUFFER_SIZE] = {};
  // One byte longer than the largest transfer, 65536 bytes. A larger chunk in MakeCases needs a
  // larger buffer here.
  std::vector<char> buffer = std::vector<char>((1 << 16) + 1);
  std::string sequential_path;
  std::string random_path;
  VeskHandle sequential = 0;
  SystemFile sequential_system{};
  VeskHandle random = 0;
  SystemFile random_system{};
  std::vector<std::uint64_t> positions;  // 512-byte aligned, past 4 GiB as often as not
  std::vector<std::string> position_texts;
  // The same texts in number buffers, as the reading is given them.
  std::vector<NumberText> position_numbers;
  // Nineteen opens of the random file: the first and the last slot.
  VeskHandle first_slot = 0;
  // Both slot handles are copies: first_slot equals sequential and last_slot equals the final
  // entry of extra_slots. They are therefore not closed on their own.
  VeskHandle last_slot = 0;
  std::vector<VeskHandle> extra_slots;  // the third to the nineteenth
  std::vector<std::int64_t> seven_digit_values;
  std::vector<std::int64_t> eighteen_digit_values;
};

// Both 0 and VESK_INVALID_HANDLE count as a refusal, so a caller need not test the handle again.
VeskHandle OpenRw(const std::string& path) {
  const VeskHandle handle = VeskOpenRW(path.c_str());
  if (handle == 0 || handle == VESK_INVALID_HANDLE) {
    Fail("VeskOpenRW refused " + path);
  }
  return handle;
}

// Writes the position as terminated decimal text. to_chars is given one byte less than the buffer
// and returns the end of the digits, so there is room left for the terminator.
void SetPosition(char* number, std::uint64_t position) {
  *std::to_chars(number, number + VESK_NUMBER_BUFFER_SIZE - 1, position).ptr = '\0';
}

// Sequential transfers, every batch from the start of the file (and from the
// start again once the file is through): both sides of a round move the
// same bytes of the same pages.
Batch VeskSequential(Fixture& f, VeskHandle handle, std::uint32_t chunk, bool writing) {
  return [&f, handle, chunk, writing](std::uint64_t count) {
    std::strcpy(f.number, "0");
    VeskSeek(handle);
    std::uint64_t at = 0;
    for (std::uint64_t k = 0; k < count; ++k) {
      // Checked before the transfer, so no call crosses the end of the file: a read is not cut
      // short and a write does not make the file grow. With 65536-byte chunks the file holds 1024
      // transfers, and the 1025th goes back to 0.
      if (at + chunk > kSequentialFileSize) {
        std::strcpy(f.number, "0");
        VeskSeek(handle);
        at = 0;
      }
      Keep(writing ? VeskWrite(handle, f.buffer.data(), 0, chunk)
                   : VeskRead(handle, f.buffer.data(), 0, chunk));
      at += chunk;
    }
  };
}

// Mirrors VeskSequential, with the same wrap test and so the same offsets for a given count. A
// change to the offsets on one side has to be made on the other, or the two would no longer move
// the same bytes.
Batch SystemSequential(Fixture& f, SystemFile file, std::uint32_t chunk, bool writing) {
  return [&f, file, chunk, writing](std::uint64_t count) {
    SeekSystemFile(file, 0);
    std::uint64_t at = 0;
    for (std::uint64_t k = 0; k < count; ++k) {
      if (at + chunk > kSequentialFileSize) {
        SeekSystemFile(file, 0);
        at = 0;
      }
      Keep(writing ? WriteSystemFile(file, f.buffer.data(), chunk)
                   : ReadSystemFile(file, f.buffer.data(), chunk));
      at += chunk;
    }
  };
}

// The closer takes no arguments, so this pointer is how it finds the fixture, which is a static
// local of MakeCases. It has to be set before the closer can run.
Fixture* fixture = nullptr;

// Closes each handle once: the random file's, the seventeen extra ones, then the sequential one,
// which is also first_slot. DllInit(nullptr) comes after every VeskClose, when no open handle is
// left that could need the number buffer.
void CloseFixtureFiles() {
  Fixture& f = *fixture;
  VeskClose(f.random);
  for (const VeskHandle handle : f.extra_slots) {
    VeskClose(handle);
  }
  VeskClose(f.sequential);
  CloseSystemFile(f.sequential_system);
  CloseSystemFile(f.random_system);
  DllInit(nullptr);
}

constexpr std::uint32_t kRandomRead = 512;
// Powers of two, so that picking the next one costs a mask, not a division.
constexpr std::size_t kPositions = 4096;
// Valid only while the count is a power of two: k & 4095 equals k % 4096, so k = 4097 picks entry
// 1. With another count the mask would skip entries.
constexpr std::size_t kPositionMask = kPositions - 1;
constexpr std::size_t kValues = 1024;
constexpr std::size_t kValueMask = kValues - 1;

}  // namespace

// Meant to be called once per process: the fixture is static, so a second call would append to its
// vectors and overwrite handles that are still open.
std::vector<PairedCase> MakeCases(const vesk_test::ScratchDirectory& scratch, bool quick) {
  // Static, so the lambdas below can use it without a capture and the references and pointers kept
  // in returned batches stay valid.
  static Fixture f;
  // A quick run shrinks the random file to 64 MiB, so its positions have at most 8 digits and stay
  // far below 4 GiB; a full run reaches 10 digits.
  const std::uint64_t random_size = quick ? (64ull << 20) : kRandomFileSize;
  f.sequential_path = MakeFile(scratch, "sequential.bin", kSequentialFileSize, kSequentialFileSize);
  f.random_path = MakeFile(scratch, "random.bin", random_size, 64ull << 20);
  // Registered before the first open, and with storage that outlasts every handle, since later
  // seeks and size queries work through this buffer.
  DllInit(f.number);
  f.sequential = OpenRw(f.sequential_path);
  f.sequential_system = OpenSystemFile(f.sequential_path);
  f.random = OpenRw(f.random_path);
  f.random_system = OpenSystemFile(f.random_path);
  f.first_slot = f.sequential;
  // The sequential file has the first slot and the random one the second;
  // seventeen more opens fill the table.
  for (int k = 3; k <= 19; ++k) {
    // Overwritten on each pass, so it ends as the nineteenth handle, while extra_slots keeps all
    // seventeen for closing.
    f.last_slot = OpenRw(f.random_path);
    f.extra_slots.push_back(f.last_slot);
  }
  fixture = &f;
  SetFileCloser(&CloseFixtureFiles);
  // The fixed seed gives the same inputs in every run. Positions and values share one generator,
  // so changing kPositions or the order of the draws changes the values too. A quick run draws
  // equally often and keeps the same values.
  std::mt19937_64 random(4294967301);
  for (std::size_t k = 0; k < kPositions; ++k) {
    // The - 1 leaves out the last block. In a quick run 131071 blocks can be drawn, so the highest
    // position is 131070 * 512 = 67107840, and 512 bytes from there still fit into 67108864.
    const std::uint64_t position = (random() % (random_size / kRandomRead - 1)) * kRandomRead;
    f.positions.push_back(position);
    f.position_texts.push_back(std::to_string(position));
    NumberText number = {};
    // The extra byte is the terminator. ParseDecimal is given a pointer without a length, so the
    // text has to mark its own end.
    std::memcpy(number.bytes, f.position_texts.back().c_str(), f.position_texts.back().size() + 1);
    f.position_numbers.push_back(number);
  }
  for (std::size_t k = 0; k < kValues; ++k) {
    // Adding the smallest number of the wanted length keeps the digit count fixed: the results run
    // from 1000000 to 9999999, and below from 10^17 to 10^18 - 1.
    f.seven_digit_values.push_back(1000000 + static_cast<std::int64_t>(random() % 9000000));
    f.eighteen_digit_values.push_back(100000000000000000 +
                                      static_cast<std::int64_t>(random() % 900000000000000000));
  }

  // Targets are ratios of time, not speed: 0.98 of the speed means 1 / 0.98, about 1.0204 times
  // the time.
  constexpr double kTransferTarget = 1.0 / 0.98;
  std::vector<PairedCase> cases;
  // The targets are on 512-byte reads and 4-KiB writes.
  for (const bool writes : {false, true}) {
    for (const std::uint32_t chunk : {512u, 4096u, 65536u}) {
      // Two of the six transfer cases carry a target, 512-byte reads and 4096-byte writes. The
      // others pass 0 and an empty text and are there for the figures alone.
      const bool headline = chunk == (writes ? 4096u : 512u);
      const std::string transfer = writes ? "write" : "read";
      cases.push_back(
          {"sequential",
           transfer + " " + std::to_string(chunk) + " B",
           {writes ? "VeskWrite" : "VeskRead", VeskSequential(f, f.sequential, chunk, writes)},
           {"the system's " + transfer, SystemSequential(f, f.sequential_system, chunk, writes)},
           headline ? kTransferTarget : 0,
           headline ? "at least 0.98 of the system call's speed" : ""});
    }
  }

  // Random 512-byte reads. A host holding the position as an integer must
  // make the text; one holding text has it already; pread is the floor.
  const Batch vesk_from_integer = [](std::uint64_t count) {
    for (std::uint64_t k = 0; k < count; ++k) {
      // Making the text is part of the measured work, as the host starts from an integer. The
      // index restarts at 0 in every batch, so both sides visit the positions in the same order.
      SetPosition(f.number, f.positions[k & kPositionMask]);
      VeskSeek(f.random);
      Keep(VeskRead(f.random, f.buffer.data(), 0, kRandomRead));
    }
  };
  const Batch system_from_integer = [](std::uint64_t count) {
    for (std::uint64_t k = 0; k < count; ++k) {
      SeekSystemFile(f.random_system, f.positions[k & kPositionMask]);
      Keep(ReadSystemFile(f.random_system, f.buffer.data(), kRandomRead));
    }
  };
  const Batch vesk_from_text = [](std::uint64_t count) {
    for (std::uint64_t k = 0; k < count; ++k) {
      const std::string& text = f.position_texts[k & kPositionMask];
      // Copying the terminator matters because the buffer still holds the previous position:
      // without it, "512" written over "4294967808" would read as "5124967808"-like leftovers
      // instead of 512.
      std::memcpy(f.number, text.c_str(), text.size() + 1);
      VeskSeek(f.random);
      Keep(VeskRead(f.random, f.buffer.data(), 0, kRandomRead));
    }
  };
  const Batch system_from_text = [](std::uint64_t count) {
    for (std::uint64_t k = 0; k < count; ++k) {
      const std::string& text = f.position_texts[k & kPositionMask];
      std::uint64_t position = 0;
      std::from_chars(text.data(), text.data() + text.size(), position);
      SeekSystemFile(f.random_system, position);
      Keep(ReadSystemFile(f.random_system, f.buffer.data(), kRandomRead));
    }
  };
  const Batch system_read_at = [](std::uint64_t count) {
    for (std::uint64_t k = 0; k < count; ++k) {
      Keep(ReadSystemFileAt(f.random_system, f.buffer.data(), kRandomRead,
                            f.positions[k & kPositionMask]));
    }
  };
  cases.push_back({"random",
                   "position held as an integer",
                   {"text + VeskSeek + VeskRead", vesk_from_integer},
                   {"seek + read", system_from_integer},
                   1.05,
                   "within 1.05 of the system's seek + read"});
  cases.push_back({"random",
                   "position held as text",
                   {"VeskSeek + VeskRead", vesk_from_text},
                   {"integer + seek + read", system_from_text},
                   0,
                   ""});
  cases.push_back({"random",
                   "the floor: one call",
                   {"text + VeskSeek + VeskRead", vesk_from_integer},
                   {"read at a position", system_read_at},
                   0,
                   ""});

  // Sizes, wanted as an integer or as text.
  cases.push_back({"size",
                   "size wanted as an integer",
                   {"VeskGetSiz + text to integer",
                    [](std::uint64_t count) {
                      for (std::uint64_t k = 0; k < count; ++k) {
                        VeskGetSiz(f.random);
                        std::uint64_t size = 0;
                        // The answer arrives as terminated text, so strlen gives from_chars its
                        // end. Both conversions belong to the measured time, because this host
                        // wants an integer.
                        std::from_chars(f.number, f.number + std::strlen(f.number), size);
                        Keep(size);
                      }
                    }},
                   {"the system's size",
                    [](std::uint64_t count) {
                      for (std::uint64_t k = 0; k < count; ++k) {
                        Keep(SystemFileSize(f.random_system));
                      }
                    }},
                   0,
                   ""});
  cases.push_back({"size",
                   "size wanted as text",
                   {"VeskGetSiz",
                    [](std::uint64_t count) {
                      for (std::uint64_t k = 0; k < count; ++k) {
                        Keep(VeskGetSiz(f.random));
                      }
                    }},
                   {"the system's size + integer to text",
                    [](std::uint64_t count) {
                      for (std::uint64_t k = 0; k < count; ++k) {
                        // to_chars may fill 20 characters, the length of the largest unsigned
                        // 64-bit value, and the terminator needs one more, so this buffer must
                        // hold at least 21.
                        char text[VESK_NUMBER_BUFFER_SIZE];
                        *std::to_chars(text, text + 20, SystemFileSize(f.random_system)).ptr = '\0';
                        Keep(text[0]);
                      }
                    }},
                   0,
                   ""});

  // The nineteenth slot against the first: the table costs nothing per file.
  const auto on_slot = [](VeskHandle handle, int what) -> Batch {
    // The switch sits inside the loop for both slots, so its cost is the same on each side. Every
    // seek returns to a fixed offset: reads cover 4096 to 4607 and writes 8192 to 12287, ranges
    // that exist in both files, so the writes leave the file sizes alone.
    return [handle, what](std::uint64_t count) {
      for (std::uint64_t k = 0; k < count; ++k) {
        switch (what) {
          case 0:
            std::strcpy(f.number, "4096");
            VeskSeek(handle);
            Keep(VeskRead(handle, f.buffer.data(), 0, kRandomRead));
            break;
          case 1:
            std::strcpy(f.number, "8192");
            VeskSeek(handle);
            Keep(VeskWrite(handle, f.buffer.data(), 0, 4096));
            break;
          default:
            Keep(VeskGetPos(handle));
        }
      }
    };
  };
  // Indexed by the same number the switch in on_slot tests, so the names must stay in the order of
  // its cases.
  const char* const kSlotCases[] = {"seek + read 512 B", "seek + write 4 KiB", "VeskGetPos"};
  for (int what = 0; what < 3; ++what) {
    cases.push_back({"table",
                     std::string(kSlotCases[what]) + " on the 19th file",
                     {"19th slot", on_slot(f.last_slot, what)},
                     {"1st slot", on_slot(f.first_slot, what)},
                     1.02,
                     "within 1.02 of the first slot"});
  }
  // On its own: the other side is an empty loop, and the figure is Vesk's
  // time of one call.
  cases.push_back({"table",
                   "VeskGetPos",
                   {"VeskGetPos", on_slot(f.first_slot, 2)},
                   {"an empty loop",
                    [](std::uint64_t count) {
                      for (std::uint64_t k = 0; k < count; ++k) {
                        // Keep gives the loop an effect; without it the compiler could remove the
                        // loop altogether.
                        Keep(k);
                      }
                    }},
                   0,
                   "under 20 ns",
                   20.0});

  // The number text of an 18-digit value against a 7-digit one.
  const auto render = [](const std::vector<std::int64_t>* values) -> Batch {
    return [values](std::uint64_t count) {
      char text[VESK_NUMBER_BUFFER_SIZE];
      for (std::uint64_t k = 0; k < count; ++k) {
        // FormatDecimal takes only a destination, so the value has to be set first. Both calls are
        // timed, also in the comparison with std::to_chars.
        vesk::SetWorkValueWhole((*values)[k & kValueMask]);
        vesk::FormatDecimal(text);
        Keep(text[0]);
      }
    };
  };
  // The rendering writes a pair of digits a step, so its time follows the
  // count of pairs: no flat cost is asked of it.
  cases.push_back({"number",
                   "text of 18 digits against 7",
                   {"18 digits", render(&f.eighteen_digit_values)},
                   {"7 digits", render(&f.seven_digit_values)},
                   0,
                   ""});
  cases.push_back({"number",
                   "FormatDecimal against std::to_chars",
                   {"FormatDecimal, 18 digits", render(&f.eighteen_digit_values)},
                   {"std::to_chars, 18 digits",
                    [](std::uint64_t count) {
                      char text[VESK_NUMBER_BUFFER_SIZE];
                      for (std::uint64_t k = 0; k < count; ++k) {
                        const auto value = f.eighteen_digit_values[k & kValueMask];
                        *std::to_chars(text, text + 20, value).ptr = '\0';
                        Keep(text[0]);
                      }
                    }},
                   1.0,
                   "no slower than std::to_chars"});
  cases.push_back({"number",
                   "ParseDecimal against std::from_chars",
                   {"ParseDecimal, 1 to 11 digits",
                    [](std::uint64_t count) {
                      for (std::uint64_t k = 0; k < count; ++k) {
                        // Finds the end of the digits by itself, while from_chars on the other
                        // side is handed the known length.
                        Keep(vesk::ParseDecimal(f.position_numbers[k & kPositionMask].bytes));
                      }
                    }},
                   {"std::from_chars, 1 to 11 digits",
                    [](std::uint64_t count) {
                      for (std::uint64_t k = 0; k < count; ++k) {
                        const std::string& text = f.position_texts[k & kPositionMask];
                        std::uint64_t value = 0;
                        std::from_chars(text.data(), text.data() + text.size(), value);
                        Keep(value);
                      }
                    }},
                   1.0,
                   "no slower than std::from_chars"});
  return cases;
}

}  // namespace vesk_bench
