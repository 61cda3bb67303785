# For the scripts CMake runs with -P: a command that must succeed, and on
# failure everything it printed. Leaves its standard output in
# VESK_RUN_OUTPUT.
function(vesk_run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${out}\n${err}")
  endif()
  set(VESK_RUN_OUTPUT "${out}" PARENT_SCOPE)
endfunction()
