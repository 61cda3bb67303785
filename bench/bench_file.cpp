/*
 * Builds the benchmarks' scratch files on first use and hands out their paths, along with a
 * repeatable list of random read positions. Each public function keeps its result in a
 * function-local static, so the work is done once per process and later calls return the same
 * reference. Both files come from one builder that writes a byte pattern, then sets the final
 * length; a failed open, write or resize ends the process.
 */
#include "bench_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace vesk_bench {

namespace {

std::string ScratchDirectory() {
  static const std::string directory = [] {
    // tmpfs where there is one: the files live in the page cache with no
    // writeback behind them, which would make write figures wander.
    char shared[] = "/dev/shm/vesk-bench-XXXXXX";
    char temporary[] = "/tmp/vesk-bench-XXXXXX";
    const char* made = mkdtemp(shared);
    if (made == nullptr) {
      made = mkdtemp(temporary);
    }
    if (made == nullptr) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    // mkdtemp fills in the template and returns a pointer into the local array, so the path must
    // be copied before the lambda returns.
    std::string path = made;
    std::atexit([] {
      const std::string command = "rm -rf " + ScratchDirectory();
      if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "cannot remove %s\n", ScratchDirectory().c_str());
      }
    });
    return path;
  }();
  return directory;
}

std::string MakeFile(const char* name, std::uint64_t size, bool sparse) {
  const std::string path = ScratchDirectory() + "/" + name;
  const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (descriptor < 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::vector<char> chunk(1 << 20);
  for (std::size_t k = 0; k < chunk.size(); ++k) {
    chunk[k] = static_cast<char>(k * 131 + 7);
  }
  // A sparse file gets 64 MiB of data here; ftruncate then extends it, so the 6 GiB file is a hole
  // from 64 MiB on.
  const std::uint64_t written = sparse ? 64ull << 20 : size;
  for (std::uint64_t at = 0; at < written; at += chunk.size()) {
    if (write(descriptor, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) {
      std::perror("write");
      std::exit(1);
    }
  }
  if (ftruncate(descriptor, static_cast<off_t>(size)) != 0) {
    std::perror("ftruncate");
    std::exit(1);
  }
  // One pass through the file puts it into the page cache.
  lseek(descriptor, 0, SEEK_SET);
  while (read(descriptor, chunk.data(), chunk.size()) > 0 && !sparse) {
  }
  close(descriptor);
  return path;
}

}  // namespace

const std::string& SequentialFile() {
  static const std::string path = MakeFile("sequential.bin", kSequentialFileSize, false);
  return path;
}

const std::string& RandomFile() {
  static const std::string path = MakeFile("random.bin", kRandomFileSize, true);
  return path;
}

const std::vector<std::string>& RandomPositionTexts() {
  static const std::vector<std::string> texts = [] {
    std::mt19937_64 random(4294967301);
    std::vector<std::string> made;
    for (int k = 0; k < 4096; ++k) {
      // 6 GiB / 512 - 1 is 12582911, so the highest position is 12582910 * 512 = 6442449920 and a
      // 512-byte read there still ends inside the file.
      made.push_back(std::to_string((random() % (kRandomFileSize / 512 - 1)) * 512));
    }
    return made;
  }();
  return texts;
}

}  // namespace vesk_bench
