#!/bin/sh
# The installer as a Windows administrator deploys it, under wine64 in a
# Wine prefix of its own: its summary and properties; a silent install that
# puts every file where it belongs and registers the folders in both
# registry views; a host nobody patched, of each bitness, that loads the
# installed DLL by the registered folder; a repair that brings back deleted
# DLLs; a major upgrade from an older version and a downgrade refused; and
# a silent uninstall, after each of them, that leaves nothing of Vesk
# behind. The older and the newer package are made here from the release's
# own files, with the version lowered or raised.
# Needs the release of scripts/package and the win64 build of scripts/test.
set -eu
cd "$(dirname "$0")/../.."
VESK_ROOT=$PWD
. scripts/lib/version.sh

version=$(vesk_version)
packages=$PWD/build/packages
work=$PWD/build/msi-checks
msi=$packages/Vesk-$version.msi
upgrade_code="{8E4AE3D4-3B8C-4C3E-9A5D-5E0B3D6C7A21}"
rm -rf "$work"
mkdir -p "$work"
fail() {
  echo "check_msi: $*" >&2
  exit 1
}
[ -f "$msi" ] || fail "$msi is missing (run scripts/package)"

# A prefix of its own, 64-bit, with 32-bit programs beside, as on a
# Windows machine.
wine=$(sed -n 's/^VESK_WINE=//p' build/win64/wine-environment)
[ -n "$wine" ] || fail "no wine64 (build the win64 preset)"
WINEPREFIX=$work/prefix
WINEARCH=win64
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEARCH WINEDEBUG WINEDLLOVERRIDES
unset DISPLAY WAYLAND_DISPLAY
"$wine" wineboot -i >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; fail "no prefix"; }
drive_c=$WINEPREFIX/drive_c
programs=$drive_c/Program\ Files/Vesk
programs_x86=$drive_c/Program\ Files\ \(x86\)/Vesk
windows_path() {
  printf 'Z:%s' "$1" | tr / "\\\\"
}
# msiexec's exit code as a Linux parent sees it: its low byte (1603, a
# refused install, is 67).
msiexec() {
  status=0
  "$wine" msiexec "$@" >>"$work/msiexec.log" 2>&1 || status=$?
  return "$status"
}
registry() {
  "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_SZ *//p"
}

echo "== the package: its summary and properties"
msiinfo suminfo "$msi" >"$work/suminfo.txt"
grep -q "^Template: x64;1033$" "$work/suminfo.txt" || fail "the package is not for x64"
grep -q "^Author: The Vesk project$" "$work/suminfo.txt" || fail "the package names no maker"
msiinfo export "$msi" Property | tr -d '\r' >"$work/property.txt"
property() {
  sed -n "s/^$1	//p" "$work/property.txt"
}
[ "$(property ProductName)" = Vesk ] || fail "ProductName is $(property ProductName)"
[ "$(property ProductVersion)" = "$version" ] || fail "ProductVersion is $(property ProductVersion)"
[ "$(property Manufacturer)" = "The Vesk project" ] || fail "Manufacturer is $(property Manufacturer)"
[ "$(property UpgradeCode)" = "$upgrade_code" ] || fail "the upgrade code changed"
[ "$(property ALLUSERS)" = 1 ] || fail "the package is not per machine"
msiinfo export "$msi" LaunchCondition | grep -q "A newer version of Vesk is already installed." ||
  fail "no message refuses a downgrade"

