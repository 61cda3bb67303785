/*
 * Makes calls on the real library, carries them out on a `FileModel` as well, and compares the
 * two. Run works through the operations until one disagrees; if none does, it closes what is still
 * open and compares the files on disk. The library keeps one table for the whole process and
 * writes its number texts into `number_`, so runs must follow one another and never overlap.
 * `expected_text_` carries over from call to call, because the buffer keeps its last text until
 * another call changes it. RunAndShrink replays ever shorter sequences, each in a new ModelRun.
 */
#include "model/model_run.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "files/file_table.h"
#include "model/reference_decimal.h"
#include "support/library_state.h"
#include "support/system_probe.h"
#include "vesk.h"

namespace vesk_model {

namespace {

// Buffers are filled with this value before a call, so a byte that differs afterwards has been
// written to. It is neither NUL nor an ASCII digit.
constexpr unsigned char kUntouched = 0xA5;
// Low bits set: no system hands out such a handle.
constexpr std::uint32_t kMadeUpHandle = 0x7FFF0001u;
// Every file system in use takes pointers and files up to here. Beyond it
// each has its own limit (16 TiB on ext4): the run asks the system itself
// for moves, and takes its answer for writes and ends of file.
constexpr std::int64_t kSurelyAccepted = std::int64_t{1} << 40;

// Builds the bytes from the seed alone, so an operation writes the same data each time it is
// replayed while shrinking.
std::string DataFor(const Operation& operation) {
  std::string data(operation.count, '\0');
  std::uint32_t state = operation.data_seed * 2654435761u + 1;
  for (char& byte : data) {
    state = state * 1103515245u + 12345u;
    // Some zero bytes, so that writes also put zeros over data.
    byte = (state >> 24) % 7 == 0 ? '\0' : static_cast<char>(state >> 16);
  }
  return data;
}

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

// The bytes of the file where they can differ: the start, the end, and every
// range the model holds a byte in. A sparse file of a terabyte costs little.
std::vector<std::pair<std::uint64_t, std::uint64_t>> RangesToCompare(const ModelFile& file) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  const std::uint64_t edge = 65536;
  // Added even for an empty file, so `ranges.back()` below has an element to look at. Ranges leave
  // out their end and may overlap.
  ranges.emplace_back(0, std::min(file.size, edge));
  // A file of 100000 bytes gets 0 to 65536 and 34464 to 100000; one of up to 65536 bytes is
  // covered by the first range.
  if (file.size > edge) {
    ranges.emplace_back(file.size - edge, file.size);
  }
  for (const auto& [position, byte] : file.bytes) {
    if (ranges.back().second >= position && ranges.back().first <= position) {
      continue;
    }
    ranges.emplace_back(position, std::min(file.size, position + 4096));
  }
  return ranges;
}

}  // namespace

// Clears what an earlier run left in the library before handing it this run's number buffer. The
// buffer starts as an empty string, in agreement with `expected_text_`.
ModelRun::ModelRun() {
  vesk_test::ResetLibraryState();
  std::memset(number_, kUntouched, sizeof number_);
  number_[0] = '\0';
  DllInit(number_);
}

ModelRun::~ModelRun() {
  // Runs while `number_` and the scratch directory still exist, since members are destroyed after
  // this body.
  vesk_test::ResetLibraryState();
}

std::string ModelRun::PathOf(int file) const {
  return scratch_.PathOf("file" + std::to_string(file));
}

// Handles are chosen by index because their values are known only during the run. The remainder
// keeps any index usable: 10 with three open handles picks the one at index 1. With nothing to
// pick from, the call goes to handle 0.
std::uint32_t ModelRun::Resolve(const Operation& operation) const {
  switch (operation.target) {
    case Target::kOpenHandle: {
      const auto& open = model_.open_handles();
      return open.empty() ? 0 : open[operation.index % open.size()];
    }
    case Target::kClosedHandle:
      return closed_.empty() ? 0 : closed_[operation.index % closed_.size()];
    case Target::kZero:
      return 0;
    case Target::kAllOnes:
      return kInvalid;
    case Target::kMadeUp:
      return kMadeUpHandle;
  }
  return 0;
}

