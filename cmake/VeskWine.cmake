# Windows executables built here run under Wine: the 32-bit loader for
# Vesk.dll, the 64-bit one (wine64) for Vesk64.dll, each in a prefix of its
# own inside the build tree, with no display and no first-run dialogs.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  find_program(VESK_WINE NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine REQUIRED)
  set(VESK_WINEARCH win64)
else()
  find_program(VESK_WINE wine REQUIRED)
  set(VESK_WINEARCH win32)
endif()
find_program(VESK_WINESERVER wineserver REQUIRED)

set(VESK_WINEPREFIX ${PROJECT_BINARY_DIR}/wineprefix)
# No Mono and no Gecko: the prefix is made without asking to download them.
set(VESK_WINE_ENVIRONMENT
  WINEPREFIX=${VESK_WINEPREFIX}
  WINEDEBUG=-all
  WINEDLLOVERRIDES=mscoree,mshtml=
  WINEARCH=${VESK_WINEARCH})
# The counts of the coverage build go to the folders of its objects, named
# from the root of this machine (Wine's drive Z:) whatever the program's
# current drive.
if(VESK_COVERAGE)
  list(APPEND VESK_WINE_ENVIRONMENT GCOV_PREFIX=Z:)
endif()

# The command that runs a Windows program under Wine, with further DLL
# overrides of a test's own for that program alone ("user32=n" for a
# stand-in of the test's).
function(vesk_wine_runner out_variable program_overrides)
  set(${out_variable}
    ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY ${VESK_WINE_ENVIRONMENT}
    VESK_WINE=${VESK_WINE} VESK_WINESERVER=${VESK_WINESERVER}
    VESK_WINE_PROGRAM_OVERRIDES=${program_overrides}
    ${PROJECT_SOURCE_DIR}/cmake/run-under-wine
    PARENT_SCOPE)
endfunction()
vesk_wine_runner(CMAKE_CROSSCOMPILING_EMULATOR "")

# The same environment for the scripts (scripts/lib/wine.sh), one NAME=value
# a line.
list(JOIN VESK_WINE_ENVIRONMENT "\n" vesk_wine_lines)
file(WRITE ${PROJECT_BINARY_DIR}/wine-environment
  "${vesk_wine_lines}\nVESK_WINE=${VESK_WINE}\nVESK_WINESERVER=${VESK_WINESERVER}\n")

# Creating a prefix takes a while and must not race the tests, so the build
# makes it once.
set(VESK_WINEPREFIX_STAMP ${VESK_WINEPREFIX}/system.reg)
add_custom_command(
  OUTPUT ${VESK_WINEPREFIX_STAMP}
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ${VESK_WINE_ENVIRONMENT} ${VESK_WINE} wineboot -i
  COMMAND ${CMAKE_COMMAND} -E env ${VESK_WINE_ENVIRONMENT} ${VESK_WINESERVER} -w
  COMMENT "Creating the Wine prefix for the Windows tests"
  VERBATIM)
add_custom_target(vesk_wineprefix ALL DEPENDS ${VESK_WINEPREFIX_STAMP})
