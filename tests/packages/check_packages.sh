#!/bin/sh
# Checks the release artifacts of scripts/package as their users meet them:
# the Windows zip unpacked into an empty folder and used from there alone,
# the Debian packages by dpkg-deb, lintian and a host built against them in
# a throwaway root, the source archive configured with the linux preset and,
# from it, the whole release made again in another folder, byte for byte
# the same; last, the release signed with a throwaway certificate and OpenPGP
# key, both signatures verified and the signed DLLs used under Wine.
# Needs the win32, win64 and linux builds of scripts/test (their Wine
# prefixes and the guide's example host).
set -eu
cd "$(dirname "$0")/../.."
VESK_ROOT=$PWD
. scripts/lib/wine.sh
. scripts/lib/version.sh

version=$(vesk_version)
library_package=libvesk${version%%.*}
architecture=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null)
packages=$PWD/build/packages
work=$PWD/build/package-checks
host_source=$PWD/build/linux/examples/typical_road_linked.c
rm -rf "$work"
mkdir -p "$work"
fail() {
  echo "check_packages: $*" >&2
  exit 1
}
deb() {
  echo "$packages/${1}_${version}_$architecture.deb"
}

echo "== the checksums"
(cd "$packages" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match"

echo "== the Windows zip, unpacked into an empty folder"
python3 scripts/lib/make-archive.py unzip "$packages/Vesk-$version-windows.zip" "$work/zip"
root=$work/zip/Vesk-$version-windows
# Exactly the files packaging/windows/contents.txt lists, and the texts
# among them with CR LF line ends.
python3 - "$root" packaging/windows/contents.txt <<'PYTHON' || fail "the zip is not what contents.txt lists"
import pathlib, sys
root, contents = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
entries = [line.split() for line in contents.read_text().splitlines()
           if line.strip() and not line.startswith("#")]
listed = {path for path, _ in entries}
found = {str(path.relative_to(root)) for path in root.rglob("*") if path.is_file()}
for path in sorted(listed - found):
    print(f"the zip lacks {path}")
for path in sorted(found - listed):
    print(f"the zip holds {path}, which contents.txt does not list")
texts = [path for path, source in entries if source.startswith("text:") or path.endswith(".txt")]
for path in texts:
    data = (root / path).read_bytes() if (root / path).exists() else b""
    if data.count(b"\n") != data.count(b"\r\n") or data.count(b"\n") == 0:
        print(f"{path} has lines not ended by CR LF")
        listed = None
sys.exit(0 if listed is not None and listed == found else 1)
PYTHON
grep -q "^NAME" "$root/vesk.txt" || fail "vesk.txt is no manual page"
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

echo "== the Debian packages ($architecture)"
for package in "$library_package" libvesk-dev vesk-tools; do
  file=$(deb "$package")
  [ "$(dpkg-deb -f "$file" Package)" = "$package" ] || fail "$file is no package $package"
  [ "$(dpkg-deb -f "$file" Version)" = "$version" ] || fail "$package has another version"
  [ "$(dpkg-deb -f "$file" Architecture)" = "$architecture" ] ||
    fail "$package is not for $architecture"
  [ "$(dpkg-deb -f "$file" Source)" = vesk ] || fail "$package names no source package"
  dpkg-deb -c "$file" | grep "usr/share/doc/$package/copyright$" >/dev/null || fail "$package: no copyright"
done
for package in "$library_package" libvesk-dev; do
  [ "$(dpkg-deb -f "$(deb "$package")" Multi-Arch)" = same ] || fail "$package is not Multi-Arch: same"
done
contents() { dpkg-deb -c "$(deb "$1")"; }
contents "$library_package" |
  grep "usr/lib/$multiarch/libvesk.so.${version%%.*} -> libvesk.so.$version" >/dev/null ||
  fail "$library_package lacks the SONAME link"
for file in usr/include/vesk.h "usr/lib/$multiarch/pkgconfig/vesk.pc" \
    "usr/lib/$multiarch/cmake/Vesk/VeskConfig.cmake" "usr/lib/$multiarch/libvesk.so ->"; do
  contents libvesk-dev | grep "$file" >/dev/null || fail "libvesk-dev lacks $file"
done
contents vesk-tools | grep "usr/bin/vesk$" >/dev/null || fail "vesk-tools lacks usr/bin/vesk"
contents vesk-tools | grep "usr/share/man/man1/vesk.1.gz$" >/dev/null || fail "vesk-tools lacks the manual page"
dpkg-deb -I "$(deb "$library_package")" shlibs | grep -q "^libvesk ${version%%.*} $library_package" ||
  fail "$library_package has no shlibs file"
dpkg-deb -I "$(deb "$library_package")" symbols | grep -q " VeskRead@Base" ||
  fail "$library_package has no symbols file"
dpkg-deb -I "$(deb "$library_package")" triggers | grep -q "^activate-noawait ldconfig$" ||
  fail "$library_package has no ldconfig trigger"
dpkg-deb -f "$(deb libvesk-dev)" Depends | grep -q "$library_package (= $version)" ||
  fail "libvesk-dev does not depend on $library_package"
dpkg-deb -f "$(deb vesk-tools)" Depends | grep -q "$library_package (= $version)" ||
  fail "vesk-tools does not depend on $library_package"
# Lintian, as pedantic as it gets, has nothing to say.
root_option=""
[ "$(id -u)" -eq 0 ] && root_option=--allow-root
# shellcheck disable=SC2086
lintian $root_option --pedantic -I -E "$(deb "$library_package")" "$(deb libvesk-dev)" \
  "$(deb vesk-tools)" >"$work/lintian.txt" 2>&1 || true
[ ! -s "$work/lintian.txt" ] || { cat "$work/lintian.txt"; fail "lintian has something to say"; }

echo "   a host built against the packages, unpacked into a throwaway root"
debroot=$work/root
for package in "$library_package" libvesk-dev vesk-tools; do
  dpkg-deb -x "$(deb "$package")" "$debroot"
done
libdir=$debroot/usr/lib/$multiarch
flags=$(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --cflags --libs vesk) ||
  fail "pkg-config does not know vesk"
# shellcheck disable=SC2086
cc -std=c99 "$host_source" $flags -o "$work/pkg-config-host" || fail "the pkg-config host"
(cd "$work" && LD_LIBRARY_PATH=$libdir ./pkg-config-host pkg-config.bin) >/dev/null ||
  fail "the pkg-config host's road"
{ cmake -S tests/consumer/project -B "$work/host-deb" -DCMAKE_PREFIX_PATH="$debroot/usr" \
    -DHOST_SOURCE="$host_source" -DCMAKE_BUILD_TYPE=Release &&
  cmake --build "$work/host-deb"; } >"$work/host-deb.log" 2>&1 ||
  { cat "$work/host-deb.log"; fail "the find_package host"; }
(cd "$work" && LD_LIBRARY_PATH=$libdir ./host-deb/consumer cmake.bin) >/dev/null ||
  fail "the find_package host's road"
"$debroot/usr/bin/vesk" demo >"$work/demo-deb.txt" 2>&1 || { cat "$work/demo-deb.txt"; fail "vesk demo"; }
echo "   man vesk from the installed package"
MANPATH=$debroot/usr/share/man man --warnings vesk >"$work/man.txt" 2>"$work/man-warnings.txt" ||
  fail "man vesk fails"
[ ! -s "$work/man-warnings.txt" ] || { cat "$work/man-warnings.txt"; fail "the manual page warns"; }
grep -q "byte-level work on files of any size" "$work/man.txt" || fail "man vesk shows another page"
lexgrog "$debroot/usr/share/man/man1/vesk.1.gz" >/dev/null || fail "lexgrog cannot read the manual page"

echo "== the source archive: every file of the development build is in it, and no leftover"
tar -xzf "$packages/vesk-$version.tar.gz" -C "$work"
unpacked=$work/vesk-$version
# What builds, editors and interpreters leave in a tree: compiled Python,
# editor backups and swap files, build folders.
leftovers=$(tar -tzf "$packages/vesk-$version.tar.gz" | grep -E \
  '(/__pycache__/|\.py[co]$|~$|\.sw[po]$|\.orig$|\.rej$|/#[^/]*#$|^[^/]+/(build|out)/)' || true)
[ -z "$leftovers" ] || { echo "$leftovers"; fail "the source archive holds build leftovers"; }
# CMake stops at a source file a target names that is not there.
(cd "$unpacked" && cmake --preset linux >"$work/source.log" 2>&1) ||
  { tail -30 "$work/source.log"; fail "the source archive lacks files of the linux preset"; }
rm -rf "$unpacked/build"

echo "== the release again, from the source archive in another folder"
"$unpacked/scripts/package" --output "$work/again" --work "$work/again-work" >"$work/again.log" 2>&1 ||
  { cat "$work/again.log"; fail "scripts/package does not run from the source archive"; }
for file in "$packages"/*; do
  name=$(basename "$file")
  cmp -s "$file" "$work/again/$name" || fail "$name differs when made from the source archive"
done
[ "$(find "$work/again" -type f | wc -l)" -eq "$(find "$packages" -type f | wc -l)" ] ||
  fail "the release from the source archive has other files"

echo "== signed with a throwaway certificate and OpenPGP key"
keys=$work/keys
mkdir -p "$keys"
chmod 700 "$keys"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Vesk throwaway test signer" \
  -addext "extendedKeyUsage=codeSigning" -keyout "$keys/key.pem" -out "$keys/certificate.pem" \
  >"$work/openssl.log" 2>&1 || { cat "$work/openssl.log"; fail "no throwaway certificate"; }
GNUPGHOME=$keys/gnupg
export GNUPGHOME
mkdir -m 700 "$GNUPGHOME"
gpg --batch --passphrase '' --quick-gen-key "Vesk throwaway <throwaway@vesk.invalid>" ed25519 sign 1d \
  >"$work/gpg.log" 2>&1 || { cat "$work/gpg.log"; fail "no throwaway OpenPGP key"; }
signed=$work/signed
cp -r "$work/again" "$signed"
VESK_SIGN_CERTIFICATE=$keys/certificate.pem VESK_SIGN_KEY=$keys/key.pem \
  VESK_GPG_KEY=throwaway@vesk.invalid scripts/sign-release "$signed" >"$work/sign.log" 2>&1 ||
  { cat "$work/sign.log"; fail "scripts/sign-release failed"; }
gpg --batch --verify "$signed/SHA256SUMS.asc" "$signed/SHA256SUMS" >"$work/verify.log" 2>&1 ||
  { cat "$work/verify.log"; fail "SHA256SUMS.asc does not verify"; }
(cd "$signed" && sha256sum --quiet -c SHA256SUMS) || fail "the signed SHA256SUMS does not match"
python3 scripts/lib/make-archive.py unzip "$signed/Vesk-$version-windows.zip" "$work/signed-zip"
signed_root=$work/signed-zip/Vesk-$version-windows
for file in x86/Vesk.dll x86/vesk.exe x64/Vesk64.dll x64/vesk.exe; do
  osslsigncode verify -CAfile "$keys/certificate.pem" -in "$signed_root/$file" \
    >"$work/verify.log" 2>&1 || { cat "$work/verify.log"; fail "$file does not verify"; }
  # The unsigned bytes are the release's: its signature, put onto the file
  # built without a key, gives the signed file again.
  osslsigncode extract-signature -in "$signed_root/$file" -out "$work/signature" >/dev/null 2>&1 ||
    fail "no signature in $file"
  osslsigncode attach-signature -sigin "$work/signature" -in "$root/$file" \
    -out "$work/reattached" >/dev/null 2>&1 || true
  cmp -s "$work/reattached" "$signed_root/$file" || fail "$file signed is not the release's $file"
  rm -f "$work/signature" "$work/reattached"
done
osslsigncode verify -CAfile "$keys/certificate.pem" -in "$signed/Vesk-$version.msi" \
  >"$work/verify.log" 2>&1 || { cat "$work/verify.log"; fail "Vesk-$version.msi does not verify"; }
# The signed installer packs the signed files.
msiextract --directory "$work/signed-msi" "$signed/Vesk-$version.msi" >/dev/null ||
  fail "the signed installer does not unpack"
for file in x64/Vesk64.dll:Vesk/Vesk64.dll x86/Vesk.dll:"Program Files/Vesk/Vesk.dll"; do
  cmp -s "$signed_root/${file%%:*}" "$work/signed-msi/${file#*:}" ||
    fail "the signed installer does not pack the signed ${file%%:*}"
done
for build in win32:x86 win64:x64; do
  preset=${build%%:*}
  folder=${build#*:}
  (cd "$signed_root/$folder" && vesk_run_windows "$preset" ./vesk.exe demo) \
    >"$work/signed-demo-$folder.txt" 2>&1 || { cat "$work/signed-demo-$folder.txt"; fail "signed $folder"; }
  grep -q "Every result as expected." "$work/signed-demo-$folder.txt" || fail "signed demo, $folder"
done

echo "== every artifact is as a user needs it"
