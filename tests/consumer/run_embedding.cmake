# Builds the embedding project with Vesk inside it and runs its host.
file(REMOVE_RECURSE ${WORK_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/VeskRunCommand.cmake)
vesk_run(${CMAKE_COMMAND} -S ${PROJECT_DIR} -B ${WORK_DIR}/build -DVESK_SOURCE_DIR=${VESK_SOURCE_DIR}
  -DHOST_SOURCE=${HOST_SOURCE} -DCMAKE_BUILD_TYPE=Release)
vesk_run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
vesk_run(${WORK_DIR}/build/programs/embedding_host ${WORK_DIR}/embedding.bin)
message(STATUS "an embedded Vesk gives the library alone, and it works")
