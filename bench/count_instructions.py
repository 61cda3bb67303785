"""Counts with callgrind the instructions each export adds to the system call
it stands for, on one Linux build, and writes them as JSON for report.py.

    python3 bench/count_instructions.py BUILD_DIRECTORY OUTPUT

vesk_instructions runs one case a process: its loop of calls through Vesk
and the same loop with the bare system call, each counted alone. The count
is the same on every run, so one run a case is enough. The number exports
are counted for texts of 1 to 18 digits (a 1, zeros, a 7 at the end), the
transfers for 512 bytes. The files are made on tmpfs (/dev/shm) where there
is one: the size cases need sparse files up to 10^18 bytes, which other file
systems refuse.
"""
import json
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

CALLS = 20000
NUMBER_CASES = ("seek", "getpos", "getsiz")
TRANSFER_CASES = (("read", 512), ("write", 512))


def collected(program, case, argument, scratch, function):
    """The instructions callgrind counted in function and everything it called."""
    with tempfile.TemporaryDirectory() as work:
        out = Path(work) / "callgrind.out"
        subprocess.run(
            ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
             "--collect-atstart=no", f"--toggle-collect={function}",
             program, case, str(argument), scratch],
            check=True, capture_output=True)
        totals = re.search(r"^totals:\s+(\d+)", out.read_text(encoding="utf-8"), re.MULTILINE)
        if not totals:
            raise SystemExit(f"count_instructions: no totals for {case} {argument}")
        return int(totals.group(1))


def beyond(program, case, argument, scratch):
    vesk = collected(program, case, argument, scratch, "MeasureVesk")
    system = collected(program, case, argument, scratch, "MeasureSystem")
    return round((vesk - system) / CALLS)


def main():
    build, output = sys.argv[1], sys.argv[2]
    program = str(Path(build) / "bin" / "vesk_instructions")
    counts = {}
    parent = "/dev/shm" if os.path.isdir("/dev/shm") else None
    with tempfile.TemporaryDirectory(prefix="vesk-instructions-", dir=parent) as scratch:
        for case in NUMBER_CASES:
            counts[case] = {str(digits): beyond(program, case, digits, scratch)
                            for digits in range(1, 19)}
        for case, size in TRANSFER_CASES:
            counts[case] = {str(size): beyond(program, case, size, scratch)}
    Path(output).write_text(json.dumps(counts, indent=1) + "\n", encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
