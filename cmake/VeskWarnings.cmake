# The warnings of every target of ours. The development presets, and so CI,
# make them errors (CMAKE_COMPILE_WARNING_AS_ERROR in their "checked" base);
# the release presets and a plain build do not, so that a packager building
# the release with a newer compiler is not stopped by a warning it has
# learnt since.
set(VESK_WARNINGS
  -Wall -Wextra -Wpedantic
  -Wconversion -Wsign-conversion -Wshadow -Wcast-qual -Wundef
  -Wold-style-cast -Wnon-virtual-dtor -Wmissing-declarations)

# Test code uses GoogleTest's macros, which trip the stricter conversions.
set(VESK_TEST_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wundef)

function(vesk_strict_warnings target)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${VESK_WARNINGS}>)
endfunction()

function(vesk_test_warnings target)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${VESK_TEST_WARNINGS}>)
endfunction()
