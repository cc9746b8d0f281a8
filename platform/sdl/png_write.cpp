/*
 * Encodes SDL surfaces as PNG files, either during the call or on one worker thread. Outside
 * Emscripten both ways convert the pixels to RGBA first and end in finish_file, which encodes into
 * an already open temporary file and renames it. In the queue, mu_ guards the jobs and flags:
 * write hands over a Job that owns its pixels, run takes jobs from the front, and finish waits
 * until none is queued or in progress. Under Emscripten SDL_image writes the file within the call,
 * so finish has nothing to wait for.
 */
#include "platform/sdl/png_write.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <SDL2/SDL_image.h>
#else
#include <png.h>
#endif

#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <utility>
#include <vector>

namespace sdl {

#ifdef __EMSCRIPTEN__
// The page has no libpng of its own: SDL_image's writer.
bool save_png(const SDL_Surface* s, const std::string& path, std::string& error) {
  if (IMG_SavePNG(const_cast<SDL_Surface*>(s), path.c_str()) == 0) return true;
  error = "cannot write " + path + ": " + IMG_GetError();
  return false;
}

// The page's screenshots are written on the spot (its tests take none).
PngQueue::~PngQueue() = default;
bool PngQueue::write(const SDL_Surface* s, const std::string& path, std::string& error) {
  return save_png(s, path, error);
}
bool PngQueue::finish(std::string&) { return true; }
void PngQueue::run() {}
#else
namespace {

// Owns the file and libpng's structs for one picture, so that they are released on success and
// failure alike. It lives outside write_rows because a longjmp there must not skip a destructor.
struct Writer {
  std::FILE* f = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::string why;
  ~Writer() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    if (f) std::fclose(f);
  }
};

// libpng requires an error handler not to return, so this keeps the message for the caller and
// jumps back to the setjmp in write_rows.
void on_error(png_structp png, png_const_charp msg) {
  static_cast<Writer*>(png_get_error_ptr(png))->why = msg;
  png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

// Everything that may longjmp, with no C++ object of its own to unwind.
bool write_rows(Writer& w, int width, int height, const png_byte* px, size_t pitch) {
  // A libpng error in the calls below resumes here with a nonzero value, so the function returns
  // false with w.why filled in.
  if (setjmp(png_jmpbuf(w.png))) return false;
  png_init_io(w.png, w.f);
  png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(w.png, 1);
  png_set_filter(w.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_write_info(w.png, w.info);
  for (int y = 0; y < height; ++y) png_write_row(w.png, px + static_cast<size_t>(y) * pitch);
  png_write_end(w.png, w.info);
  return true;
}

// Encodes the rows into the open temporary file `f` (closed here), then renames it to `path`;
// false with a reason (the temporary file removed).
bool finish_file(std::FILE* f, int width, int height, const void* px, size_t pitch, const std::string& temp,
                 const std::string& path, std::string& error) {
  bool ok = false;
  {
    // This scope closes the file before the rename or removal below.
    Writer w;
    w.f = f;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w, on_error, on_warning);
    w.info = w.png ? png_create_info_struct(w.png) : nullptr;
    ok = w.info && write_rows(w, width, height, static_cast<const png_byte*>(px), pitch);
    if (!ok) error = "cannot write " + path + (w.why.empty() ? std::string() : ": " + w.why);
    // Buffered bytes may reach the disk only now, so a full disk can show up here even though
    // libpng reported success.
    if (std::fflush(w.f) != 0) {
      ok = false;
      error = "cannot write " + path;
    }
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    error = "cannot write " + path;
  }
  if (!ok) std::remove(temp.c_str());
  return ok;
}

// Numbers the temporary files of this process.
std::atomic<uint64_t> temp_seq{0};

// The temporary file sits beside the target, which keeps the rename within one folder. The process
// id and counter keep simultaneous writes of the same path apart.
std::string temp_of(const std::string& path) {
  return path + "." + std::to_string(::getpid()) + "." + std::to_string(temp_seq.fetch_add(1)) + ".tmp";
}

}  // namespace

bool save_png(const SDL_Surface* s, const std::string& path, std::string& error) {
  if (!s || s->w < 1 || s->h < 1) {
    error = "nothing to write";
    return false;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(s), SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) {
    error = std::string("cannot convert the picture: ") + SDL_GetError();
    return false;
  }
  const std::string temp = temp_of(path);
  bool ok = false;
  if (std::FILE* f = std::fopen(temp.c_str(), "wb"); !f) {
    error = "cannot write " + path;
  } else if (SDL_LockSurface(rgba) != 0) {
    std::fclose(f);
    std::remove(temp.c_str());
    error = "cannot write " + path;
  } else {
    ok = finish_file(f, rgba->w, rgba->h, rgba->pixels, static_cast<size_t>(rgba->pitch), temp, path, error);
    SDL_UnlockSurface(rgba);
  }
  SDL_FreeSurface(rgba);
  return ok;
}

// Stopping comes after the queue has drained. A failure not yet collected through finish is
// dropped here.
PngQueue::~PngQueue() {
  std::string ignored;
  finish(ignored);
  {
    std::lock_guard lock(mu_);
    stop_ = true;
  }
  more_.notify_all();
  if (worker_.joinable()) worker_.join();
}

bool PngQueue::write(const SDL_Surface* s, const std::string& path, std::string& error) {
  if (!s || s->w < 1 || s->h < 1) {
    error = "nothing to write";
    return false;
  }
  Job job;
  job.w = s->w;
  job.h = s->h;
  job.rgba.resize(static_cast<size_t>(s->w) * static_cast<size_t>(s->h) * 4);
  if (SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_RGBA32, job.rgba.data(),
                        s->w * 4) != 0) {
    error = std::string("cannot convert the picture: ") + SDL_GetError();
    return false;
  }
  job.path = path;
  job.temp = temp_of(path);
  job.file = std::fopen(job.temp.c_str(), "wb");
  if (!job.file) {
    error = "cannot write " + path;
    return false;
  }
  // The limit excludes the picture being encoded, so up to five can be held at once. A caller that
  // finds the queue full blocks here.
  constexpr size_t kMaxQueued = 4;  // pictures waiting at most (each a few megabytes)
  std::unique_lock lock(mu_);
  done_.wait(lock, [&] { return jobs_.size() < kMaxQueued; });
  jobs_.push_back(std::move(job));
  // The worker starts with the first job, so a queue that is never used costs no thread.
  if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
  more_.notify_one();
  return true;
}

bool PngQueue::finish(std::string& error) {
  std::unique_lock lock(mu_);
  done_.wait(lock, [&] { return jobs_.empty() && !busy_; });
  if (failed_.empty()) return true;
  // Taking the message also clears it, so a later call reports only newer failures.
  error = std::exchange(failed_, {});
  return false;
}

void PngQueue::run() {
  std::unique_lock lock(mu_);
  for (;;) {
    more_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // stopping, nothing left
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // Set under the same lock as the pop, otherwise finish could see an empty queue while this job
    // is still being written.
    busy_ = true;
    // Encoding runs unlocked so that write can queue more pictures meanwhile.
    lock.unlock();
    std::string why;
    const bool ok =
        finish_file(job.file, job.w, job.h, job.rgba.data(), static_cast<size_t>(job.w) * 4, job.temp, job.path, why);
    lock.lock();
    if (!ok && failed_.empty()) failed_ = why;
    busy_ = false;
    // Wakes both kinds of waiter: a write waiting for room and a finish waiting for the queue to
    // go idle.
    done_.notify_all();
  }
}

#endif

}  // namespace sdl
