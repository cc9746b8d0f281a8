// Replays the fuzzers' seed corpus and kept regression cases as an ordinary test of the gcc
// build: every file of the folders goes once through the harness (fuzz/harnesses.h), which
// aborts when a reader breaks a promise; the sanitizers of the test build watch the rest.
//
//   fuzz_corpus_replay HARNESS DIR...
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/harnesses.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: fuzz_corpus_replay HARNESS DIR...\n");
    return 2;
  }
  const tidy_fuzz::Harness* harness = nullptr;
  for (const tidy_fuzz::Harness& h : tidy_fuzz::kHarnesses)
    if (std::strcmp(h.name, argv[1]) == 0) harness = &h;
  if (!harness) {
    std::fprintf(stderr, "fuzz_corpus_replay: no harness \"%s\"\n", argv[1]);
    return 2;
  }
  int files = 0;
  for (int i = 2; i < argc; ++i) {
    std::error_code ec;
    if (!std::filesystem::is_directory(argv[i], ec)) {
      std::fprintf(stderr, "fuzz_corpus_replay: %s is not a folder\n", argv[i]);
      return 1;
    }
    std::vector<std::filesystem::path> paths;
    for (const auto& e : std::filesystem::directory_iterator(argv[i]))
      if (e.is_regular_file()) paths.push_back(e.path());
    std::sort(paths.begin(), paths.end());
    for (const auto& p : paths) {
      std::ifstream in(p, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "fuzz_corpus_replay: cannot read %s\n", p.c_str());
        return 1;
      }
      const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::printf("%s: %s (%zu bytes)\n", harness->name, p.c_str(), bytes.size());
      std::fflush(stdout);
      harness->run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      ++files;
    }
  }
  if (files == 0) {
    std::fprintf(stderr, "fuzz_corpus_replay: no input in the folders given\n");
    return 1;
  }
  std::printf("%s: %d inputs replayed, every promise held\n", harness->name, files);
  return 0;
}
