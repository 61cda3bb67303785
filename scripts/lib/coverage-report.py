#!/usr/bin/env python3
"""The report of scripts/coverage: what the suites of each coverage preset
took of src/, read with gcovr from the counts the run left in the preset's
build folder.

Usage: coverage-report.py SOURCE_ROOT OUTPUT_FOLDER PRESET...

Writes OUTPUT_FOLDER/index.html (the figures, the boundary marks and the
exclusions, with a link to gcovr's page per file of each preset),
OUTPUT_FOLDER/PRESET/index.html (gcovr's pages), summary.txt and
summary.json. Exits with 1 when a line, a branch or a boundary mark of src/
is neither taken nor excluded with a reason, when an exclusion gives no
reason, or when a counted source of the build has no counts at all.

A boundary mark is a line VESK_BOUNDARY(condition); of its own. The coverage
build makes it `if (condition) { call }`, whose branch into the call is the
line's fall-through arc (gcov lays the body out after the test): the mark is
taken when that arc was.
"""

import html
import json
import os
import re
import subprocess
import sys

MARK = re.compile(r"^\s*VESK_BOUNDARY\((?P<condition>.*)\);\s*(//.*)?$")
EXCLUSION = re.compile(r"\b(?P<kind>GCOVR_EXCL_(?:BR_)?LINE)\b(?P<reason>.*)$")
REGION = re.compile(r"\b(?:GCOVR|LCOV|GCOV)_EXCL_(?:BR_)?(?:START|STOP)\b")
SOURCE_SUFFIXES = (".cpp", ".h", ".c")


def source_files(root):
    """Every source file of src/, as a path relative to root."""
    found = []
    for folder, _, names in os.walk(os.path.join(root, "src")):
        for name in names:
            if name.endswith(SOURCE_SUFFIXES):
                found.append(os.path.relpath(os.path.join(folder, name), root))
    return sorted(found)


def scan_sources(root):
    """The boundary marks and the exclusions of src/, and the faults of their
    form: {file: [(line, condition)]}, [(file, line, kind, reason)], [text]."""
    marks, exclusions, faults = {}, [], []
    for path in source_files(root):
        with open(os.path.join(root, path), encoding="utf-8") as source:
            for number, text in enumerate(source, start=1):
                text = text.rstrip("\n")
                code = text.split("//", 1)[0]
                if "VESK_BOUNDARY(" in code and "#define" not in code:
                    match = MARK.match(text)
                    if match and code.count("VESK_BOUNDARY(") == 1:
                        marks.setdefault(path, []).append((number, match.group("condition")))
                    else:
                        faults.append(f"{path}:{number}: a boundary mark stands on a line of its own")
                if REGION.search(text):
                    faults.append(f"{path}:{number}: an excluded region; each excluded line gives its own reason")
                exclusion = EXCLUSION.search(text)
                if exclusion:
                    reason = exclusion.group("reason").lstrip(" :").strip()
                    exclusions.append((path, number, exclusion.group("kind"), reason))
                    if len(reason.split()) < 3:
                        faults.append(f"{path}:{number}: {exclusion.group('kind')} without its reason")
    return marks, exclusions, faults


