# Runs one example of the guide and checks its output:
#   cmake -DCOMMAND=a|b|c -DEXPECT=regex [-DENVIRONMENT=A=1|B=2]
#         [-DOUTPUT_TO_FILE=ON] [-DBUILD=a|b|&&|c] -P run_example.cmake
# BUILD, when given, is run first (compiling the example), its commands
# one after the other. OUTPUT_TO_FILE
# sends the output to a file instead of a pipe (Node under Wine cannot write
# to a pipe of the host's).
string(REPLACE "|" ";" command "${COMMAND}")
string(REPLACE "|" ";" environment "${ENVIRONMENT}")
# The build steps, one command after the other ("&&" between them).
string(REPLACE "|" ";" build "${BUILD}")
set(step)
foreach(word IN LISTS build ITEMS &&)
  if(word STREQUAL "&&")
    if(step)
      execute_process(COMMAND ${step} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
      if(NOT result EQUAL 0)
        message(FATAL_ERROR "the example does not build (${result}): ${step}\n${out}")
      endif()
    endif()
    set(step)
  else()
    list(APPEND step ${word})
  endif()
endforeach()
set(output_file ${CMAKE_CURRENT_BINARY_DIR}/example-output.txt)
if(OUTPUT_TO_FILE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} ${command}
    RESULT_VARIABLE result OUTPUT_FILE ${output_file} ERROR_FILE ${output_file}.errors)
  file(READ ${output_file} out)
  file(READ ${output_file}.errors errors)
  string(APPEND out "${errors}")
else()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} ${command}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
endif()
message(STATUS "${out}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the example failed (${result})")
endif()
if(NOT out MATCHES "${EXPECT}")
  message(FATAL_ERROR "the example did not print a line like ${EXPECT}")
endif()