# Every file the package must install, and the bytes it must hold: those
# of the release's zip.
python3 scripts/lib/make-archive.py unzip "$packages/Vesk-$version-windows.zip" "$work/zip"
zip_root=$work/zip/Vesk-$version-windows
check_installed() {
  while IFS='|' read -r view installed from; do
    if [ "$view" = 64 ]; then
      file=$programs/$installed
    else
      file=$programs_x86/$installed
    fi
    cmp -s "$file" "$zip_root/$from" || fail "$file is missing or not the release's $from"
  done <<EOF
64|Vesk64.dll|x64/Vesk64.dll
64|vesk.exe|x64/vesk.exe
64|lib/x64/libVesk64.dll.a|x64/libVesk64.dll.a
64|lib/x64/Vesk64.lib|x64/Vesk64.lib
64|lib/x86/libVesk.dll.a|x86/libVesk.dll.a
64|lib/x86/Vesk.lib|x86/Vesk.lib
64|include/vesk.h|include/vesk.h
64|vba/Vesk.bas|vba/Vesk.bas
64|python/vesk.py|python/vesk.py
64|dotnet/Vesk.cs|dotnet/Vesk.cs
64|lua/vesk.lua|lua/vesk.lua
64|README.txt|README.txt
64|LICENSE.txt|LICENSE.txt
64|CHANGELOG.txt|CHANGELOG.txt
64|hosts.txt|hosts.txt
64|design.txt|design.txt
64|vesk.txt|vesk.txt
32|Vesk.dll|x86/Vesk.dll
32|vesk.exe|x86/vesk.exe
EOF
  [ "$(find "$programs" -type f | wc -l)" -eq 17 ] || fail "other files in $programs"
  [ "$(find "$programs_x86" -type f | wc -l)" -eq 2 ] || fail "other files in $programs_x86"
  [ "$(registry 'HKLM\Software\Vesk' InstallDir)" = "C:\\Program Files\\Vesk\\" ] ||
    fail "the 64-bit view's InstallDir is not the folder of Vesk64.dll"
  [ "$(registry 'HKLM\Software\Wow6432Node\Vesk' InstallDir)" = "C:\\Program Files (x86)\\Vesk\\" ] ||
    fail "the 32-bit view's InstallDir is not the folder of Vesk.dll"
  for key in 'HKLM\Software\Vesk' 'HKLM\Software\Wow6432Node\Vesk'; do
    [ "$(registry "$key" Version)" = "$1" ] || fail "$key has the version $(registry "$key" Version)"
  done
}
# Nothing of Vesk: no folder, no key in either view, no product registered.
check_nothing_left() {
  if [ -e "$programs" ] || [ -e "$programs_x86" ]; then
    fail "$1 leaves files or folders behind"
  fi
  for key in 'HKLM\Software\Vesk' 'HKLM\Software\Wow6432Node\Vesk'; do
    ! "$wine" reg query "$key" >/dev/null 2>&1 || fail "$1 leaves $key behind"
  done
  ! "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' 2>/dev/null |
    grep -q '{' || fail "$1 leaves a product registered"
}

echo "== a silent install"
msiexec /i "$(windows_path "$msi")" /qn || fail "the silent install fails ($?)"
check_installed "$version"
[ "$(property REBOOT)" = ReallySuppress ] || fail "the package may ask for a reboot"

echo "== hosts nobody patched, of each bitness, load the installed DLL by the registered folder"
for triple in i686-w64-mingw32 x86_64-w64-mingw32; do
  "$triple-gcc" -std=c99 -O2 -static -o "$work/host-$triple.exe" tests/packages/installed_host.c \
    -ladvapi32 || fail "the host for $triple does not build"
  (cd "$work" && "$wine" "./host-$triple.exe" 'C:\users\installed.bin') >"$work/host.txt" 2>&1 ||
    { cat "$work/host.txt"; fail "the $triple host fails"; }
  grep -q "every call as expected" "$work/host.txt" || fail "the $triple host"
done
for folder in "$programs" "$programs_x86"; do
  "$wine" "$folder/vesk.exe" --version >"$work/version.txt" 2>&1 || fail "$folder/vesk.exe --version"
  grep -q "$version" "$work/version.txt" || fail "$folder/vesk.exe gives another version"
done

echo "== a repair brings back deleted DLLs"
rm -f "$programs/Vesk64.dll" "$programs_x86/Vesk.dll"
# What msiexec /fa sets; Wine's msiexec does not take /f for a package.
msiexec /i "$(windows_path "$msi")" REINSTALL=ALL REINSTALLMODE=a /qn || fail "the repair fails"
check_installed "$version"

echo "== a silent uninstall, after the repair"
msiexec /x "$(windows_path "$msi")" /qn || fail "the silent uninstall fails ($?)"
check_nothing_left "the uninstall after a repair"

echo "== a major upgrade from an older version, and the downgrade refused"
SOURCE_DATE_EPOCH=$(tar -xzOf "$packages/vesk-$version.tar.gz" "vesk-$version/source-date-epoch")
export SOURCE_DATE_EPOCH
python3 scripts/lib/make-msi.py "$zip_root" 1.0.0 "$work/older.msi"
python3 scripts/lib/make-msi.py "$zip_root" 99.0.0 "$work/newer.msi"
msiexec /i "$(windows_path "$work/older.msi")" /qn || fail "the older version does not install"
check_installed 1.0.0
msiexec /i "$(windows_path "$msi")" /qn || fail "the upgrade fails ($?)"
check_installed "$version"
[ "$("$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' 2>/dev/null |
  grep -c '{')" -eq 1 ] || fail "the upgrade leaves two installations"
msiexec /x "$(windows_path "$msi")" /qn || fail "the uninstall after the upgrade fails"
check_nothing_left "the uninstall after an upgrade"
msiexec /i "$(windows_path "$work/newer.msi")" /qn || fail "the newer version does not install"
status=0
msiexec /i "$(windows_path "$msi")" /qn || status=$?
[ "$status" -eq 67 ] || fail "the downgrade is not refused (exit code $status, not 1603's 67)"
check_installed 99.0.0
msiexec /x "$(windows_path "$work/newer.msi")" /qn || fail "the newer version does not uninstall"
check_nothing_left "the uninstall of the newer version"

echo "== the installer: every check as expected"
