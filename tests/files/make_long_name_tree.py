"""Makes the folders the long-name suite opens files in, from the Linux side.

    make_long_name_tree.py ROOT WINEPREFIX

ROOT gets a chain of LEVELS folders, each named c00-xxx..., c01-xxx..., of
COMPONENT characters, deeper than a Windows path of 4,000 characters
reaches; each folder is made relative to the one above it (through its
descriptor), so that the system's path limit stops no level. The Wine
prefix gets the UNC name \\\\srv\\share for ROOT (a link under
dosdevices/unc). The suite computes the same names.
"""
import os
import shutil
import sys

from wine_shares import share_folder

LEVELS = 90
COMPONENT = 50


def component(level):
    name = f"c{level:02d}-"
    return name + "x" * (COMPONENT - len(name))


def main():
    root, prefix = sys.argv[1], sys.argv[2]
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    folder = os.open(root, os.O_RDONLY | os.O_DIRECTORY)
    for level in range(LEVELS):
        os.mkdir(component(level), dir_fd=folder)
        deeper = os.open(component(level), os.O_RDONLY | os.O_DIRECTORY, dir_fd=folder)
        os.close(folder)
        folder = deeper
    os.close(folder)
    share_folder(prefix, "share", root)


if __name__ == "__main__":
    main()
