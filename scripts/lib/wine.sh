# shellcheck shell=sh
# Runs a Windows program of a build under the Wine its build found, in the
# prefix its build made, with the environment the build's tests run with
# (written by cmake/VeskWine.cmake into build/PRESET/wine-environment).
#
# Usage: vesk_run_windows PRESET PROGRAM [ARGUMENT...]
# VESK_WINE_LAUNCH, when set, is a command that runs the Wine loader (a
# pinning to one CPU, for instance).
vesk_run_windows() {
  environment=$VESK_ROOT/build/$1/wine-environment
  shift
  [ -f "$environment" ] || { echo "vesk_run_windows: no $environment (build the preset)" >&2; return 1; }
  (
    while IFS= read -r assignment; do
      # shellcheck disable=SC2163
      [ -n "$assignment" ] && export "$assignment"
    done <"$environment"
    unset DISPLAY WAYLAND_DISPLAY
    # shellcheck disable=SC2086
    exec ${VESK_WINE_LAUNCH:-} "$VESK_ROOT/cmake/run-under-wine" "$@"
  )
}
