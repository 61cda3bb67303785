"""Writes the code blocks of a Markdown guide that follow an example marker.

    <!-- example: name.c -->
    ```c
    ...
    ```

becomes the file name.c in the output directory, so that the examples the
guide prints are the ones the suite compiles and runs.
"""
import pathlib
import re
import sys

MARKER = re.compile(r"<!-- example: ([\w.-]+) -->\s*\n```\w*\n(.*?)\n```", re.DOTALL)


def main(guide, output_directory, *expected):
    text = pathlib.Path(guide).read_text(encoding="utf-8")
    found = {name: code for name, code in MARKER.findall(text)}
    missing = [name for name in expected if name not in found]
    if missing:
        sys.exit(f"{guide} has no example named {', '.join(missing)}")
    output = pathlib.Path(output_directory)
    output.mkdir(parents=True, exist_ok=True)
    for name, code in found.items():
        target = output / name
        if not target.exists() or target.read_text(encoding="utf-8") != code + "\n":
            target.write_text(code + "\n", encoding="utf-8")


if __name__ == "__main__":
    main(*sys.argv[1:])