// The handle's value comes from the system and cannot be predicted, so a successful open is only
// checked for giving a value that is neither 0, nor all ones, nor already open. The model then
// records it.
std::optional<std::string> ModelRun::ApplyOpen(const Operation& operation) {
  const OpenKind kind = operation.call == Call::kOpenR   ? OpenKind::kRead
                        : operation.call == Call::kOpenW ? OpenKind::kWrite
                                                         : OpenKind::kReadWrite;
  const OpenOutcome outcome = model_.PredictOpen(kind, operation.file);
  const std::string path = PathOf(operation.file);
  const VeskHandle handle = kind == OpenKind::kRead    ? VeskOpenR(path.c_str())
                            : kind == OpenKind::kWrite ? VeskOpenW(path.c_str())
                                                       : VeskOpenRW(path.c_str());
  switch (outcome) {
    case OpenOutcome::kTableFull:
      // A full table and a refused open have different results: 0 here, all ones below.
      if (handle != 0) {
        return "the table is full, so the open must return 0, not " + Hex(handle);
      }
      break;
    case OpenOutcome::kRefused:
      if (handle != kInvalid) {
        return "the open must be refused, but returned " + Hex(handle);
      }
      break;
    case OpenOutcome::kOpens:
      if (handle == 0 || handle == kInvalid || model_.IsOpen(handle)) {
        return "the open must give a new handle, not " + Hex(handle);
      }
      model_.Open(kind, operation.file, handle);
      break;
  }
  // Checked after a refused open too, which must neither create the file nor change its size.
  return CompareFile(operation.file);
}

