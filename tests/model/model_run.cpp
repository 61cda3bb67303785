#include "model/model_run.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "files/file_table.h"
#include "model/reference_decimal.h"
#include "platform/system.h"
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

bool use_guard_pages = true;

// Windows checks a read's whole range before it reads, and so does
// qemu-user; Linux itself reads what fits before memory it refuses.
// qemu-user checks it even before the descriptor's access.
#if defined(_WIN32)
const bool kUnderQemu = false;
const bool kRangeCheckedFirst = true;
#else
const bool kUnderQemu = std::getenv("VESK_UNDER_QEMU_USER") != nullptr;
const bool kRangeCheckedFirst = kUnderQemu;
#endif

// The bytes of a transfer's memory a check may look at.
std::uint32_t WritableBytes(std::uint32_t count, std::uint32_t room) {
  return room == kEnoughRoom ? count + 17 : room;
}

// Room for the largest count a sequence asks for, its NUL and more.
constexpr std::size_t kGuardedRoom = 131072;

#if !defined(_WIN32)
// A buffer of a pipe holds a page; a pipe of n pages may hold less than n
// pages of bytes (its first and last buffers partly full, an empty buffer
// a write cut short left), so a run fills at most a sixteenth of it.
constexpr std::size_t kPipePage = 4096;
#endif

}  // namespace

void UseGuardPages(bool use) {
  use_guard_pages = use;
}

ModelRun::ModelRun() {
  vesk_test::ResetLibraryState();
  std::memset(number_, kUntouched, sizeof number_);
  number_[0] = '\0';
  DllInit(number_);
  if (use_guard_pages) {
    guarded_ =
        std::make_unique<vesk_test::GuardedMemory>(vesk_test::GuardPage::kNoAccess, kGuardedRoom);
  }
#if !defined(_WIN32)
  // The ends reopened through the layer by their names, as a host names a
  // pipe, and without slots: transfers on them are not tracked.
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) == 0) {
    fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
    const int capacity = fcntl(ends[1], F_GETPIPE_SZ);
    const auto name = [](int end) { return "/proc/self/fd/" + std::to_string(end); };
    pipe_reader_ = vesk::platform::OpenSystemFile(
        name(ends[0]).c_str(), vesk::platform::kGenericRead,
        vesk::platform::kShareRead | vesk::platform::kShareWrite, vesk::platform::kOpenExisting);
    pipe_writer_ = vesk::platform::OpenSystemFile(
        name(ends[1]).c_str(), vesk::platform::kGenericWrite,
        vesk::platform::kShareRead | vesk::platform::kShareWrite, vesk::platform::kOpenExisting);
    close(ends[0]);
    close(ends[1]);
    if (capacity > 0 && pipe_reader_ != kInvalid && pipe_writer_ != kInvalid) {
      pipe_room_ = static_cast<std::size_t>(capacity) / 16;
      pipe_writes_cut_short_limit_ = capacity / static_cast<int>(kPipePage) / 4;
    }
  }
#endif
}

ModelRun::~ModelRun() {
  for (const std::uint32_t end : {pipe_reader_, pipe_writer_}) {
    if (end != 0 && end != kInvalid) {
      vesk::platform::CloseSystemHandle(end);
    }
  }
  vesk_test::ResetLibraryState();
}

std::string ModelRun::PathOf(int file) const {
  return scratch_.PathOf("file" + std::to_string(file));
}

