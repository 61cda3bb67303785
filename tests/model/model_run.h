// Replays a sequence of file calls against the library and the model side
// by side, in a scratch directory of its own, and reports the first call
// whose result, number text, table or file contents differ.
#ifndef VESK_TESTS_MODEL_MODEL_RUN_H
#define VESK_TESTS_MODEL_MODEL_RUN_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/expected_reasons.h"
#include "model/file_model.h"
#include "model/operations.h"
#include "support/guarded_memory.h"
#include "support/scratch_directory.h"

namespace vesk_model {

struct Mismatch {
  std::size_t step;  // 0-based; operations.size() for the final comparison of the files
  std::string what;
};

// Whether transfers may be handed memory that ends at a page the system
// refuses (memcheck, which reports every system call given such memory,
// runs without).
void UseGuardPages(bool use);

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
  std::optional<std::string> ApplyCall(const Operation& operation, ExpectedReason* reason);
  std::optional<std::string> ApplyOpen(const Operation& operation, ExpectedReason* reason);
  std::optional<std::string> ApplyRead(const Operation& operation, std::uint32_t handle,
                                       ExpectedReason* reason);
  std::optional<std::string> ApplyWrite(const Operation& operation, std::uint32_t handle,
                                        ExpectedReason* reason);
  std::optional<std::string> ApplyPipeRead(const Operation& operation, ExpectedReason* reason);
  std::optional<std::string> ApplyPipeWrite(const Operation& operation, ExpectedReason* reason);
  // The memory of a transfer of count bytes that may use room bytes.
  unsigned char* TransferMemory(std::uint32_t count, std::uint32_t room,
                                std::vector<unsigned char>* plenty);
  // The reason a transfer the system refuses for its handle leaves.
  ExpectedReason HandleRefusal(std::uint32_t handle, Cause without_access) const;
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
  char number_[64];       // longer than any text a run puts there
  long reason_left_ = 0;  // by the last call of the library
  // Memory that ends at a page the system refuses, for transfers given
  // memory that ends; null without guard pages.
  std::unique_ptr<vesk_test::GuardedMemory> guarded_;
  // A pipe, opened through the layer without slots (Linux): what it holds,
  // how much of it a write may fill without waiting, and the writes since
  // it was last empty that memory cut short, each of which may leave an
  // empty buffer in it.
  std::uint32_t pipe_reader_ = 0;
  std::uint32_t pipe_writer_ = 0;
  std::string pipe_holds_;
  std::size_t pipe_room_ = 0;
  int pipe_writes_cut_short_ = 0;
  int pipe_writes_cut_short_limit_ = 0;
};

// Runs the operations and, when they fail, the shortest sequence found by
// taking calls out of them that still fails, with its description.
std::optional<std::string> RunAndShrink(const std::vector<Operation>& operations);

}  // namespace vesk_model

#endif  // VESK_TESTS_MODEL_MODEL_RUN_H