def counted_sources(root, build):
    """The C and C++ sources of src/ this build compiled with counts (gcov
    counts no assembly: the register capture is checked by its suite)."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as commands:
        entries = json.load(commands)
    counted = set()
    src = os.path.join(os.path.abspath(root), "src") + os.sep
    for entry in entries:
        source = os.path.abspath(os.path.join(entry["directory"], entry["file"]))
        if (source.startswith(src) and source.endswith((".cpp", ".c"))
                and "--coverage" in entry["command"]):
            counted.add(os.path.relpath(source, os.path.abspath(root)))
    return counted


def gcov_program(build):
    with open(os.path.join(build, "coverage-gcov"), encoding="utf-8") as named:
        return named.read().strip()


def holds_code(build, path):
    """Whether the compiled source has a function gcov counts: a file of
    data alone (the box's text, the state zero at load) has none, and gcov
    reports nothing of it."""
    dump = re.sub(r"gcov([^/]*)$", r"gcov-dump\1", gcov_program(build))
    for folder, _, names in os.walk(os.path.join(build, "src")):
        for name in names:
            note = os.path.join(folder, name)
            if note.endswith(os.sep + os.path.relpath(path, "src") + ".gcno"):
                listing = subprocess.run([dump, "-l", note], check=True, capture_output=True,
                                         text=True).stdout
                if "FUNCTION" in listing:
                    return True
    return False


def run_gcovr(root, build, output):
    """gcovr's reading of the build's counts: its JSON, and its pages."""
    gcov = gcov_program(build)
    os.makedirs(output, exist_ok=True)
    data = os.path.join(output, "coverage.json")
    subprocess.run(
        ["gcovr", "--root", root, "--gcov-executable", gcov,
         "--filter", re.escape(os.path.join(os.path.abspath(root), "src")) + "/",
         "--exclude-unreachable-branches", "--exclude-throw-branches",
         "--json", data, "--json-pretty",
         "--html-details", os.path.join(output, "index.html"),
         "--html-title", f"Vesk: what the suites of {os.path.basename(build)} take of src/",
         build],
        check=True, stdout=subprocess.DEVNULL)
    with open(data, encoding="utf-8") as read:
        return json.load(read)


def measure(root, build, data, marks, exclusions):
    """The figures of one preset and everything it left untaken."""
    files = {}
    for entry in data["files"]:
        files[entry["file"]] = entry
    unreported = sorted(counted_sources(root, build) - set(files))
    result = {"preset": os.path.basename(build), "files": {}, "untaken_lines": [],
              "untaken_branches": [], "marks": [],
              "missing_sources": [p for p in unreported if holds_code(build, p)],
              "sources_without_code": [p for p in unreported if not holds_code(build, p)]}
    for path in sorted(files):
        lines_total = lines_taken = branches_total = branches_taken = 0
        for line in files[path]["lines"]:
            if line["gcovr/noncode"]:
                continue
            lines_total += 1
            if line["count"] > 0:
                lines_taken += 1
            else:
                result["untaken_lines"].append(f"{path}:{line['line_number']}")
            for index, branch in enumerate(line["branches"]):
                branches_total += 1
                if branch["count"] > 0:
                    branches_taken += 1
                else:
                    result["untaken_branches"].append(f"{path}:{line['line_number']} (branch {index})")
        result["files"][path] = {
            "lines": [lines_taken, lines_total],
            "branches": [branches_taken, branches_total],
            "excluded_lines": sum(1 for e in exclusions if e[0] == path and e[2] == "GCOVR_EXCL_LINE"),
            "excluded_branch_lines": sum(1 for e in exclusions if e[0] == path and e[2] == "GCOVR_EXCL_BR_LINE"),
        }
    for path, found in sorted(marks.items()):
        if path not in files:
            continue
        by_number = {line["line_number"]: line for line in files[path]["lines"]}
        for number, condition in found:
            line = by_number.get(number)
            if line is None or line["gcovr/noncode"]:
                continue  # not compiled in this build (the other word size's code)
            arcs = line["branches"]
            into_the_call = [arc for arc in arcs if arc["fallthrough"]]
            if len(arcs) != 2 or len(into_the_call) != 1:
                state = "not a branch of its own"
            else:
                state = "taken" if into_the_call[0]["count"] > 0 else "not taken"
            result["marks"].append({"file": path, "line": number, "condition": condition,
                                    "state": state})
    return result


def totals(result):
    lines = [sum(f["lines"][k] for f in result["files"].values()) for k in (0, 1)]
    branches = [sum(f["branches"][k] for f in result["files"].values()) for k in (0, 1)]
    marks = [sum(1 for m in result["marks"] if m["state"] == "taken"), len(result["marks"])]
    return lines, branches, marks


def percent(pair):
    return "--" if pair[1] == 0 else f"{100.0 * pair[0] / pair[1]:.1f} %"


def complete(result):
    return (not result["untaken_lines"] and not result["untaken_branches"]
            and not result["missing_sources"]
            and all(m["state"] == "taken" for m in result["marks"]))


def text_summary(results, exclusions, faults):
    out = []
    for result in results:
        lines, branches, marks = totals(result)
        out.append(f"== {result['preset']}")
        out.append(f"{'File':<44}{'Lines':>14}{'Branches':>14}  Excluded")
        for path, figures in result["files"].items():
            taken_lines = f"{figures['lines'][0]}/{figures['lines'][1]}"
            taken_branches = f"{figures['branches'][0]}/{figures['branches'][1]}"
            excluded = figures["excluded_lines"] + figures["excluded_branch_lines"]
            out.append(f"{path:<44}{taken_lines:>14}{taken_branches:>14}  {excluded or ''}")
        out.append(f"{'Total':<44}{percent(lines):>14}{percent(branches):>14}")
        out.append(f"Lines {lines[0]}/{lines[1]}, branches {branches[0]}/{branches[1]}, "
                   f"boundary marks {marks[0]}/{marks[1]} taken")
        for kind in ("untaken_lines", "untaken_branches", "missing_sources"):
            for item in result[kind]:
                out.append(f"  {kind.replace('_', ' ')}: {item}")
        for path in result["sources_without_code"]:
            out.append(f"  no code to count (data alone): {path}")
        for mark in result["marks"]:
            if mark["state"] != "taken":
                out.append(f"  boundary mark {mark['state']}: {mark['file']}:{mark['line']} "
                           f"({mark['condition']})")
        out.append("")
    out.append("== boundary marks")
    states = {}
    for result in results:
        for mark in result["marks"]:
            states.setdefault((mark["file"], mark["line"], mark["condition"]), []).append(
                f"{result['preset']}: {mark['state']}")
    for (path, number, condition), seen in sorted(states.items()):
        out.append(f"{path}:{number}: {condition}  [{'; '.join(seen)}]")
    out.append("")
    out.append("== exclusions, each with its reason")
    for path, number, kind, reason in exclusions:
        out.append(f"{path}:{number}: {kind}: {reason}")
    if faults:
        out.append("")
        out.append("== marks and exclusions out of form")
        out.extend(faults)
    out.append("")
    verdict = all(complete(r) for r in results) and not faults
    out.append("every line, branch and boundary mark of src/ taken or excluded with its reason"
               if verdict else "NOT COMPLETE: see the lists above")
    return "\n".join(out) + "\n", verdict


def html_index(results, exclusions, text):
    rows = []
    for result in results:
        lines, branches, marks = totals(result)
        preset = html.escape(result["preset"])
        rows.append(f"<tr><td><a href='{preset}/index.html'>{preset}</a></td><td>{percent(lines)}"
                    f" ({lines[0]}/{lines[1]})</td><td>{percent(branches)} ({branches[0]}/"
                    f"{branches[1]})</td><td>{marks[0]}/{marks[1]}</td></tr>")
    return ("<!DOCTYPE html><html><head><meta charset='utf-8'><title>Vesk coverage</title></head>"
            "<body><h1>What the suites take of src/</h1><table border='1'><tr><th>Preset</th>"
            "<th>Lines</th><th>Branches</th><th>Boundary marks taken</th></tr>" + "".join(rows) +
            f"</table><p>{len(exclusions)} exclusions, each with its reason.</p><pre>" +
            html.escape(text) + "</pre></body></html>\n")


def main(arguments):
    if len(arguments) < 3:
        sys.stderr.write(__doc__)
        return 2
    root, output, presets = arguments[0], arguments[1], arguments[2:]
    marks, exclusions, faults = scan_sources(root)
    results = []
    for preset in presets:
        build = os.path.join(root, "build", preset)
        data = run_gcovr(root, build, os.path.join(output, preset))
        results.append(measure(root, build, data, marks, exclusions))
    text, verdict = text_summary(results, exclusions, faults)
    with open(os.path.join(output, "summary.txt"), "w", encoding="utf-8") as written:
        written.write(text)
    with open(os.path.join(output, "index.html"), "w", encoding="utf-8") as written:
        written.write(html_index(results, exclusions, text))
    summary = {"complete": verdict, "faults": faults,
               "exclusions": [{"file": f, "line": n, "kind": k, "reason": r}
                              for f, n, k, r in exclusions],
               "presets": {}}
    for result in results:
        lines, branches, taken_marks = totals(result)
        summary["presets"][result["preset"]] = {
            "lines": {"taken": lines[0], "total": lines[1]},
            "branches": {"taken": branches[0], "total": branches[1]},
            "boundary_marks": {"taken": taken_marks[0], "total": taken_marks[1]},
            "files": result["files"], "marks": result["marks"],
            "untaken_lines": result["untaken_lines"],
            "untaken_branches": result["untaken_branches"],
            "missing_sources": result["missing_sources"],
            "sources_without_code": result["sources_without_code"]}
    with open(os.path.join(output, "summary.json"), "w", encoding="utf-8") as written:
        json.dump(summary, written, indent=2)
        written.write("\n")
    sys.stdout.write(text)
    print(f"The report: {os.path.join(output, 'index.html')}")
    return 0 if verdict else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
