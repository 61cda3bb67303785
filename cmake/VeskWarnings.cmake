# Warnings are errors on both compilers.
set(VESK_WARNINGS
  -Wall -Wextra -Wpedantic -Werror
  -Wconversion -Wsign-conversion -Wshadow -Wcast-qual -Wundef
  -Wold-style-cast -Wnon-virtual-dtor -Wmissing-declarations)

# Test code uses GoogleTest's macros, which trip the stricter conversions.
set(VESK_TEST_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wshadow -Wundef)

function(vesk_strict_warnings target)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${VESK_WARNINGS}>)
endfunction()

function(vesk_test_warnings target)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${VESK_TEST_WARNINGS}>)
endfunction()
