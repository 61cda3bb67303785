#!/usr/bin/env python3
"""Makes a release archive whose bytes depend on the files alone.

    make-archive.py tar|zip FOLDER TOP ARCHIVE
    make-archive.py unzip ARCHIVE FOLDER

Packs FOLDER's contents under the top folder TOP into ARCHIVE (a .tar.gz or
a .zip): entries in byte order of their names, owned by root (0/0), every
time SOURCE_DATE_EPOCH, modes 0755 for folders and programs and 0644 for
everything else, and nothing of this machine (no user, no host, no umask).
The folders build/ and .git/ at the top of FOLDER are left out. unzip
unpacks a zip with the modes it records, so that zipping the folder again
gives the same bytes.
"""
import gzip
import io
import os
import stat
import sys
import tarfile
import time
import zipfile

LEFT_OUT = {"build", ".git"}


def entries(folder):
    found = []
    for current, folders, files in os.walk(folder):
        relative = os.path.relpath(current, folder)
        if relative == ".":
            folders[:] = [name for name in folders if name not in LEFT_OUT]
        for name in folders + files:
            found.append(os.path.normpath(os.path.join(relative, name)).replace(os.sep, "/"))
    return sorted(found, key=lambda name: name.encode())


def mode_of(path):
    status = os.lstat(path)
    if stat.S_ISDIR(status.st_mode) or status.st_mode & 0o111:
        return 0o755
    return 0o644


def make_tar(folder, top, archive, epoch):
    data = io.BytesIO()
    with tarfile.open(fileobj=data, mode="w", format=tarfile.GNU_FORMAT) as tar:
        for name in [""] + entries(folder):
            path = os.path.join(folder, name)
            info = tar.gettarinfo(path, arcname=f"{top}/{name}".rstrip("/"))
            info.uid = info.gid = 0
            info.uname = info.gname = "root"
            info.mtime = epoch
            if not info.issym():
                info.mode = mode_of(path)
            if info.isreg():
                with open(path, "rb") as file:
                    tar.addfile(info, file)
            else:
                tar.addfile(info)
    with open(archive, "wb") as out:
        with gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=out,
                           mtime=epoch) as packed:
            packed.write(data.getvalue())


def make_zip(folder, top, archive, epoch):
    stamp = time.gmtime(max(epoch, 315532800))[:6]  # a zip's times begin in 1980
    with zipfile.ZipFile(archive, "w") as out:
        for name in [""] + entries(folder):
            path = os.path.join(folder, name)
            is_folder = os.path.isdir(path)
            info = zipfile.ZipInfo(f"{top}/{name}".rstrip("/") + ("/" if is_folder else ""),
                                   date_time=stamp)
            info.create_system = 3
            info.external_attr = ((stat.S_IFDIR if is_folder else stat.S_IFREG)
                                  | mode_of(path)) << 16
            if is_folder:
                info.external_attr |= 0x10  # the folder bit that Windows reads
                out.writestr(info, b"")
            else:
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(path, "rb") as file:
                    out.writestr(info, file.read(), compresslevel=9)


def unzip(archive, folder):
    with zipfile.ZipFile(archive) as packed:
        for info in packed.infolist():
            packed.extract(info, folder)
            mode = (info.external_attr >> 16) & 0o777
            if mode:
                os.chmod(os.path.join(folder, info.filename), mode)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "unzip":
        unzip(sys.argv[2], sys.argv[3])
        return
    if len(sys.argv) != 5 or sys.argv[1] not in ("tar", "zip"):
        sys.exit(__doc__)
    kind, folder, top, archive = sys.argv[1:]
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    (make_tar if kind == "tar" else make_zip)(folder, top, archive, epoch)


if __name__ == "__main__":
    main()
