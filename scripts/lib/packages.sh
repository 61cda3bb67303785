# shellcheck shell=sh
# Debian packages the scripts need, installed when missing.
#
# Usage: vesk_require_packages package...
# As root the missing packages are installed (after apt-get update; the i386
# architecture is added first where a package needs it). Otherwise the exact
# command is printed and the script stops.

vesk_package_installed() {
  [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}

vesk_require_packages() {
  missing=""
  for package in "$@"; do
    if ! vesk_package_installed "$package"; then
      missing="$missing $package"
    fi
  done
  [ -z "$missing" ] && return 0

  needs_i386=no
  case "$missing" in *:i386*) needs_i386=yes ;; esac

  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages:$missing" >&2
    echo "Install them with:" >&2
    if [ "$needs_i386" = yes ]; then
      echo "  sudo dpkg --add-architecture i386 &&" >&2
    fi
    echo "  sudo apt-get update && sudo apt-get install -y$missing" >&2
    exit 1
  fi
  echo "Installing:$missing"
  if [ "$needs_i386" = yes ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update -q
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
}

VESK_LINUX_PACKAGES="cmake make g++ pkg-config python3 googletest libgtest-dev libgmock-dev
  clang-14 clang libclang-rt-14-dev clang-format valgrind shellcheck"
# The hosts the guide's examples run in (docs/hosts.md).
VESK_HOST_PACKAGES="mono-mcs mono-runtime luajit gambas3-scripter nodejs"
# The cross builds of the Linux library: Debian's cross compilers, whose
# programs run under qemu-user (i386 ones on this kernel). scripts/test
# builds two of them, scripts/test-ports all.
VESK_CROSS_PACKAGES="g++-i686-linux-gnu g++-s390x-linux-gnu qemu-user"
VESK_PORTS_PACKAGES="$VESK_CROSS_PACKAGES g++-aarch64-linux-gnu g++-arm-linux-gnueabihf
  g++-arm-linux-gnueabi g++-mips64el-linux-gnuabi64
  g++-powerpc64le-linux-gnu g++-riscv64-linux-gnu"
# Reading the counts of the coverage builds (scripts/coverage).
VESK_COVERAGE_PACKAGES="gcovr"
# Making and checking the release packages.
VESK_PACKAGING_PACKAGES="dpkg-dev file lintian unzip groff-base man-db osslsigncode gnupg openssl
  wixl msitools faketime"
VESK_WINDOWS_PACKAGES="gcc-mingw-w64-i686-posix g++-mingw-w64-i686-posix binutils-mingw-w64-i686
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  llvm-14 wine wine32:i386 wine64 locales"
