# The exports in ordinal order, with their argument bytes on 32-bit
# Windows, from the one list of exports.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/VeskExportList.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/VeskRunCommand.cmake)
set(VESK_EXPECTED_EXPORTS ${VESK_EXPORT_NAMES})
set(VESK_EXPECTED_ARGUMENT_BYTES ${VESK_EXPORT_ARGUMENT_BYTES})

# Routines whose import would mean heap use.
set(VESK_HEAP_SYMBOLS
  malloc calloc realloc free posix_memalign aligned_alloc memalign valloc strdup
  _Znwm _Znam _Znwj _Znaj _ZdlPv _ZdaPv __cxa_allocate_exception
  HeapAlloc HeapCreate HeapReAlloc LocalAlloc GlobalAlloc VirtualAlloc)

function(vesk_expect_equal what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(FATAL_ERROR "${what}:\n  expected: ${expected}\n  found:    ${actual}")
  endif()
endfunction()
