# Fails when the black-box suite defines a symbol of the library's own: an
# export (which must come from the loaded library) or anything of the
# library's namespace vesk:: (the table, the number text, the platform
# layer).
include(${CMAKE_CURRENT_LIST_DIR}/../exports/expected_exports.cmake)
execute_process(COMMAND ${NM} -C --defined-only ${PROGRAM}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "failed: ${NM} ${PROGRAM}")
endif()
string(REGEX MATCHALL "[^\n]* (vesk::[^\n]*)" internal "${symbols}")
if(internal)
  list(SUBLIST internal 0 5 shown)
  message(FATAL_ERROR "the black-box suite links parts of the library:\n${shown}")
endif()
foreach(name IN LISTS VESK_EXPECTED_EXPORTS)
  if(symbols MATCHES "[0-9a-f]+ [TtDdBb] _?${name}(@[0-9]+)?\n")
    message(FATAL_ERROR "the black-box suite defines the export ${name} itself")
  endif()
endforeach()
message(STATUS "the black-box suite reaches the library through its exports only")
