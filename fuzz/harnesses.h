// The fuzz harnesses: one function per input the game reads from outside, each feeding one input
// to the real reader and checking what the reader promises beyond "no crash". A broken promise
// aborts with a line saying which, so libFuzzer (fuzz/CMakeLists.txt, tools/fuzz.sh) keeps the
// input, and the corpus replay of the test build (tests/fuzz_corpus_replay.cpp) fails on it.
//
//   scene_loader   scenes/*.json            parse_scene, checked against the real assets
//   play_script    tests/scenarios/*.play   parse_play_script, and its commands written back
//   prefs          the preferences file     parse_prefs and the Prefs file: read, set aside, write
//   image_decode   promotion pictures       decode_image with its dimension cap
#pragma once
#include <cstddef>
#include <cstdint>

namespace tidy_fuzz {

int scene_loader(const uint8_t* data, size_t size);
int play_script(const uint8_t* data, size_t size);
int prefs(const uint8_t* data, size_t size);
int image_decode(const uint8_t* data, size_t size);

struct Harness {
  const char* name;  // also the folder name under fuzz/corpus and fuzz/regressions
  int (*run)(const uint8_t*, size_t);
};
inline constexpr Harness kHarnesses[] = {
    {"scene_loader", scene_loader},
    {"play_script", play_script},
    {"prefs", prefs},
    {"image_decode", image_decode},
};

// Stops the run with `what`: a promise of the reader did not hold for this input.
[[noreturn]] void broken(const char* harness, const char* what, const char* detail = "");

}  // namespace tidy_fuzz
