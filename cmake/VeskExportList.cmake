# Reads src/interface/vesk.exports, the one list of the library's exports:
# VESK_EXPORT_NAMES in ordinal order and VESK_EXPORT_ARGUMENT_BYTES beside
# them. Usable from the project and from scripts run with cmake -P.
set(VESK_EXPORT_LIST_FILE ${CMAKE_CURRENT_LIST_DIR}/../src/interface/vesk.exports)
file(STRINGS ${VESK_EXPORT_LIST_FILE} vesk_export_lines REGEX "^[A-Za-z_]")
set(VESK_EXPORT_NAMES)
set(VESK_EXPORT_ARGUMENT_BYTES)
foreach(line IN LISTS vesk_export_lines)
  if(NOT line MATCHES "^([A-Za-z_][A-Za-z_0-9]*) ([0-9]+)$")
    message(FATAL_ERROR "vesk.exports: not a name and a byte count: \"${line}\"")
  endif()
  list(APPEND VESK_EXPORT_NAMES ${CMAKE_MATCH_1})
  list(APPEND VESK_EXPORT_ARGUMENT_BYTES ${CMAKE_MATCH_2})
endforeach()
unset(vesk_export_lines)
