# shellcheck shell=sh
# The version of include/vesk.h, its one definition, as the build reads it.
# Usage: vesk_version (prints 2.0.0)
vesk_version() {
  cmake -DVESK_PRINT=VESK_HEADER_VERSION -P "${VESK_ROOT:-.}/cmake/VeskVersion.cmake"
}
