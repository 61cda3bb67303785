# Runs a Windows program of a build under the Wine its build found, in the
# prefix its build made (see cmake/VeskWine.cmake); the preset's name is
# Wine's WINEARCH.
#
# Usage: vesk_run_windows PRESET PROGRAM [ARGUMENT...]
# VESK_WINE_LAUNCH, when set, is a command that runs the Wine loader (a
# pinning to one CPU, for instance).
vesk_run_windows() {
  preset=$1
  shift
  loader=$(sed -n 's/^VESK_WINE:FILEPATH=//p' "$VESK_ROOT/build/$preset/CMakeCache.txt")
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX="$VESK_ROOT/build/$preset/wineprefix" \
    WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH="$preset" VESK_WINE="$loader" \
    ${VESK_WINE_LAUNCH:-} "$VESK_ROOT/cmake/run-under-wine" "$@"
}