std::optional<std::string> ModelRun::Apply(const Operation& operation) {
  if (operation.call == Call::kOpenR || operation.call == Call::kOpenW ||
      operation.call == Call::kOpenRW) {
    return ApplyOpen(operation);
  }
  const std::uint32_t handle = Resolve(operation);
  switch (operation.call) {
    case Call::kRead: {
      // The spare bytes make room for the NUL at `buffer[read]` and for the untouched byte checked
      // behind it, even when the full count is read.
      std::vector<unsigned char> buffer(std::size_t{operation.count} + 17, kUntouched);
      const std::uint32_t read = VeskRead(handle, buffer.data(), 0, operation.count);
      std::string expected;
      const std::uint32_t predicted = model_.Read(handle, operation.count, &expected);
      if (read != predicted) {
        return "read " + std::to_string(read) + " bytes, not " + std::to_string(predicted);
      }
      // `read` equals the prediction here, which is at most the count, so the comparison stays
      // inside both buffers.
      if (std::memcmp(buffer.data(), expected.data(), read) != 0) {
        return "read the wrong bytes";
      }
      // This holds for a read of nothing as well: on a handle that is not open, `buffer[0]` must
      // still become NUL.
      if (buffer[read] != 0 || buffer[read + 1] != kUntouched) {
        return "the NUL is not right behind the bytes read, or more was written";
      }
      break;
    }
    case Call::kWrite: {
      const std::string data = DataFor(operation);
      // Has to be fetched before the model's Write moves the position.
      const auto position = model_.Position(handle);
      const std::uint32_t written = VeskWrite(handle, data.data(), 0, operation.count);
      const bool beyond = position && *position + operation.count > kSurelyAccepted;
      // Past the limit a short write is accepted: the model gets only the bytes the library
      // reported. A write of 20 bytes from 10 below the limit already counts as beyond.
      const std::uint32_t predicted = model_.Write(handle, beyond ? data.substr(0, written) : data);
      if (written != predicted) {
        return "wrote " + std::to_string(written) + " bytes, not " + std::to_string(predicted);
      }
      break;
    }
    case Call::kClose: {
      const bool closed = VeskClose(handle) != 0;
      const bool predicted = model_.Close(handle);
      // Closing the all-ones value asks the system to close a pseudo-handle
      // on Windows, whose answer is the system's own.
      if (closed != predicted && !(handle == kInvalid && !predicted)) {
        return std::string("the close must ") + (predicted ? "succeed" : "fail");
      }
      if (predicted) {
        // Resolve draws its closed handles from here. The system may give such a value out again,
        // and the model then treats it as open.
        closed_.push_back(handle);
      }
      break;
    }
    case Call::kGetSiz: {
      const std::uint32_t low = VeskGetSiz(handle);
      const auto size = model_.Size(handle);
      // The result carries only the low 32 bits, so a size of 4294967301 returns 5. The text holds
      // the full size, which also tells a low half of all ones from a failure.
      const std::uint32_t predicted = size ? static_cast<std::uint32_t>(*size) : kInvalid;
      expected_text_ = size ? RenderDecimal(static_cast<std::int64_t>(*size)) : "";
      if (low != predicted) {
        return "the size's low half is " + Hex(low) + ", not " + Hex(predicted);
      }
      break;
    }
    case Call::kGetPos: {
      const std::int32_t found = VeskGetPos(handle);
      const auto position = model_.Position(handle);
      // On failure the buffer must keep its earlier text, unlike VeskGetSiz, after which it must
      // be empty.
      if (position) {
        expected_text_ = RenderDecimal(*position);
      }
      if (found != (position ? 1 : 0)) {
        return "VeskGetPos returned " + std::to_string(found);
      }
      break;
    }
    case Call::kSeek: {
      std::memset(number_, kUntouched, sizeof number_);
      // Copies the NUL too. The longest generated text is 24 zeros and 18 digits, which takes 43
      // of the 64 bytes.
      std::memcpy(number_, operation.text.c_str(), operation.text.size() + 1);
      // Kept until the next seek, because only a seek refills the buffer and remains of a long
      // text may stay behind a shorter rendering.
      host_text_end_ = operation.text.size() + 1;
      const VeskHandle result = VeskSeek(handle);
      const auto target = ReadDecimal(operation.text);
      if (!model_.IsOpen(handle)) {
        // The system refuses every move and cannot say where it stands.
        expected_text_ = "";
      } else if (target && SystemAcceptsPointer(*target)) {
        model_.Seek(handle, *target);
        expected_text_ = RenderDecimal(*target);
      } else {
        // Text outside the form, or a move the system refuses: nothing
        // moves, and the echo is the position in force.
        expected_text_ = RenderDecimal(*model_.Position(handle));
      }
      // The handle comes back whether or not the move was made, and even if it is not open; the
      // outcome shows only in the text and the table.
      if (result != handle) {
        return "VeskSeek returned " + Hex(result);
      }
      break;
    }
    case Call::kSetEOF: {
      const auto position = model_.Position(handle);
      const bool done = VeskSetEOF(handle) != 0;
      // Leaves before the model is touched, so its file keeps the size it had.
      if (!done && position && *position > kSurelyAccepted) {
        break;  // the file system's own size limit
      }
      // The model's call changes the file as well as predicting the result, so it must run just
      // once.
      if (done != model_.SetEndOfFile(handle)) {
        return std::string("VeskSetEOF must ") + (done ? "fail" : "succeed");
      }
      break;
    }
    default:
      break;
  }
  // Also checked after calls that render nothing, such as reads and writes: they must leave the
  // text alone.
  if (expected_text_ != number_) {
    return "the number buffer holds \"" + std::string(number_) + "\", not \"" + expected_text_ +
           "\"";
  }
  // No rendering writes more than 21 bytes; behind them, and behind the
  // host's own text, every byte is as it was.
  for (std::size_t k = std::max<std::size_t>(21, host_text_end_); k < sizeof number_; ++k) {
    if (static_cast<unsigned char>(number_[k]) != kUntouched) {
      return "a rendering wrote past its 21 bytes";
    }
  }
  return CompareTable();
}

// In a free slot only the handle is compared; whatever mode and position the library leaves there
// does not matter.
std::optional<std::string> ModelRun::CompareTable() const {
  for (int k = 0; k < kSlots; ++k) {
    const vesk::FileSlot& real = vesk::FileTable[k];
    const ModelSlot& want = model_.slot(k);
    if (real.handle != want.handle ||
        (want.handle != 0 && (real.mode != want.mode || real.position != want.position))) {
      return "slot " + std::to_string(k) + " holds " + Hex(real.handle) + " mode " +
             std::to_string(real.mode) + " position " + std::to_string(real.position) + ", not " +
             Hex(want.handle) + " mode " + std::to_string(want.mode) + " position " +
             std::to_string(want.position);
    }
  }
  return std::nullopt;
}

// Asks the system once for each position beyond the limit and remembers the answer. The probe is a
// separate file, so the files under comparison are not touched.
bool ModelRun::SystemAcceptsPointer(std::int64_t position) {
  if (position <= kSurelyAccepted) {
    return true;
  }
  const auto known = accepted_pointers_.find(position);
  if (known != accepted_pointers_.end()) {
    return known->second;
  }
  const std::string probe = scratch_.PathOf("pointer-probe");
  vesk_test::WriteFileBytes(probe, "");
  return accepted_pointers_[position] = vesk_test::SystemAcceptsFilePointer(probe, position);
}

