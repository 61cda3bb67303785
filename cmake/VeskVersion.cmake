# Reads the version from its one definition, the VESK_VERSION_* macros of
# include/vesk.h, into VESK_HEADER_VERSION (2.0.0) and
# VESK_HEADER_VERSION_MAJOR. Usable before project() and from scripts run
# with cmake -P.
set(vesk_header ${CMAKE_CURRENT_LIST_DIR}/../include/vesk.h)
file(STRINGS ${vesk_header} vesk_version_parts
  REGEX "^#define VESK_VERSION_(MAJOR|MINOR|PATCH) [0-9]+$")
foreach(part IN LISTS vesk_version_parts)
  string(REGEX MATCH "^#define VESK_VERSION_([A-Z]+) ([0-9]+)$" _ "${part}")
  set(vesk_version_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
endforeach()
if(NOT DEFINED vesk_version_MAJOR OR NOT DEFINED vesk_version_MINOR
    OR NOT DEFINED vesk_version_PATCH)
  message(FATAL_ERROR "include/vesk.h has no VESK_VERSION_MAJOR, _MINOR and _PATCH")
endif()
set(VESK_HEADER_VERSION ${vesk_version_MAJOR}.${vesk_version_MINOR}.${vesk_version_PATCH})
set(VESK_HEADER_VERSION_MAJOR ${vesk_version_MAJOR})
unset(vesk_version_parts)
