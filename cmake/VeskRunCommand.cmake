# For the scripts CMake runs with -P: a command that must succeed, and on
# failure everything it printed.
#   vesk_run(COMMAND...)                 its output in VESK_RUN_OUTPUT
#   vesk_run(OUTPUT VARIABLE COMMAND...) its output in VARIABLE
function(vesk_run)
  set(command ${ARGN})
  set(output_variable VESK_RUN_OUTPUT)
  if(ARGV0 STREQUAL "OUTPUT")
    set(output_variable ${ARGV1})
    list(REMOVE_AT command 0 1)
  endif()
  execute_process(COMMAND ${command} RESULT_VARIABLE result OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${command}\n${out}\n${err}")
  endif()
  set(${output_variable} "${out}" PARENT_SCOPE)
endfunction()
