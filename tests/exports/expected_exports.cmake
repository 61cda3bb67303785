# The twelve exports in the byte order of their names, which is also their
# ordinal order, with their argument bytes.
set(VESK_EXPECTED_EXPORTS
  DllInit Dll_Info VeskClose VeskGetPos VeskGetSiz VeskOpenR VeskOpenRW VeskOpenW
  VeskRead VeskSeek VeskSetEOF VeskWrite)
set(VESK_EXPECTED_ARGUMENT_BYTES 4 0 4 4 4 4 4 4 16 4 4 16)

# Routines whose import would mean heap use.
set(VESK_HEAP_SYMBOLS
  malloc calloc realloc free posix_memalign aligned_alloc memalign valloc strdup
  _Znwm _Znam _Znwj _Znaj _ZdlPv _ZdaPv __cxa_allocate_exception
  HeapAlloc HeapCreate HeapReAlloc LocalAlloc GlobalAlloc VirtualAlloc)

function(vesk_run output)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}")
  endif()
  set(${output} "${text}" PARENT_SCOPE)
endfunction()

function(vesk_expect_equal what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(FATAL_ERROR "${what}:\n  expected: ${expected}\n  found:    ${actual}")
  endif()
endfunction()
