"""Makes Vesk-VERSION.msi from the Windows zip's folder, with wixl, the same
bytes every time the same files are packed.

    python3 scripts/lib/make-msi.py FOLDER VERSION OUTPUT

FOLDER is the zip's top folder as scripts/package installs it (x86/, x64/,
include/, the host modules' folders, the texts). The product code is a name
of the version (a version has one product code, a new version a new one),
the package code a name of the version and the bytes packed. wixl writes
the time it runs into the package's summary and every file's time into its
cabinet, so the files are given SOURCE_DATE_EPOCH and wixl runs with its
clock at that time (faketime); msibuild then writes the package code.
"""
import hashlib
import os
import subprocess
import sys
import time
import uuid
from pathlib import Path

# The namespace of Vesk's names: fixed, as the upgrade code in Vesk.wxs is.
NAMESPACE = uuid.UUID("5d1b3c8e-0f42-4a6e-9b7d-2e8c4a6f1b30")
SOURCE = Path(__file__).resolve().parents[2] / "packaging" / "windows" / "Vesk.wxs"


def braced(value):
    return "{" + str(value).upper() + "}"


def main():
    folder, version, output = Path(sys.argv[1]), sys.argv[2], Path(sys.argv[3]).resolve()
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    files = sorted(path for path in folder.rglob("*") if path.is_file())
    digest = hashlib.sha256(version.encode())
    for path in files:
        digest.update(str(path.relative_to(folder)).encode() + b"\0" + path.read_bytes())
    for path in [*files, *(path for path in folder.rglob("*") if path.is_dir())]:
        os.utime(path, (epoch, epoch))
    product_code = uuid.uuid5(NAMESPACE, f"Vesk {version}")
    package_code = uuid.uuid5(NAMESPACE, f"Vesk {version} {digest.hexdigest()}")
    clock = time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(epoch))
    environment = dict(os.environ, TZ="UTC")
    output.unlink(missing_ok=True)
    subprocess.run(["faketime", clock, "wixl", "-a", "x64", "-D", f"Version={version}",
                    "-D", f"ProductCode={product_code}", "-o", str(output), str(SOURCE)],
                   cwd=folder, env=environment, check=True)
    subprocess.run(["faketime", clock, "msibuild", str(output), "-s", f"Vesk {version}",
                    "The Vesk project", "x64;1033", braced(package_code)],
                   env=environment, check=True)
    os.utime(output, (epoch, epoch))
    return 0


if __name__ == "__main__":
    sys.exit(main())
