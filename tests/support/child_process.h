// Runs part of a test in a child process (POSIX only): for faults that end
// a process, and for a second process on the same file.
#ifndef VESK_TESTS_SUPPORT_CHILD_PROCESS_H
#define VESK_TESTS_SUPPORT_CHILD_PROCESS_H

#include <functional>
#include <string>

namespace vesk_test {

struct ChildEnd {
  bool exited;  // else a signal ended it
  int code;     // the exit code, or the signal's number
};

// A child runs body and exits with its result (no test macros in body: a
// child's failures would not reach the parent).
ChildEnd RunInChild(const std::function<int()>& body);

// "exited with 3", "ended by signal 25 (File size limit exceeded)".
std::string Describe(const ChildEnd& end);

}  // namespace vesk_test

#endif  // VESK_TESTS_SUPPORT_CHILD_PROCESS_H
