// A file-size limit for the process while it is in scope (POSIX only). The
// signal a write past the limit raises is ignored meanwhile, so the write
// reports what landed instead of ending the process.
#ifndef VESK_TESTS_SUPPORT_FILE_SIZE_LIMIT_H
#define VESK_TESTS_SUPPORT_FILE_SIZE_LIMIT_H

#include <signal.h>
#include <sys/resource.h>

namespace vesk_test {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    previous_handler_ = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = previous_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    signal(SIGXFSZ, previous_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit previous_ = {};
  sighandler_t previous_handler_ = SIG_DFL;
};

}  // namespace vesk_test

#endif  // VESK_TESTS_SUPPORT_FILE_SIZE_LIMIT_H