std::uint32_t ModelRun::Resolve(const Operation& operation) const {
  switch (operation.target) {
    case Target::kOpenHandle:
    case Target::kPipe: {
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

unsigned char* ModelRun::TransferMemory(std::uint32_t count, std::uint32_t room,
                                        std::vector<unsigned char>* plenty) {
  if (room == kEnoughRoom || guarded_ == nullptr) {
    plenty->assign(std::size_t{count} + 17, kUntouched);
    return plenty->data();
  }
  unsigned char* memory = guarded_->Tail(room);
  std::memset(memory, kUntouched, room);
  return memory;
}

ExpectedReason ModelRun::HandleRefusal(std::uint32_t handle, Cause without_access) const {
  return ReasonFor(model_.IsOpen(handle) ? without_access : Cause::kNotOpen);
}

std::optional<std::string> ModelRun::ApplyOpen(const Operation& operation, ExpectedReason* reason) {
  const OpenKind kind = operation.call == Call::kOpenR   ? OpenKind::kRead
                        : operation.call == Call::kOpenW ? OpenKind::kWrite
                                                         : OpenKind::kReadWrite;
  const OpenOutcome outcome = model_.PredictOpen(kind, operation.file);
  const bool existed = model_.file(operation.file).exists;
  const std::string path = PathOf(operation.file);
  const VeskHandle handle = kind == OpenKind::kRead    ? VeskOpenR(path.c_str())
                            : kind == OpenKind::kWrite ? VeskOpenW(path.c_str())
                                                       : VeskOpenRW(path.c_str());
  reason_left_ = ReasonLeft();
  switch (outcome) {
    case OpenOutcome::kTableFull:
      *reason = HostsReason();
      if (handle != 0) {
        return "the table is full, so the open must return 0, not " + Hex(handle);
      }
      break;
    case OpenOutcome::kRefused:
      *reason = ReasonFor(kind == OpenKind::kRead && !existed ? Cause::kMissingFile
                                                              : Cause::kSharingConflict);
      if (handle != kInvalid) {
        return "the open must be refused, but returned " + Hex(handle);
      }
      break;
    case OpenOutcome::kOpens:
      *reason = ReasonFor(existed && kind != OpenKind::kRead ? Cause::kOpenedExistingFile
                                                             : Cause::kOpenedNewFile);
      if (handle == 0 || handle == kInvalid || model_.IsOpen(handle)) {
        return "the open must give a new handle, not " + Hex(handle);
      }
      model_.Open(kind, operation.file, handle);
      break;
  }
  return CompareFile(operation.file);
}

// A read as vesk.h says it goes: the count up to the end of the file, the
// NUL behind, the position advanced; and where the memory ends first, what
// the system does with it. Linux moves what fits before memory it refuses
// and then refuses the read whole; Windows checks the whole range first.
// Either way, where the read stops right where the memory ends, the bytes
// stay read and no NUL is stored.
std::optional<std::string> ModelRun::ApplyRead(const Operation& operation, std::uint32_t handle,
                                               ExpectedReason* reason) {
  const std::uint32_t count = operation.count;
  const std::uint32_t available = model_.Available(handle, count);
  std::uint32_t room = guarded_ == nullptr ? kEnoughRoom : operation.room;
  // Memory of count bytes for a read that moves them all has no room for
  // the NUL: the host's fault, not a case of its own.
  if (room == count && available == count && count != 0) {
    room = count + 1;
  }
  const bool ends_early = room != kEnoughRoom && room <= count;
  const bool range_refused = ends_early && (kRangeCheckedFirst ? room < count : available > room);
  std::vector<unsigned char> plenty;
  unsigned char* memory = TransferMemory(count, room, &plenty);
  const std::uint32_t read = VeskRead(handle, memory, 0, count);
  reason_left_ = ReasonLeft();
  std::uint32_t predicted = 0;
  bool nul_expected = true;
  std::string expected;
  if (!model_.Readable(handle)) {
    // The system refuses the handle first; then the NUL's byte is asked.
    const bool memory_first = kUnderQemu && model_.IsOpen(handle) && ends_early && room < count;
    *reason = room == 0 || memory_first ? ReasonFor(Cause::kMemoryRefused)
                                        : HandleRefusal(handle, Cause::kNoReadAccess);
    nul_expected = room != 0 && !memory_first;
  } else if (range_refused) {
    *reason = ReasonFor(Cause::kMemoryRefused);
    nul_expected = false;
  } else {
    predicted = model_.Read(handle, count, &expected);
    nul_expected = !ends_early || predicted < room;
    *reason = nul_expected ? HostsReason() : ReasonFor(Cause::kMemoryRefused);
  }
  if (read != predicted) {
    return "read " + std::to_string(read) + " bytes, not " + std::to_string(predicted);
  }
  if (std::memcmp(memory, expected.data(), read) != 0) {
    return "read the wrong bytes";
  }
  const std::uint32_t writable = WritableBytes(count, room);
  if (nul_expected &&
      (memory[read] != 0 || (read + 1 < writable && memory[read + 1] != kUntouched))) {
    return "the NUL is not right behind the bytes read, or more was written";
  }
  return std::nullopt;
}

std::optional<std::string> ModelRun::ApplyWrite(const Operation& operation, std::uint32_t handle,
                                                ExpectedReason* reason) {
  const std::string data = DataFor(operation);
  const std::uint32_t count = operation.count;
  const std::uint32_t room = guarded_ == nullptr ? kEnoughRoom : operation.room;
  const bool ends_early = room != kEnoughRoom && room < count;
  std::vector<unsigned char> plenty;
  unsigned char* memory = TransferMemory(count, ends_early ? room : kEnoughRoom, &plenty);
  std::memcpy(memory, data.data(), ends_early ? room : count);
  const auto position = model_.Position(handle);
  const std::uint32_t written = VeskWrite(handle, memory, 0, count);
  reason_left_ = ReasonLeft();
  if (!model_.Writable(handle)) {
    const bool memory_first = kUnderQemu && model_.IsOpen(handle) && ends_early;
    *reason = memory_first ? ReasonFor(Cause::kMemoryRefused)
                           : HandleRefusal(handle, Cause::kNoWriteAccess);
    return written == 0 ? std::nullopt
                        : std::optional<std::string>("wrote " + std::to_string(written) +
                                                     " bytes through a handle that may not");
  }
  const bool beyond = position && *position + count > kSurelyAccepted;
  if (ends_early) {
    // Linux writes what it could read of the memory, Windows nothing.
    *reason = ReasonFor(Cause::kMemoryRefused);
#if defined(_WIN32)
    const std::uint32_t most = 0;
#else
    const std::uint32_t most = room;
#endif
    if (written > most) {
      return "wrote " + std::to_string(written) + " bytes from memory that ends after " +
             std::to_string(room);
    }
    model_.Write(handle, data.substr(0, written));
    return std::nullopt;
  }
  if (beyond && written < count) {
    *reason = ReasonFor(Cause::kBeyondTheFileSystem);
  }
  const std::uint32_t predicted = model_.Write(handle, beyond ? data.substr(0, written) : data);
  if (written != predicted) {
    return "wrote " + std::to_string(written) + " bytes, not " + std::to_string(predicted);
  }
  return std::nullopt;
}

// A pipe gives what it holds, up to the count; where memory ends first,
// the system takes only what fits (what it takes stays taken) and the
// read gives that, with the NUL behind unless the memory ends there.
std::optional<std::string> ModelRun::ApplyPipeRead(const Operation& operation,
                                                   ExpectedReason* reason) {
  const std::uint32_t count = operation.count;
  const auto holds = static_cast<std::uint32_t>(pipe_holds_.size());
  const std::uint32_t available = std::min(count, holds);
  if (available == 0 && count != 0) {
    *reason = HostsReason();
    return std::nullopt;  // a read of an empty pipe would wait for a writer
  }
  std::uint32_t room = guarded_ == nullptr ? kEnoughRoom : operation.room;
  if (room == count && available == count && count != 0) {
    room = count + 1;
  }
  const bool ends_early = room != kEnoughRoom && room <= count;
  std::vector<unsigned char> plenty;
  unsigned char* memory = TransferMemory(count, room, &plenty);
  const std::uint32_t read = VeskRead(pipe_reader_, memory, 0, count);
  reason_left_ = ReasonLeft();
  if (kRangeCheckedFirst && ends_early && room < count) {
    *reason = ReasonFor(Cause::kMemoryRefused);
    return read == 0 ? std::nullopt
                     : std::optional<std::string>("read from a pipe into a range refused whole");
  }
  const std::uint32_t fits = ends_early ? std::min(available, room) : available;
  if (read > fits || (!ends_early && read != available) ||
      (ends_early && available < room && read != available)) {
    return "read " + std::to_string(read) + " bytes of a pipe holding " + std::to_string(holds) +
           (ends_early ? " into memory ending after " + std::to_string(room) : std::string());
  }
  if (std::memcmp(memory, pipe_holds_.data(), read) != 0) {
    return "read the wrong bytes of the pipe";
  }
  pipe_holds_.erase(0, read);
  if (pipe_holds_.empty()) {
    pipe_writes_cut_short_ = 0;
  }
  // Stopped where the memory ends: no NUL, the memory's refusal; nothing
  // at all where the system refused the first byte it had.
  const bool at_the_end = ends_early && read == room;
  const bool refused = ends_early && read == 0 && available > 0;
  *reason = at_the_end || refused ? ReasonFor(Cause::kMemoryRefused) : HostsReason();
  // The system may have stored part of what it could not take before it
  // stopped: behind the NUL only a read that met no end is checked.
  const bool met_the_end = ends_early && read < available;
  if (!at_the_end && !refused) {
    const std::uint32_t writable = WritableBytes(count, room);
    if (memory[read] != 0 ||
        (!met_the_end && read + 1 < writable && memory[read + 1] != kUntouched)) {
      return "the NUL is not right behind the bytes read from the pipe, or more was written";
    }
  }
  return std::nullopt;
}

std::optional<std::string> ModelRun::ApplyPipeWrite(const Operation& operation,
                                                    ExpectedReason* reason) {
  // Never more than the pipe takes without waiting for a reader.
  const std::size_t free = pipe_room_ - std::min(pipe_room_, pipe_holds_.size());
  if (pipe_writes_cut_short_ >= pipe_writes_cut_short_limit_) {
    *reason = HostsReason();
    return std::nullopt;
  }
  const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(operation.count, free));
  Operation sized = operation;
  sized.count = count;
  const std::string data = DataFor(sized);
  const std::uint32_t room = guarded_ == nullptr ? kEnoughRoom : operation.room;
  const bool ends_early = room != kEnoughRoom && room < count;
  std::vector<unsigned char> plenty;
  unsigned char* memory = TransferMemory(count, ends_early ? room : kEnoughRoom, &plenty);
  std::memcpy(memory, data.data(), ends_early ? room : count);
  const std::uint32_t written = VeskWrite(pipe_writer_, memory, 0, count);
  reason_left_ = ReasonLeft();
  if (ends_early ? written > room : written != count) {
    return "wrote " + std::to_string(written) + " of " + std::to_string(count) +
           " bytes to the pipe" +
           (ends_early ? " from memory ending after " + std::to_string(room) : std::string());
  }
  *reason = ends_early ? ReasonFor(Cause::kMemoryRefused) : HostsReason();
  pipe_writes_cut_short_ += ends_early ? 1 : 0;
  pipe_holds_ += data.substr(0, written);
  return std::nullopt;
}

std::optional<std::string> ModelRun::Apply(const Operation& operation) {
  ExpectedReason reason = HostsReason();
  SetHostsReason();
  reason_left_ = ReasonLeft();
  if (auto problem = ApplyCall(operation, &reason)) {
    return problem;
  }
  if (auto problem = CheckReason(reason, reason_left_)) {
    return *problem;
  }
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

std::optional<std::string> ModelRun::ApplyCall(const Operation& operation, ExpectedReason* reason) {
  if (operation.call == Call::kOpenR || operation.call == Call::kOpenW ||
      operation.call == Call::kOpenRW) {
    return ApplyOpen(operation, reason);
  }
  const bool pipe = operation.target == Target::kPipe && pipe_room_ != 0;
  if (pipe && operation.call == Call::kRead) {
    return ApplyPipeRead(operation, reason);
  }
  if (pipe && operation.call == Call::kWrite) {
    return ApplyPipeWrite(operation, reason);
  }
  const std::uint32_t handle = Resolve(operation);
  switch (operation.call) {
    case Call::kRead:
      return ApplyRead(operation, handle, reason);
    case Call::kWrite:
      return ApplyWrite(operation, handle, reason);
    case Call::kClose: {
      const bool closed = VeskClose(handle) != 0;
      reason_left_ = ReasonLeft();
      const bool predicted = model_.Close(handle);
      // The all-ones value is a pseudo handle, which the library refuses
      // itself.
      *reason = predicted || handle == kInvalid ? HostsReason() : ReasonFor(Cause::kNotOpen);
      if (closed != predicted) {
        return std::string("the close must ") + (predicted ? "succeed" : "fail");
      }
      if (predicted) {
        closed_.push_back(handle);
      }
      break;
    }
    case Call::kGetSiz: {
      const std::uint32_t low = VeskGetSiz(handle);
      reason_left_ = ReasonLeft();
      const auto size = model_.Size(handle);
      const std::uint32_t predicted = size ? static_cast<std::uint32_t>(*size) : kInvalid;
      expected_text_ = size ? RenderDecimal(static_cast<std::int64_t>(*size)) : "";
      *reason = size ? HostsReason() : ReasonFor(Cause::kNotOpen);
      if (low != predicted) {
        return "the size's low half is " + Hex(low) + ", not " + Hex(predicted);
      }
      break;
    }
    case Call::kGetPos: {
      const std::int32_t found = VeskGetPos(handle);
      reason_left_ = ReasonLeft();
      const auto position = model_.Position(handle);
      if (position) {
        expected_text_ = RenderDecimal(*position);
      }
      *reason = HostsReason();
      if (found != (position ? 1 : 0)) {
        return "VeskGetPos returned " + std::to_string(found);
      }
      break;
    }
    case Call::kSeek: {
      std::memset(number_, kUntouched, sizeof number_);
      std::memcpy(number_, operation.text.c_str(), operation.text.size() + 1);
      host_text_end_ = operation.text.size() + 1;
      const VeskHandle result = VeskSeek(handle);
      reason_left_ = ReasonLeft();
      const auto target = ReadDecimal(operation.text);
      *reason = HostsReason();
      if (!model_.IsOpen(handle)) {
        // The system refuses every move and cannot say where it stands;
        // text outside the form the library refuses itself.
        expected_text_ = "";
        *reason = target ? ReasonFor(Cause::kNotOpen) : HostsReason();
      } else if (target && SystemAcceptsPointer(*target)) {
        model_.Seek(handle, *target);
        expected_text_ = RenderDecimal(*target);
      } else {
        // Text outside the form, or a move the system refuses: nothing
        // moves, and the echo is the position in force.
        expected_text_ = RenderDecimal(*model_.Position(handle));
        *reason = target ? ReasonFor(Cause::kBeyondTheFileSystem) : HostsReason();
      }
      if (result != handle) {
        return "VeskSeek returned " + Hex(result);
      }
      break;
    }
    case Call::kSetEOF: {
      const auto position = model_.Position(handle);
      const bool done = VeskSetEOF(handle) != 0;
      reason_left_ = ReasonLeft();
      *reason = model_.Writable(handle) ? HostsReason()
                                        : HandleRefusal(handle, Cause::kNoWriteAccessToEnd);
      if (!done && position && *position > kSurelyAccepted && model_.Writable(handle)) {
        *reason = ReasonFor(Cause::kBeyondTheFileSystem);
        break;  // the file system's own size limit
      }
      if (done != model_.SetEndOfFile(handle)) {
        return std::string("VeskSetEOF must ") + (done ? "fail" : "succeed");
      }
      break;
    }
    default:
      break;
  }
  return std::nullopt;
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
