#!/bin/sh
# Checks the release artifacts of scripts/package as their users meet them:
# the Windows zip unpacked into an empty folder and used from there alone,
# the Debian packages by dpkg-deb, lintian and a host built against them in
# a throwaway root, and the source archive built with the linux preset.
# Needs the win32, win64 and linux builds of scripts/test (their Wine
# prefixes and the guide's example host).
set -eu
cd "$(dirname "$0")/../.."
VESK_ROOT=$PWD
. scripts/lib/wine.sh

version=$(sed -n 's/^#define VESK_VERSION "\(.*\)"$/\1/p' include/vesk.h)
library_package=libvesk${version%%.*}
packages=$PWD/build/packages
work=$PWD/build/package-checks
host_source=$PWD/build/linux/examples/typical_road_linked.c
rm -rf "$work"
mkdir -p "$work"
fail() {
  echo "check_packages: $*" >&2
  exit 1
}

echo "== the checksums"
(cd "$packages" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match"

echo "== the Windows zip, unpacked into an empty folder"
python3 -m zipfile -e "$packages/Vesk-$version-windows.zip" "$work/zip"
root=$work/zip/Vesk-$version-windows
for file in x86/Vesk.dll x86/libVesk.dll.a x86/Vesk.lib x86/vesk.exe x64/Vesk64.dll \
    x64/libVesk64.dll.a x64/Vesk64.lib x64/vesk.exe include/vesk.h vba/Vesk.bas \
    lib/cmake/Vesk/VeskConfig.cmake lib/cmake/Vesk/VeskConfigVersion.cmake README.txt \
    LICENSE.txt CHANGELOG.txt hosts.txt; do
  [ -f "$root/$file" ] || fail "the zip lacks $file"
done
python3 - "$root" <<'PYTHON' || fail "a text of the zip has a line not ended by CR LF"
import pathlib, sys
root = pathlib.Path(sys.argv[1])
for path in [*root.glob("*.txt"), root / "vba" / "Vesk.bas"]:
    data = path.read_bytes()
    if data.count(b"\n") != data.count(b"\r\n") or data.count(b"\n") == 0:
        sys.exit(f"{path.name} has lines not ended by CR LF")
PYTHON
for build in win32:x86:i686 win64:x64:x86_64; do
  preset=${build%%:*}
  rest=${build#*:}
  folder=${rest%%:*}
  triple=${rest#*:}-w64-mingw32
  echo "   $folder: vesk demo from the unpacked folder alone"
  (cd "$root/$folder" && vesk_run_windows "$preset" ./vesk.exe demo) >"$work/demo-$folder.txt" 2>&1 ||
    { cat "$work/demo-$folder.txt"; fail "vesk demo failed in $folder"; }
  grep -q "Every result as expected." "$work/demo-$folder.txt" || fail "vesk demo in $folder"
  echo "   $folder: a host built with the unpacked CMake package"
  cmake -S tests/consumer/project -B "$work/host-$folder" \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-$triple.cmake" -DCMAKE_FIND_ROOT_PATH="$root" \
    -DCMAKE_PREFIX_PATH="$root" -DHOST_SOURCE="$host_source" -DCMAKE_BUILD_TYPE=Release \
    >"$work/host-$folder.log" 2>&1 || { cat "$work/host-$folder.log"; fail "configure, $folder"; }
  cmake --build "$work/host-$folder" >>"$work/host-$folder.log" 2>&1 ||
    { cat "$work/host-$folder.log"; fail "build, $folder"; }
  cp "$root/$folder"/Vesk*.dll "$work/host-$folder/"
  (cd "$work/host-$folder" && vesk_run_windows "$preset" ./consumer.exe road.bin) \
    >"$work/road-$folder.txt" 2>&1 || { cat "$work/road-$folder.txt"; fail "the host, $folder"; }
  grep -q "^position: 01049088" "$work/road-$folder.txt" || fail "the host's road, $folder"
done

echo "== the Debian packages"
for package in $library_package libvesk-dev vesk-tools; do
  deb=$packages/${package}_${version}_amd64.deb
  [ "$(dpkg-deb -f "$deb" Package)" = "$package" ] || fail "$deb is no package $package"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$package has another version"
  [ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "$package is not for amd64"
  dpkg-deb -c "$deb" | grep -q "usr/share/doc/$package/copyright$" || fail "$package: no copyright"
done
contents() { dpkg-deb -c "$packages/${1}_${version}_amd64.deb"; }
contents $library_package | grep -q "usr/lib/x86_64-linux-gnu/libvesk.so.${version%%.*} -> libvesk.so.$version" ||
  fail "$library_package lacks the SONAME link"
for file in usr/include/vesk.h usr/lib/x86_64-linux-gnu/pkgconfig/vesk.pc \
    usr/lib/x86_64-linux-gnu/cmake/Vesk/VeskConfig.cmake "usr/lib/x86_64-linux-gnu/libvesk.so ->"; do
  contents libvesk-dev | grep -q "$file" || fail "libvesk-dev lacks $file"
done
contents vesk-tools | grep -q "usr/bin/vesk$" || fail "vesk-tools lacks usr/bin/vesk"
dpkg-deb -I "$packages/${library_package}_${version}_amd64.deb" shlibs |
  grep -q "^libvesk ${version%%.*} $library_package" || fail "$library_package has no shlibs file"
dpkg-deb -I "$packages/${library_package}_${version}_amd64.deb" symbols | grep -q " VeskRead@Base" ||
  fail "$library_package has no symbols file"
dpkg-deb -f "$packages/libvesk-dev_${version}_amd64.deb" Depends | grep -q "$library_package (= $version)" ||
  fail "libvesk-dev does not depend on $library_package"
dpkg-deb -f "$packages/vesk-tools_${version}_amd64.deb" Depends | grep -q "$library_package (= $version)" ||
  fail "vesk-tools does not depend on $library_package"
lintian --fail-on error --suppress-tags no-manual-page "$packages"/*.deb ||
  fail "lintian reports errors"

echo "   a host built against the packages, unpacked into a throwaway root"
debroot=$work/root
for deb in "$packages"/*.deb; do
  dpkg-deb -x "$deb" "$debroot"
done
libdir=$debroot/usr/lib/x86_64-linux-gnu
flags=$(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --cflags --libs vesk) ||
  fail "pkg-config does not know vesk"
# shellcheck disable=SC2086
cc -std=c99 "$host_source" $flags -o "$work/pkg-config-host" || fail "the pkg-config host"
(cd "$work" && LD_LIBRARY_PATH=$libdir ./pkg-config-host pkg-config.bin) >/dev/null ||
  fail "the pkg-config host's road"
cmake -S tests/consumer/project -B "$work/host-deb" -DCMAKE_PREFIX_PATH="$debroot/usr" \
  -DHOST_SOURCE="$host_source" -DCMAKE_BUILD_TYPE=Release >"$work/host-deb.log" 2>&1 &&
  cmake --build "$work/host-deb" >>"$work/host-deb.log" 2>&1 ||
  { cat "$work/host-deb.log"; fail "the find_package host"; }
(cd "$work" && LD_LIBRARY_PATH=$libdir ./host-deb/consumer cmake.bin) >/dev/null ||
  fail "the find_package host's road"
"$debroot/usr/bin/vesk" demo >"$work/demo-deb.txt" 2>&1 || { cat "$work/demo-deb.txt"; fail "vesk demo"; }

echo "== the source archive, built with the linux preset"
tar -xzf "$packages/vesk-$version.tar.gz" -C "$work"
(cd "$work/vesk-$version" && cmake --preset linux >"$work/source.log" 2>&1 &&
  cmake --build --preset linux >>"$work/source.log" 2>&1) ||
  { tail -30 "$work/source.log"; fail "the source archive does not build"; }

echo "== every artifact is as a user needs it"
