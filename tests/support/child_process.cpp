/*
 * Forks, runs the body in the child and turns its wait status into a ChildEnd.
 */
#include "support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace vesk_test {

ChildEnd RunInChild(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child < 0) {
    throw std::runtime_error("cannot fork");
  }
  if (child == 0) {
    // _exit skips the exit handlers and stdio buffers copied from the parent, which would
    // otherwise run or print twice.
    _exit(body());
  }
  int status = 0;
  // A signal can interrupt the wait, so it is repeated.
  while (waitpid(child, &status, 0) < 0) {
  }
  if (WIFEXITED(status)) {
    return ChildEnd{true, WEXITSTATUS(status)};
  }
  return ChildEnd{false, WTERMSIG(status)};
}

std::string Describe(const ChildEnd& end) {
  if (end.exited) {
    return "exited with " + std::to_string(end.code);
  }
  return "ended by signal " + std::to_string(end.code) + " (" + strsignal(end.code) + ")";
}

}  // namespace vesk_test