// Compares existence and size only, which is cheap enough to do after each open. Contents are left
// to the end of Run.
std::optional<std::string> ModelRun::CompareFile(int file) const {
  const std::string path = PathOf(file);
  const ModelFile& expected = model_.file(file);
  if (vesk_test::FileExists(path) != expected.exists) {
    return "file" + std::to_string(file) + (expected.exists ? " is missing" : " was created");
  }
  if (expected.exists && vesk_test::FileSize(path) != expected.size) {
    return "file" + std::to_string(file) + " has " + std::to_string(vesk_test::FileSize(path)) +
           " bytes, not " + std::to_string(expected.size);
  }
  return std::nullopt;
}

std::optional<Mismatch> ModelRun::Run(const std::vector<Operation>& operations) {
  for (std::size_t step = 0; step < operations.size(); ++step) {
    if (auto problem = Apply(operations[step])) {
      return Mismatch{step, *problem};
    }
  }
  // Every file's bytes, once all handles are closed.
  for (const std::uint32_t handle : std::vector<std::uint32_t>(model_.open_handles())) {
    // The loop walks a copy of the list, because `model_.Close` removes handles from the original.
    VeskClose(handle);
    model_.Close(handle);
  }
  for (int file = 0; file < kModelFiles; ++file) {
    if (auto problem = CompareFile(file)) {
      return Mismatch{operations.size(), *problem};
    }
    const ModelFile& expected = model_.file(file);
    for (const auto& [from, to] : RangesToCompare(expected)) {
      // CompareFile has passed, so a file the model lacks is absent on disk too and there is
      // nothing to read.
      if (!expected.exists) {
        break;
      }
      if (vesk_test::ReadFileRange(PathOf(file), from, static_cast<std::size_t>(to - from)) !=
          expected.Read(from, to - from)) {
        return Mismatch{operations.size(), "file" + std::to_string(file) +
                                               " holds other bytes from " + std::to_string(from)};
      }
    }
  }
  return std::nullopt;
}

// Each replay's ModelRun is a temporary that is gone before the next one starts, so the library is
// reset in between.
std::optional<std::string> RunAndShrink(const std::vector<Operation>& operations) {
  auto failure = ModelRun().Run(operations);
  if (!failure) {
    return std::nullopt;
  }
  // Take calls out, in ever smaller chunks, as long as the rest still fails.
  std::vector<Operation> shortest(
      operations.begin(), operations.begin() + static_cast<std::ptrdiff_t>(
                                                   std::min(operations.size(), failure->step + 1)));
  // `failure` stays with the full sequence and `last` follows the shortened one. They can differ,
  // since a candidate is kept for any mismatch, not just the first one found.
  Mismatch last = *failure;
  int replays = 0;
  // From 42 calls the chunks are 21, 10, 5, 2 and 1; halving 1 gives 0 and ends the loop.
  for (std::size_t chunk = std::max<std::size_t>(1, shortest.size() / 2); chunk > 0; chunk /= 2) {
    // The limit on replays counts across all chunk sizes and bounds the time a failure takes to
    // report.
    for (std::size_t start = 0; start < shortest.size() && replays < 3000;) {
      std::vector<Operation> candidate = shortest;
      candidate.erase(candidate.begin() + static_cast<std::ptrdiff_t>(start),
                      candidate.begin() +
                          static_cast<std::ptrdiff_t>(std::min(candidate.size(), start + chunk)));
      ++replays;
      if (auto still = ModelRun().Run(candidate)) {
        // `start` stays put, because the calls behind the removed chunk have moved up to it.
        shortest = std::move(candidate);
        last = *still;
      } else {
        start += chunk;
      }
    }
  }
  return "failed at call " + std::to_string(failure->step + 1) + ": " + failure->what +
         "\nshortest sequence that fails (" + std::to_string(shortest.size()) + " calls, at " +
         (last.step < shortest.size() ? "call " + std::to_string(last.step + 1)
                                      : std::string("the final comparison")) +
         ": " + last.what + "):\n" + DescribeAll(shortest);
}

}  // namespace vesk_model
