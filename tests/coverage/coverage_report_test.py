#!/usr/bin/env python3
"""The coverage report's verdict, on a small program counted as the library
is: it passes only when every line, branch and boundary mark of src/ is
taken or excluded with its reason, and fails, naming the place, otherwise.

Usage: coverage_report_test.py --compiler G++ --gcov GCOV --report SCRIPT
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None

# The mark as the coverage build defines it, beside a function to classify
# values; the test's own main calls it with the values of the case.
SOURCE = """\
#include <cstdlib>
void BoundaryTaken() {}
#define VESK_BOUNDARY(condition) \\
  do {                           \\
    if (condition) {             \\
      BoundaryTaken();           \\
    }                            \\
  } while (false)
int Classify(int value) {
  VESK_BOUNDARY(value == 10);
  if (value < 10 || value > 90) {
    return 1;
  }
  return 2;
}
int main(int argc, char** argv) {
  int sum = 0;
  for (int k = 1; k < argc; ++k) {
    sum += Classify(std::atoi(argv[k]));
  }
  MORE
  return sum == 0;
}
"""

# Lines of SOURCE, counted from 1.
RETURN_TWO = 14
CONDITION = 11
MARK = 10


def make_fixture(root, more, values, separate=None):
    """src/sample.cpp with the lines `more` put into main, built with counts
    into build/fixture and run with `values`; `separate`, a second source
    compiled with counts and linked into nothing."""
    src = os.path.join(root, "src")
    objects = os.path.join(root, "build", "fixture", "src")
    os.makedirs(src)
    os.makedirs(objects)
    sources = {"sample.cpp": SOURCE.replace("MORE", more)}
    if separate is not None:
        sources["separate.cpp"] = separate
    commands = []
    for name, text in sources.items():
        path = os.path.join(src, name)
        with open(path, "w", encoding="utf-8") as written:
            written.write(text)
        command = [ARGS.compiler, "--coverage", "-O0", "-c", path, "-o",
                   os.path.join(objects, name + ".o")]
        subprocess.run(command, check=True)
        commands.append({"directory": objects, "file": path, "command": " ".join(command)})
    program = os.path.join(objects, "sample")
    subprocess.run([ARGS.compiler, "--coverage", os.path.join(objects, "sample.cpp.o"), "-o",
                    program], check=True)
    subprocess.run([program] + [str(v) for v in values], check=False)
    build = os.path.join(root, "build", "fixture")
    with open(os.path.join(build, "compile_commands.json"), "w", encoding="utf-8") as written:
        json.dump(commands, written)
    with open(os.path.join(build, "coverage-gcov"), "w", encoding="utf-8") as written:
        written.write(ARGS.gcov + "\n")


def report(root):
    """The report's exit code, its text and its summary.json."""
    output = os.path.join(root, "build", "coverage")
    finished = subprocess.run([sys.executable, ARGS.report, root, output, "fixture"],
                              capture_output=True, text=True, check=False)
    summary = {}
    if os.path.exists(os.path.join(output, "summary.json")):
        with open(os.path.join(output, "summary.json"), encoding="utf-8") as read:
            summary = json.load(read)
    return finished.returncode, finished.stdout + finished.stderr, summary


class CoverageReportTest(unittest.TestCase):
    def check(self, more, values, passes, finds=(), separate=None):
        root = tempfile.mkdtemp(prefix="vesk-coverage-report-")
        self.addCleanup(shutil.rmtree, root)
        make_fixture(root, more, values, separate)
        code, text, summary = report(root)
        self.assertEqual(code, 0 if passes else 1, text)
        self.assertEqual(summary.get("complete"), passes, text)
        for found in finds:
            self.assertIn(found, text)
        return summary

    def test_the_verdict_of_each_kind_of_gap(self):
        excluded = ("if (argc > 1000) {  // GCOVR_EXCL_BR_LINE: no run passes so many\n"
                    "    return 3;  // GCOVR_EXCL_LINE: no run passes so many\n  }")
        cases = [
            ("every line, branch and mark taken", "", (5, 10, 95), True, ()),
            ("a line no run takes", "", (5, 95), False,
             (f"untaken lines: src/sample.cpp:{RETURN_TWO}",)),
            ("a branch one way only", "", (5, 10), False,
             (f"untaken branches: src/sample.cpp:{CONDITION}",)),
            ("a mark at its value never given", "", (5, 20, 95), False,
             (f"boundary mark not taken: src/sample.cpp:{MARK} (value == 10)",)),
            ("lines no run takes, excluded with their reason", excluded, (5, 10, 95), True,
             ("GCOVR_EXCL_LINE: no run passes so many",)),
            ("an exclusion without its reason",
             "if (argc > 1000) {  // GCOVR_EXCL_BR_LINE\n    return 3;  // GCOVR_EXCL_LINE\n  }",
             (5, 10, 95), False, ("GCOVR_EXCL_LINE without its reason",)),
            ("an excluded region",
             "// GCOVR_EXCL_START\n  if (argc > 1000) {\n    return 3;\n  }\n  // GCOVR_EXCL_STOP",
             (5, 10, 95), False, ("an excluded region",)),
            ("a mark the compiler folds into no branch", "VESK_BOUNDARY(sizeof(int) > 0);",
             (5, 10, 95), False, ("boundary mark not a branch of its own",)),
            ("two marks on one line",
             "VESK_BOUNDARY(argc == 4); VESK_BOUNDARY(argc == 5);", (5, 10, 95), False,
             ("a boundary mark stands on a line of its own",)),
        ]
        for what, more, values, passes, finds in cases:
            with self.subTest(what):
                self.check(more, values, passes, finds)

    def test_a_counted_source_that_never_ran_fails(self):
        self.check("", (5, 10, 95), False, ("untaken lines: src/separate.cpp:1",),
                   separate="int Separate(int value) { return value + 1; }\n")

    def test_a_source_of_data_alone_is_no_gap(self):
        summary = self.check("", (5, 10, 95), True, separate="extern const int kData = 4;\n")
        self.assertEqual(summary["presets"]["fixture"]["sources_without_code"],
                         ["src/separate.cpp"])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--compiler", required=True)
    parser.add_argument("--gcov", required=True)
    parser.add_argument("--report", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
