// Vesk.dll links no C runtime, but the compiler may still emit calls to
// these four for copies and fills of its own choosing. This file is built
// with loop-to-call rewriting off, so none of them calls itself.
#include <cstddef>

extern "C" {

// Declared here, as no header of the C library is in this freestanding
// build; the compiler calls them by these names.
void* memset(void* destination, int value, std::size_t count);
void* memcpy(void* destination, const void* source, std::size_t count);
void* memmove(void* destination, const void* source, std::size_t count);
int memcmp(const void* left, const void* right, std::size_t count);

void* memset(void* destination, int value, std::size_t count) {
  auto* bytes = static_cast<unsigned char*>(destination);
  for (std::size_t k = 0; k < count; ++k) {
    bytes[k] = static_cast<unsigned char>(value);
  }
  return destination;
}

void* memcpy(void* destination, const void* source, std::size_t count) {
  auto* to = static_cast<unsigned char*>(destination);
  const auto* from = static_cast<const unsigned char*>(source);
  for (std::size_t k = 0; k < count; ++k) {
    to[k] = from[k];
  }
  return destination;
}

void* memmove(void* destination, const void* source, std::size_t count) {
  auto* to = static_cast<unsigned char*>(destination);
  const auto* from = static_cast<const unsigned char*>(source);
  if (to < from) {
    for (std::size_t k = 0; k < count; ++k) {
      to[k] = from[k];
    }
  } else {
    for (std::size_t k = count; k > 0; --k) {
      to[k - 1] = from[k - 1];
    }
  }
  return destination;
}

int memcmp(const void* left, const void* right, std::size_t count) {
  const auto* a = static_cast<const unsigned char*>(left);
  const auto* b = static_cast<const unsigned char*>(right);
  for (std::size_t k = 0; k < count; ++k) {
    if (a[k] != b[k]) {
      return a[k] < b[k] ? -1 : 1;
    }
  }
  return 0;
}
}
