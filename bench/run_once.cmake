# Runs every benchmark case for a moment in an empty scratch directory and
# fails when the run fails or leaves anything behind there.
string(REPLACE "|" ";" runner "${RUNNER}")
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(COMMAND ${runner} ${BENCH} --quick --scratch ${SCRATCH} --out ${SCRATCH}.json
  RESULT_VARIABLE result ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the benchmarks failed (${result}):\n${err}")
endif()
file(GLOB left ${SCRATCH}/* ${SCRATCH}/.*)
if(left)
  message(FATAL_ERROR "the benchmarks left files behind: ${left}")
endif()
file(READ ${SCRATCH}.json json)
if(NOT json MATCHES "\"cases\": \\[")
  message(FATAL_ERROR "the benchmarks wrote no results:\n${json}")
endif()
message(STATUS "every case ran, and nothing was left behind")
