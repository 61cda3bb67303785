"""Makes, and afterwards checks, the files the marked-name suite opens, from
the Linux side, where a name is the bytes of its UTF-8.

    marked_name_files.py make ROOT WINEPREFIX
    marked_name_files.py check ROOT

make gives ROOT a file for each name of NAMES, holding its own name in
UTF-8 (a path below ROOT, with "/"), a chain of folders deep enough for
names past 260 UTF-16 units, and the UNC name \\\\srv\\marked for ROOT in
the Wine prefix. check finds each file of WRITTEN, which the suite writes,
under its UTF-8 bytes with the text the suite wrote into it, and nothing
that a refused open could have made.
"""
import os
import shutil
import sys

from wine_shares import share_folder

# Each folder of the chain: 40 units of CJK (120 bytes of UTF-8).
DEEP_FOLDER = "\u6df1" * 40
DEEP_LEVELS = 7
DEEP = "/".join([DEEP_FOLDER] * DEEP_LEVELS)

NAMES = [
    "\u4e2d\u6587\u540d.txt",                      # Chinese
    "\u041a\u0438\u0440\u0438\u043b\u043b\u0438\u0446\u0430.txt",  # Cyrillic
    "\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac.txt",  # Greek
    "\U0001f600.txt",                              # an emoji: a surrogate pair in UTF-16
    "\u00e9.txt",                                  # precomposed
    "e\u0301.txt",                                 # the same letter with a combining mark
    "\u00e4\u00f6\u00fc\u00df\u20ac.txt",          # in Windows-1252 as well
    # 100 characters, 301 bytes (in two parts: a part of a Linux name takes
    # 255 bytes at most) but 101 units: long in bytes only.
    "\u4e2d" * 50 + "/" + "\u6587" * 50,
    "kept.txt",
    "emptied.txt",
    "%Gplain.txt",
    DEEP + "/\u6587\u4ef6.txt",                   # 287 units and more
]

# What the suite writes, and where.
WRITTEN = {
    "\u65b0\u6587\u4ef6.txt": "written through VeskOpenW",
    "emptied.txt": "written through VeskOpenW",
    "kept.txt": "written through VeskOpenRW",
    DEEP + "/\u65b0.txt": "written through VeskOpenW",
}


def make(root, prefix):
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(os.path.join(root, DEEP))
    os.makedirs(os.path.join(root, "\u4e2d" * 50))
    for name in NAMES:
        with open(os.path.join(root, name), "wb") as file:
            file.write(name.encode("utf-8"))
    share_folder(prefix, "marked", root)


def check(root):
    problems = []
    for name, text in WRITTEN.items():
        path = os.path.join(root, name).encode("utf-8")
        if not os.path.exists(path):
            problems.append(f"no file under the bytes of {name!r}")
            continue
        with open(path, "rb") as file:
            contents = file.read()
        if contents != text.encode("utf-8"):
            problems.append(f"{name!r} holds {contents!r}, not {text!r}")
    expected = {name.split("/")[0] for name in NAMES} | {name.split("/")[0] for name in WRITTEN}
    for entry in os.listdir(root.encode("utf-8")):
        if entry.decode("utf-8", "surrogateescape") not in expected:
            problems.append(f"a file nobody asked for: {entry!r}")
    for problem in problems:
        print(problem)
    print("the marked names on the Linux side: " + ("as expected" if not problems else "WRONG"))
    return 1 if problems else 0


def main():
    if sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3])
        return 0
    return check(sys.argv[2])


if __name__ == "__main__":
    sys.exit(main())
