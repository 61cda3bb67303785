"""Turns the paired benchmark runs of scripts/bench into docs/benchmarks.md.

Every run file is JSON from vesk_bench: for each case the median time of one
operation on each side, and the median and interquartile band of the
per-round time ratios (Vesk / the other side). Two runs a system, each of
several processes whose figures are merged by their median: the report shows
both runs and how far their headline figures lie apart.
"""
import json
import platform
import subprocess
import sys
from pathlib import Path

SYSTEMS = (("linux", "Linux, libvesk.so.2"),
           ("win32", "Windows x86: Vesk.dll under Wine (Wine's figures)"),
           ("win64", "Windows x64: Vesk64.dll under wine64 (Wine's figures)"))
AGREEMENT = 0.02

# Where the time goes when a target is missed: by case, or by case and
# family of systems where the reason differs. Each is a function of the case
# as this run measured it and the instruction counts of the same run, so
# that every figure it names comes from the run.
def extra_ns(case):
    return case["vesk_ns"] - case["other_ns"]


def instruction_range(counts, build, *exports):
    """The least and most instructions the exports add together: over the texts counted for
    the number exports, with the one count of each transfer."""
    if build not in counts:
        return None
    totals = [0]
    for export in exports:
        figures = list(counts[build][export].values())
        totals = [total + figure for total in totals for figure in figures]
    return min(totals), max(totals)


def explain_windows_write(case, counts, system):
    return (f"VeskWrite makes the one WriteFile the bare write makes; around it is the same work "
            f"as around a read, here {extra_ns(case):.0f} ns. The Windows builds ask for no size "
            "limit: Windows has no RLIMIT_FSIZE, and a write it cannot make is refused, never "
            "answered with a signal.")


def explain_linux_write(case, counts, system):
    return ("Every write on Linux costs one more system call than the bare write: the POSIX "
            "layer asks for the file-size limit (getrlimit) before it writes, because a write at "
            "or past RLIMIT_FSIZE would end the host with SIGXFSZ, and the host may change the "
            f"limit between any two calls. Here that is {extra_ns(case):.0f} ns, the whole "
            "difference; where system calls are cheap, so is the check.")


def explain_seek_read(case, counts, system):
    text = ("Both sides make the same two system calls (seek and read). The difference, "
            f"{extra_ns(case):.0f} ns, is the work that only Vesk's interface asks for: the host "
            "renders the integer as text (std::to_chars), the library reads the text, checks it "
            "and leaves the echo, and finds the slot and the platform layer's record")
    # Counted on the Linux builds only: no figure of them explains a DLL.
    span = instruction_range(counts, "linux", "seek", "read") if system == "linux" else None
    if span:
        text += (f"; on the x86-64 Linux build VeskSeek and VeskRead add {span[0]} to {span[1]} "
                 "instructions to their system calls (Instructions beyond the system call)")
    return text + "."


def explain_read(case, counts, system):
    text = ("VeskRead makes the one system call the bare read makes. Around it are the slot and "
            "the platform layer's record, the checks, the tracked position and the NUL, here "
            f"{extra_ns(case):.0f} ns")
    span = instruction_range(counts, "linux", "read") if system == "linux" else None
    if span:
        text += f" ({span[0]} instructions on the x86-64 Linux build)"
    return text + ("; the same for every size, so its share shrinks as the reads grow (4096 and "
                   "65536 B).")


EXPLANATIONS = {
    ("write 4096 B", "windows"): explain_windows_write,
    ("write 4096 B", "linux"): explain_linux_write,
    "position held as an integer": explain_seek_read,
    "read 512 B": explain_read,
    "LoadLibraryA + FreeLibrary, time": lambda case, counts, system: (
        "The DLL imports KERNEL32.dll alone; USER32.dll is loaded only when a box is shown."),
    "LoadLibraryA, working set added (bytes)": lambda case, counts, system: (
        f"{case['vesk_ns'] - case['other_ns']:.0f} bytes more than the reference: under Wine "
        "the figure follows the size of a DLL's image, not what its entry point writes (without "
        "the stack protector's guard chosen at attach it is the same), and the library has more "
        "sections (its data, version resource and relocations, and on x64 its unwind tables) "
        "and more code."),
}


def load_instruction_counts(directory):
    counts = {}
    for build, _ in INSTRUCTION_BUILDS:
        path = Path(directory) / f"instructions-{build}.json"
        if path.exists():
            counts[build] = json.loads(path.read_text(encoding="utf-8"))
    return counts


