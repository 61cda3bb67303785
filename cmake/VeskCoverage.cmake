# A build that counts every line and branch of the library its suites take
# (scripts/coverage reads the counts). GCC's --coverage, optimization off so
# that each line and branch of the source is one of the program; every
# program that links the library's objects links libgcov. The counts of
# threads that run the library at once are kept exact where the processor
# can (prefer-atomic).
option(VESK_COVERAGE "Count the lines and branches of the library the suites take (GCC)" OFF)
set(VESK_COVERAGE_COMPILE_FLAGS)
if(VESK_COVERAGE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message(FATAL_ERROR "VESK_COVERAGE needs GCC: scripts/coverage reads gcov's counts")
  endif()
  set(VESK_COVERAGE_COMPILE_FLAGS --coverage -fprofile-update=prefer-atomic)
  add_link_options(--coverage)
endif()

# The gcov of this compiler reads its counts: the report (scripts/coverage)
# finds its name in the build folder.
if(VESK_COVERAGE)
  file(REAL_PATH ${CMAKE_CXX_COMPILER} vesk_compiler_program)
  string(REGEX REPLACE "g\\+\\+([^/]*)$" "gcov\\1" vesk_gcov_candidate ${vesk_compiler_program})
  find_program(VESK_GCOV NAMES ${vesk_gcov_candidate} gcov REQUIRED NO_CACHE)
  file(WRITE ${PROJECT_BINARY_DIR}/coverage-gcov "${VESK_GCOV}\n")
endif()
