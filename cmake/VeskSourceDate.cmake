# The one time the release artifacts carry, as SOURCE_DATE_EPOCH: the
# variable when it is set, else the time of the commit the source is, else
# the time recorded in the source archive (its file source-date-epoch), so
# that the same source gives the same bytes wherever and whenever it is
# built. VESK_SOURCE_DATE_EPOCH is empty when none of them is known.
set(VESK_SOURCE_DATE_EPOCH "")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(VESK_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
elseif(EXISTS ${PROJECT_SOURCE_DIR}/.git)
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE VESK_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
elseif(EXISTS ${PROJECT_SOURCE_DIR}/source-date-epoch)
  file(STRINGS ${PROJECT_SOURCE_DIR}/source-date-epoch VESK_SOURCE_DATE_EPOCH LIMIT_COUNT 1)
endif()
if(NOT VESK_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  set(VESK_SOURCE_DATE_EPOCH "")
endif()
