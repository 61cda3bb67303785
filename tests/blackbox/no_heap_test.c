/* The library makes no heap allocation: with every allocator of the C
 * library counted, a host's whole road through libvesk.so allocates
 * nothing. Loading the library may allocate (the dynamic loader does); the
 * count starts after it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "vesk.h"
#include "vesk_exports.h"

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);
extern void __libc_free(void* block);

static int counting = 0;
static unsigned long allocations = 0;

static void Count(void) {
  if (counting) {
    ++allocations;
  }
}

void* malloc(size_t size) {
  Count();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  Count();
  return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
  Count();
  return __libc_realloc(block, size);
}
void* memalign(size_t alignment, size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** block, size_t alignment, size_t size) {
  Count();
  *block = __libc_memalign(alignment, size);
  return *block == NULL ? 12 : 0;
}
void free(void* block) {
  __libc_free(block);
}

/* Inside main each export's name stands for a pointer of the type vesk.h
 * declares, looked up by the name the list of exports gives: the calls then
 * read as a linked host's would. */
#define DECLARE_POINTER(ordinal, name, argument_bytes) __typeof__(&name) name = NULL;
#define RESOLVE(ordinal, name, argument_bytes)                               \
  memcpy(&name, &(void*){dlsym(library, #name)}, sizeof(void*));             \
  if (name == NULL) {                                                        \
    fprintf(stderr, "no_heap: the library has no export named %s\n", #name); \
    return 2;                                                                \
  }

int main(int argc, char** argv) {
  const char* path = argc > 2 ? argv[2] : "no_heap.bin";
  void* library = dlopen(argv[1], RTLD_NOW);
  VESK_EXPORTS(DECLARE_POINTER)
  char number[VESK_NUMBER_BUFFER_SIZE];
  char data[64];
  VeskHandle handle;
  unsigned long counted;

  if (library == NULL) {
    fprintf(stderr, "no_heap: cannot load %s\n", argv[1]);
    return 2;
  }
  VESK_EXPORTS(RESOLVE)

  /* The counter must see an allocation before its zero means anything. */
  counting = 1;
  free(malloc(16));
  if (allocations != 1) {
    fprintf(stderr, "no_heap: the allocators are not counted\n");
    return 2;
  }
  allocations = 0;
  DllInit(number);
  handle = VeskOpenW(path);
  VeskWrite(handle, "0123456789", 0, 10);
  strcpy(number, "4");
  VeskSeek(handle);
  VeskSetEOF(handle);
  VeskClose(handle);
  handle = VeskOpenRW(path);
  VeskRead(handle, data, 0, 64);
  VeskGetPos(handle);
  VeskGetSiz(handle);
  strcpy(number, "-1");
  VeskSeek(handle);
  VeskClose(handle);
  VeskClose(handle);
  VeskOpenR("no such file");
  Dll_Info();
  counted = allocations;
  counting = 0;

  remove(path);
  printf("no_heap: %lu allocations during the calls\n", counted);
  return counted == 0 ? 0 : 1;
}