def merged(parts):
    """One run from its processes: the median of each figure over them."""
    def median(values):
        values = sorted(values)
        return values[len(values) // 2]
    run = dict(parts[0])
    run["cases"] = []
    for index, case in enumerate(parts[0]["cases"]):
        same = [part["cases"][index] for part in parts]
        combined = dict(case)
        for key in ("vesk_ns", "other_ns", "ratio", "ratio_low", "ratio_high"):
            combined[key] = median([one[key] for one in same])
        run["cases"].append(combined)
    return run


def load(directory):
    runs = {}
    for system, _ in SYSTEMS:
        for run in (1, 2):
            parts = [json.loads(path.read_text(encoding="utf-8"))
                     for path in sorted(Path(directory).glob(f"{system}-{run}-*.json"))]
            if parts:
                runs.setdefault(system, []).append(merged(parts))
    return runs


def command_output(*command):
    try:
        return subprocess.run(command, capture_output=True, text=True, check=False).stdout
    except OSError:
        return ""


def machine():
    model = ""
    cpus = ""
    for line in command_output("lscpu").splitlines():
        if line.startswith("Model name:"):
            model = line.split(":", 1)[1].strip()
        if line.startswith("CPU(s):"):
            cpus = line.split(":", 1)[1].strip()
    compiler = (command_output("g++", "--version").splitlines() or ["unknown"])[0]
    wine = command_output("wine", "--version").strip() or "unknown"
    return [
        f"- Processor: {model or 'unknown'}, {cpus or '?'} logical CPUs; every run pinned to one",
        f"- System: {platform.system()} {platform.release()}; {wine}",
        f"- Compilers: {compiler} (Linux, -O2, libvesk.so optimized at link time); MinGW-w64 "
        "of the same version for the DLLs",
        "- Files: on tmpfs, so every transfer is a page-cache copy and no writeback stirs the "
        "figures",
    ]


def meets(case, ratio, vesk_ns):
    if case["target_ns"] > 0:
        return vesk_ns < case["target_ns"]
    if case["target"] > 0:
        return ratio <= case["target"]
    return None


def headline(case):
    return case["target"] > 0 or case["target_ns"] > 0


def figure(case):
    """The headline figure of a case: the ratio, or the time for absolute targets."""
    return case["vesk_ns"] if case["target_ns"] > 0 else case["ratio"]


def system_section(name, title, runs, counts, lines, summary):
    first = runs[0]
    second = runs[1] if len(runs) > 1 else None
    others = {(c["group"], c["name"]): c for c in second["cases"]} if second else {}
    lines += [f"## {title}", ""]
    if name != "linux":
        lines += ["These are Wine's figures: the system calls go to Wine, not to Windows, so "
                  "they show what the DLL adds to a call, not what Windows costs.", ""]
    lines += [f"{'; '.join(first['notes'])}.", ""]
    missed = []
    group = None
    for case in first["cases"]:
        if case["group"] != group:
            group = case["group"]
            lines += [f"### {group}", "",
                      "| Case | Vesk | ns | Against | ns | Ratio, run 1 | Ratio, run 2 | "
                      "Runs apart | Target |",
                      "|---|---|---|---|---|---|---|---|---|"]
        other = others.get((case["group"], case["name"]))
        ratio_1 = f"{case['ratio']:.3f} [{case['ratio_low']:.3f}, {case['ratio_high']:.3f}]"
        ratio_2 = (f"{other['ratio']:.3f} [{other['ratio_low']:.3f}, {other['ratio_high']:.3f}]"
                   if other else "—")
        apart = ""
        if other:
            a, b = figure(case), figure(other)
            difference = abs(a - b) / max(min(a, b), 1e-9)
            apart = f"{100 * difference:.1f} %"
            if headline(case):
                summary.append((name, case["name"], difference, case["target_ns"] > 0))
        verdict = ""
        if headline(case):
            met = meets(case, case["ratio"], case["vesk_ns"])
            verdict = f"{case['target_text']}: {'met' if met else 'missed'}"
            if not met:
                missed.append(case)
        lines.append(f"| {case['name']} | {case['vesk']} | {case['vesk_ns']:.1f} | "
                     f"{case['other']} | {case['other_ns']:.1f} | {ratio_1} | {ratio_2} | "
                     f"{apart} | {verdict} |")
        next_index = first["cases"].index(case) + 1
        if next_index == len(first["cases"]) or first["cases"][next_index]["group"] != group:
            lines.append("")
    if missed:
        lines += ["Targets missed, and where the time goes:", ""]
        for case in missed:
            if case["target_ns"] > 0:
                by = f"{case['vesk_ns']:.1f} ns against {case['target_ns']:.0f} ns"
            else:
                by = f"{case['ratio']:.3f} against {case['target']:.3f}"
            family = "linux" if name == "linux" else "windows"
            explain = EXPLANATIONS.get((case["name"], family), EXPLANATIONS.get(case["name"]))
            reason = f" {explain(case, counts, name)}" if explain else ""
            lines.append(f"- {case['name']}: {by}.{reason}")
        lines.append("")


# The instructions an export may add to its system call, on each Linux build:
# the x86-64 one and the 32-bit x86 one, which runs the 32-bit code paths of
# Vesk.dll. Each number export's budget holds for every text of 1 to 18
# digits.
INSTRUCTION_BUILDS = (("linux", "x86-64"), ("linux-i686", "32-bit x86"))
# The budgets are the plain code's figures, with no inline assembly: a
# transfer's follows from what its system call costs, one loop of pieces and
# the host's errno kept around it.
INSTRUCTION_EXPORTS = (
    ("seek", "VeskSeek", "lseek", {"linux": 165, "linux-i686": 250}),
    ("getpos", "VeskGetPos", "none (the position is the library's)",
     {"linux": 90, "linux-i686": 135}),
    ("getsiz", "VeskGetSiz", "fstat", {"linux": 100, "linux-i686": 150}),
    ("read", "VeskRead, 512 bytes", "read", {"linux": 70, "linux-i686": 90}),
    ("write", "VeskWrite, 512 bytes", "write (the size-limit query is Vesk's)",
     {"linux": 90, "linux-i686": 120}),
)


def instruction_section(counts, lines):
    if not counts:
        return
    lines += ["## Instructions beyond the system call", "",
              "Counted by callgrind in a host that calls each export 20,000 times, less the "
              "same loop with the bare system call (bench/instructions.cpp): what Vesk itself "
              "executes around the call, the same on every run. The number exports are "
              "counted for texts of 1 to 18 digits as hosts write them (a 1, zeros, a 7 at the "
              "end; VeskSeek reads the text, VeskGetPos and VeskGetSiz render it).", "",
              "| Export | System call | " +
              " | ".join(f"{title} | Budget" for build, title in INSTRUCTION_BUILDS
                         if build in counts) + " |",
              "|---|---|" + "---|---|" * len(counts)]
    for case, export, call, budgets in INSTRUCTION_EXPORTS:
        cells = []
        for build, _ in INSTRUCTION_BUILDS:
            if build not in counts:
                continue
            figures = counts[build][case]
            low, high = min(figures.values()), max(figures.values())
            worst = max(figures, key=lambda key: figures[key])
            shown = f"{low}" if low == high else f"{low} to {high}"
            budget = budgets[build]
            if high <= budget:
                verdict = f"{budget}: met"
            elif len(figures) > 1:
                over = [int(key) for key, value in figures.items() if value > budget]
                verdict = (f"{budget}: missed from {min(over)} digits (worst {high} at "
                           f"{worst})")
            else:
                verdict = f"{budget}: missed"
            cells.append(f"{shown} | {verdict}")
        lines.append(f"| {export} | {call} | " + " | ".join(cells) + " |")
    lines += ["", "By text length:", "",
              "| Digits | " + " | ".join(f"{export.split(',')[0]}, {title}"
                                        for build, title in INSTRUCTION_BUILDS
                                        if build in counts
                                        for case, export, _, _ in INSTRUCTION_EXPORTS[:3]) + " |",
              "|---|" + "---|" * (3 * len(counts))]
    for digits in range(1, 19):
        cells = [str(counts[build][case][str(digits)])
                 for build, _ in INSTRUCTION_BUILDS if build in counts
                 for case, _, _, _ in INSTRUCTION_EXPORTS[:3]]
        lines.append(f"| {digits} | " + " | ".join(cells) + " |")
    lines.append("")


def main():
    directory, output = sys.argv[1], sys.argv[2]
    runs = load(directory)
    lines = ["# Benchmarks", "",
             "Written by `scripts/bench`. Each case pairs a call of Vesk with what a host would "
             "do without it: the two take turns round by round in one process, on the same "
             "file, each side going first every other round, so that every drift of the machine "
             "meets both alike. A ratio is the median of the per-round ratios of Vesk's time to "
             "the other side's, with its interquartile band; below 1 Vesk is faster. The times "
             "are medians of one operation. Every system ran twice in a row; each run is three "
             "processes, pinned to one CPU with the same address layout, and each figure the "
             "median of the three.", "",
             "## Machine", "", *machine(), ""]
    summary = []
    counts = load_instruction_counts(directory)
    for name, title in SYSTEMS:
        if name in runs:
            system_section(name, title, runs[name], counts, lines, summary)
    instruction_section(counts, lines)
    ratios = [item for item in summary if not item[3]]
    times = [item for item in summary if item[3]]
    if ratios:
        worst = max(ratios, key=lambda item: item[2])
        agreed = all(difference <= AGREEMENT for _, _, difference, _ in ratios)
        text = (f"Every headline ratio of the two runs agrees within {100 * AGREEMENT:.0f} %"
                if agreed else
                f"Not every headline ratio of the two runs agrees within "
                f"{100 * AGREEMENT:.0f} %")
        text += f"; the farthest apart is {worst[1]} ({worst[0]}), {100 * worst[2]:.1f} %."
        if times:
            slowest = max(times, key=lambda item: item[2])
            text += (" A target in nanoseconds is a time, not a pair, and moves with the "
                     "machine's speed between runs: the farthest apart is "
                     f"{slowest[1]} ({slowest[0]}), {100 * slowest[2]:.1f} %.")
        lines += ["## The two runs", "", text, ""]
    Path(output).write_text("\n".join(lines), encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
