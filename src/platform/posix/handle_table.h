// Maps the 32-bit handles the library hands out to POSIX descriptors.
//
// A descriptor number is no handle: 0 is a valid descriptor and a reused
// number would let a stale handle reach another file. Handles carry a record
// number, a mark bit and a generation instead, are never 0 and never all
// ones (the low two bits are clear, as on Windows), and a handle is refused
// as soon as its record was closed, even after the record is reused. A
// handle's value comes back only at its record's 2^21st (2,097,152nd) bind
// after its own, after 2^21 - 1 binds that gave other values; for the last
// record, which passes over one generation, at the 2^21 - 1st.
#ifndef VESK_PLATFORM_POSIX_HANDLE_TABLE_H
#define VESK_PLATFORM_POSIX_HANDLE_TABLE_H

#include "platform/system.h"

namespace vesk::platform::posix {

inline constexpr int kMaxOpenHandles = 256;
inline constexpr int kGenerationBits = 21;

// What the layer knows of an open handle.
struct OpenHandle {
  int descriptor;
  // Regular files move whole counts and take part in sharing; pipes, FIFOs,
  // terminals and devices give what one system call brings.
  bool regular_file;
};

// A free record, or -1 when every record is in use.
int ReserveHandleRecord();
// Gives back a reserved record that was never bound.
void CancelHandleRecord(int record);
// Binds a reserved record to an open descriptor and returns its handle.
Handle BindHandleRecord(int record, int descriptor, bool regular_file);
// The record of an open handle, or nullptr for any other value.
const OpenHandle* FindOpenHandle(Handle handle);
// The same, and for any other value EBADF, as Windows refuses a handle it
// does not know.
const OpenHandle* FindOpenHandleOrRefuse(Handle handle);
// Forgets an open handle (one FindOpenHandle finds); its descriptor is the
// caller's to close.
void ReleaseHandle(Handle handle);

}  // namespace vesk::platform::posix

#endif  // VESK_PLATFORM_POSIX_HANDLE_TABLE_H
