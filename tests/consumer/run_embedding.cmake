# Builds the embedding project with Vesk inside it and runs its host.
file(REMOVE_RECURSE ${WORK_DIR})
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${out}\n${err}")
  endif()
endfunction()
run(${CMAKE_COMMAND} -S ${PROJECT_DIR} -B ${WORK_DIR}/build -DVESK_SOURCE_DIR=${VESK_SOURCE_DIR}
  -DHOST_SOURCE=${HOST_SOURCE} -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${WORK_DIR}/build/programs/embedding_host ${WORK_DIR}/embedding.bin)
message(STATUS "an embedded Vesk gives the library alone, and it works")
