// Replays a sequence of file calls against the library and the model side
// by side, in a scratch directory of its own, and reports the first call
// whose result, number text, table or file contents differ.
#ifndef VESK_TESTS_MODEL_MODEL_RUN_H
#define VESK_TESTS_MODEL_MODEL_RUN_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/file_model.h"
#include "model/operations.h"
#include "support/scratch_directory.h"

namespace vesk_model {

struct Mismatch {
  std::size_t step;  // 0-based; operations.size() for the final comparison of the files
  std::string what;
};

class ModelRun {
 public:
  ModelRun();
  ~ModelRun();
  ModelRun(const ModelRun&) = delete;
  ModelRun& operator=(const ModelRun&) = delete;

  std::optional<Mismatch> Run(const std::vector<Operation>& operations);

 private:
  std::uint32_t Resolve(const Operation& operation) const;
  std::string PathOf(int file) const;
  std::optional<std::string> Apply(const Operation& operation);
  std::optional<std::string> ApplyOpen(const Operation& operation);
  std::optional<std::string> CompareTable() const;
  std::optional<std::string> CompareFile(int file) const;
  // Whether the scratch directory's file system takes a file pointer there.
  bool SystemAcceptsPointer(std::int64_t position);

  vesk_test::ScratchDirectory scratch_;
  FileModel model_{kModelFiles};
  std::vector<std::uint32_t> closed_;
  std::map<std::int64_t, bool> accepted_pointers_;
  std::string expected_text_;
  std::size_t host_text_end_ = 0;
  char number_[64];  // longer than any text a run puts there
};

// Runs the operations and, when they fail, the shortest sequence found by
// taking calls out of them that still fails, with its description.
std::optional<std::string> RunAndShrink(const std::vector<Operation>& operations);

}  // namespace vesk_model

#endif  // VESK_TESTS_MODEL_MODEL_RUN_H
