// PNG files of surfaces, written fast: zlib's fastest level with the Sub filter, which keeps flat
// art and screenshots about as small as the default level does at a fraction of the time (a
// 1280x720 screenshot: ~10 ms instead of ~45 ms). The pixels read back are the same.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SDL_Surface;

namespace sdl {

// Writes `s` (any 24- or 32-bit format; stored as 8-bit RGBA) to `path` through a temporary
// file and a rename; false with a reason.
bool save_png(const SDL_Surface* s, const std::string& path, std::string& error);

// PNG files encoded and written on a worker thread, in the order given, while the caller goes on
// (a play script's screenshot then costs its drawing, not its encoding). The pixels are copied
// and the temporary file opened at once, so a path that cannot be written fails there; a write
// that fails later (a full disk) is reported by finish(). The worker touches no SDL object.
class PngQueue {
 public:
  PngQueue() = default;
  ~PngQueue();  // waits for every write
  PngQueue(const PngQueue&) = delete;
  PngQueue& operator=(const PngQueue&) = delete;

  // Queues `s` for `path`, as save_png writes it; false with a reason.
  bool write(const SDL_Surface* s, const std::string& path, std::string& error);
  // Waits for every queued write; false with the first that failed since the last call.
  bool finish(std::string& error);

 private:
  struct Job {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;  // rows of w * 4 bytes
    std::FILE* file = nullptr;  // the temporary file, open
    std::string temp, path;
  };
  void run();

  std::mutex mu_;
  std::condition_variable more_, done_;
  std::deque<Job> jobs_;
  bool busy_ = false, stop_ = false;
  std::string failed_;
  std::thread worker_;
};

}  // namespace sdl
