// VeskOpenR, VeskOpenW, VeskOpenRW, VeskRead, VeskWrite, VeskClose.
#include <cstdint>

#include "diagnostics/coverage.h"
#include "files/file_table.h"
#include "interface/work_state.h"
#include "platform/system.h"
#include "vesk.h"

namespace {

using vesk::platform::Handle;

// A full table is known before the system is asked: opening anyway would
// let CREATE_ALWAYS empty the file and leave a handle that nobody can close.
Handle OpenAndRegister(const char* file_name, std::uint32_t access, std::uint32_t sharing,
                       std::uint32_t creation, std::uint8_t mode) {
  if (!vesk::HasFreeSlot()) {
    return 0;
  }
  const Handle handle = vesk::platform::OpenSystemFile(file_name, access, sharing, creation);
  if (handle == vesk::platform::kInvalidHandle) {
    return handle;
  }
  // Full after all: another thread's open came in between, which a host
  // must not let happen (vesk.h); the handle goes back rather than leak.
  // The POSIX suite brings that about with an open that fills the table;
  // on Windows no test can.
  if (vesk::AddSlot(handle, mode) == nullptr) {  // GCOVR_EXCL_BR_LINE: overlapping calls alone
    vesk::platform::CloseSystemHandle(handle);   // GCOVR_EXCL_LINE: overlapping calls alone
    return 0;                                    // GCOVR_EXCL_LINE: overlapping calls alone
  }
  return handle;
}

std::uintptr_t TransferAddress(const void* base, std::uint32_t offset) {
  return reinterpret_cast<std::uintptr_t>(base) + offset;
}

// A read that moved fewer bytes than asked, or failed: out of line, so that
// the reads that move it all keep nothing else across the system call.
[[gnu::noinline]] std::uint32_t FinishShortRead(VeskHandle handle, char* destination,
                                                std::uint32_t count,
                                                vesk::platform::TransferOutcome outcome) {
  const std::uint32_t moved = vesk::TransferCount;
  vesk::TakeBackAdvance(vesk::FindSlot(handle), count, moved);
  // Memory the system would not use has no room for the NUL. Where the read
  // stopped short the system wrote nothing, so it is asked before the NUL
  // goes there: a pipe's read stops at memory that ends, and a store there
  // would fault inside the library.
  if (outcome != vesk::platform::TransferOutcome::kMemoryRefused) {
    vesk::platform::StoreNulIfWritable(destination + moved);
  }
  return moved;
}

// A write that moved fewer bytes than asked, or failed: out of line, as
// for reads.
[[gnu::noinline]] std::uint32_t FinishShortWrite(VeskHandle handle, std::uint32_t count) {
  const std::uint32_t moved = vesk::TransferCount;
  vesk::TakeBackAdvance(vesk::FindSlot(handle), count, moved);
  return moved;
}

}  // namespace

extern "C" {

VeskHandle VESK_CALL VeskOpenR(const char* file_name) {
  return OpenAndRegister(file_name, vesk::platform::kGenericRead, vesk::platform::kShareRead,
                         vesk::platform::kOpenExisting, vesk::kModeRead);
}

VeskHandle VESK_CALL VeskOpenW(const char* file_name) {
  return OpenAndRegister(file_name, vesk::platform::kGenericWrite, 0, vesk::platform::kCreateAlways,
                         vesk::kModeWrite);
}

VeskHandle VESK_CALL VeskOpenRW(const char* file_name) {
  return OpenAndRegister(file_name, vesk::platform::kGenericRead | vesk::platform::kGenericWrite,
                         vesk::platform::kShareRead | vesk::platform::kShareWrite,
                         vesk::platform::kOpenAlways, vesk::kModeReadWrite);
}

// Where the build optimizes across files (the Linux library, linked with
// link-time optimization), the lookup, the platform layer and the position
// update are inlined, so no call of ours runs behind the system call; the
// DLLs call them as three functions. The position moves by the whole count
// before the system is asked, and back by what did not move after: nearly
// every transfer moves it all, and then nothing of the slot's has to be
// kept across the system call.
uint32_t VESK_CALL VeskRead(VeskHandle handle, void* base, uint32_t offset, uint32_t count) {
  const std::uintptr_t address = TransferAddress(base, offset);
  // Where the NUL goes when the read moves it all, worked out before the
  // call (as a number: the address may be null), so that of the address
  // only this is kept across it.
  const std::uintptr_t end = address + count;
  vesk::AdvancePosition(vesk::FindSlot(handle), count);
  const vesk::platform::TransferOutcome outcome = vesk::platform::ReadSystemFile(
      handle, reinterpret_cast<char*>(address), count, &vesk::TransferCount);
  // A refusal after every byte moved (a message longer than the count on a
  // Windows pipe) is a read of the whole count too.
  if (count == 0 || vesk::TransferCount != count) {
    return FinishShortRead(handle, reinterpret_cast<char*>(end - count), count, outcome);
  }
  // The system wrote count bytes there: the address is not null.
  *reinterpret_cast<char*>(end) = '\0';
  return count;
}

uint32_t VESK_CALL VeskWrite(VeskHandle handle, const void* base, uint32_t offset, uint32_t count) {
  const auto* source = reinterpret_cast<const char*>(TransferAddress(base, offset));
  vesk::AdvancePosition(vesk::FindSlot(handle), count);
  vesk::platform::WriteSystemFile(handle, source, count, &vesk::TransferCount);
  if (vesk::TransferCount != count) {
    return FinishShortWrite(handle, count);
  }
  return count;
}

int32_t VESK_CALL VeskClose(VeskHandle handle) {
  // -1 to -6 are Windows' pseudo handles (the current process, the current
  // thread and four more of that kind; -1 is also an open's failure value):
  // none names an open file, and Windows would "close" some of them and
  // report success.
  VESK_BOUNDARY(handle == vesk::platform::kLowestPseudoHandle - 1);
  VESK_BOUNDARY(handle == vesk::platform::kLowestPseudoHandle);
  if (handle >= vesk::platform::kLowestPseudoHandle) {
    return 0;
  }
  const std::int32_t closed = vesk::platform::CloseSystemHandle(handle);
  vesk::RemoveSlot(handle);
  return closed;
}

}  // extern "C"
