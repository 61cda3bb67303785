// The input, read as a sequence of file calls (opens, reads, writes, seeks
// with any text, closes, real and made-up handles), run against real files
// in a scratch directory and against the reference model. Any difference in
// a result, a number text, the table or a file's bytes is a crash.
#include <cstdio>
#include <cstdlib>

#include "model/model_run.h"
#include "model/operations.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto operations = vesk_model::DecodeOperations(data, size);
  const auto mismatch = vesk_model::ModelRun().Run(operations);
  if (mismatch) {
    std::fprintf(stderr, "file_calls_fuzzer: at call %zu: %s\n%s", mismatch->step + 1,
                 mismatch->what.c_str(), vesk_model::DescribeAll(operations).c_str());
    std::abort();
  }
  return 0;
}
