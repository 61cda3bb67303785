# Reads the version from its one definition, the VESK_VERSION_* macros of
# include/vesk.h, into VESK_HEADER_VERSION (2.0.0) and
# VESK_HEADER_VERSION_MAJOR, and the date of that release from its entry in
# CHANGELOG.md ("## 2.0.0 (2026-12-22)") into VESK_RELEASE_DATE (2026-12-22)
# and VESK_RELEASE_DATE_RFC2822 (Tue, 22 Dec 2026 00:00:00 +0000, as Debian's
# changelog writes it). Usable before project() and from scripts run with
# cmake -P.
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

file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../CHANGELOG.md vesk_release_heading
  REGEX "^## ${VESK_HEADER_VERSION} \\([0-9]+-[0-9]+-[0-9]+\\)$" LIMIT_COUNT 1)
if(NOT vesk_release_heading MATCHES "\\(([0-9]+)-([0-9]+)-([0-9]+)\\)$")
  message(FATAL_ERROR "CHANGELOG.md has no entry \"## ${VESK_HEADER_VERSION} (YYYY-MM-DD)\"")
endif()
set(VESK_RELEASE_DATE ${CMAKE_MATCH_1}-${CMAKE_MATCH_2}-${CMAKE_MATCH_3})
# The day of the week by Zeller's congruence (0 Saturday).
math(EXPR vesk_year "${CMAKE_MATCH_1}")
math(EXPR vesk_month "${CMAKE_MATCH_2}")
math(EXPR vesk_day "${CMAKE_MATCH_3}")
if(vesk_month LESS 3)
  math(EXPR vesk_zeller_month "${vesk_month} + 12")
  math(EXPR vesk_zeller_year "${vesk_year} - 1")
else()
  set(vesk_zeller_month ${vesk_month})
  set(vesk_zeller_year ${vesk_year})
endif()
math(EXPR vesk_weekday "(${vesk_day} + (13 * (${vesk_zeller_month} + 1)) / 5 + ${vesk_zeller_year} + ${vesk_zeller_year} / 4 - ${vesk_zeller_year} / 100 + ${vesk_zeller_year} / 400) % 7")
set(vesk_weekdays Sat Sun Mon Tue Wed Thu Fri)
list(GET vesk_weekdays ${vesk_weekday} vesk_weekday_name)
math(EXPR vesk_month_index "${vesk_month} - 1")
set(vesk_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET vesk_months ${vesk_month_index} vesk_month_name)
set(VESK_RELEASE_DATE_RFC2822
  "${vesk_weekday_name}, ${CMAKE_MATCH_3} ${vesk_month_name} ${CMAKE_MATCH_1} 00:00:00 +0000")
unset(vesk_release_heading)

# cmake -DVESK_PRINT=VESK_HEADER_VERSION -P cmake/VeskVersion.cmake prints
# one of the values above, for the scripts.
if(VESK_PRINT)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${${VESK_PRINT}}")
endif()
