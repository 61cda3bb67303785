# Windows executables built here run under Wine: in a prefix of their own
# inside the build tree, with no display and no first-run dialogs.
find_program(VESK_WINE wine REQUIRED)
find_program(VESK_WINEBOOT wineboot REQUIRED)
find_program(VESK_WINESERVER wineserver REQUIRED)

set(VESK_WINEPREFIX ${PROJECT_BINARY_DIR}/wineprefix)
set(VESK_WINE_ENVIRONMENT
  WINEPREFIX=${VESK_WINEPREFIX}
  WINEDEBUG=-all
  WINEDLLOVERRIDES=mscoree,mshtml=
  WINEARCH=win32)

set(CMAKE_CROSSCOMPILING_EMULATOR
  ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY ${VESK_WINE_ENVIRONMENT}
  VESK_WINE=${VESK_WINE} VESK_WINESERVER=${VESK_WINESERVER}
  ${PROJECT_SOURCE_DIR}/cmake/run-under-wine)

# Creating a prefix takes a while and must not race the tests, so the build
# makes it once.
set(VESK_WINEPREFIX_STAMP ${VESK_WINEPREFIX}/system.reg)
add_custom_command(
  OUTPUT ${VESK_WINEPREFIX_STAMP}
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ${VESK_WINE_ENVIRONMENT} ${VESK_WINEBOOT} -i
  COMMAND ${CMAKE_COMMAND} -E env ${VESK_WINE_ENVIRONMENT} ${VESK_WINESERVER} -w
  COMMENT "Creating the Wine prefix for the Windows tests"
  VERBATIM)
add_custom_target(vesk_wineprefix ALL DEPENDS ${VESK_WINEPREFIX_STAMP})
