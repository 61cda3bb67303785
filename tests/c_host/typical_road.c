/* A host in plain C that links the library at build time (through the
 * import library on Windows) and walks the typical road. Exits 0 when every
 * result is as the library promises. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vesk.h"

static int failures = 0;

/* Counts a failure and goes on, so one run reports every result that is wrong; main turns the
   count into the exit code. */
static void Expect(int condition, const char* what) {
  if (!condition) {
    fprintf(stderr, "typical_road: %s\n", what);
    ++failures;
  }
}

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "typical_road.bin";
  static char chunk[65536];
  char number[VESK_NUMBER_BUFFER_SIZE];
  /* One byte more than the 512 read, for the NUL that VeskRead stores behind the data. */
  char buffer[513];
  VeskHandle handle;
  unsigned k;

  for (k = 0; k < sizeof chunk; ++k) {
    chunk[k] = (char)(k % 251);
  }
  Expect(DllInit(number) == number, "DllInit returns its argument");

  handle = VeskOpenW(path);
  Expect(handle != 0 && handle != VESK_INVALID_HANDLE, "VeskOpenW opens");
  /* Sixteen chunks of 65536 bytes end exactly at 1048576, the position sought below. The
     seventeenth supplies the 512 bytes read there. */
  for (k = 0; k < 17; ++k) {
    Expect(VeskWrite(handle, chunk, 0, sizeof chunk) == sizeof chunk, "VeskWrite writes");
  }
  Expect(VeskClose(handle) != 0, "VeskClose closes");

  handle = VeskOpenRW(path);
  Expect(handle != 0 && handle != VESK_INVALID_HANDLE, "VeskOpenRW opens");
  strcpy(number, "1048576");
  Expect(VeskSeek(handle) == handle, "VeskSeek returns the handle");
  Expect(strcmp(number, "01048576") == 0, "VeskSeek echoes 01048576");
  Expect(VeskRead(handle, buffer, 0, 512) == 512, "VeskRead reads 512 bytes");
  Expect(buffer[512] == '\0', "VeskRead stores a NUL behind the data");
  /* 1048576 is a multiple of 65536, so the remainder is 0 and the bytes must match the start of
     the chunk. */
  Expect(memcmp(buffer, chunk + (1048576 % sizeof chunk), 512) == 0, "the bytes read are right");
  Expect(VeskGetPos(handle) == 1, "VeskGetPos finds the slot");
  /* 1048576 plus the 512 bytes read, written with a leading zero. */
  Expect(strcmp(number, "01049088") == 0, "VeskGetPos writes 01049088");
  Expect(VeskClose(handle) != 0, "VeskClose closes");
  remove(path);

  printf("typical_road: %s\n", failures == 0 ? "every result as expected" : "FAILED");
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
