#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <time.h>

#include "app/content_tools.h"
#include "platform/core/audio.h"
#include "platform/core/engine.h"
#include "platform/sdl/svg_size.h"

namespace app {
namespace fs = std::filesystem;
namespace {

// The widest a sprite is drawn at the window's largest size, and the time its first drawing
// may take (a frame stalls for it).
constexpr int kCheckWidthCap = 4096;
constexpr long long kMaxDrawMs = 200;

// CPU time of this thread: a busy machine (a test suite on two cores) must not make a sprite
// look costlier than it is; what the drawing itself costs is what a frame would stall for.
long long thread_cpu_ms() {
#ifdef CLOCK_THREAD_CPUTIME_ID
  timespec t{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0) return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
#endif
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool is_note(const fs::path& p) { return p.extension() == ".md" || p.extension() == ".txt"; }

// Every regular file under `dir` but notes (README.md), sorted, relative to it.
std::vector<fs::path> files_under(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return out;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file(ec) && !is_note(it->path())) out.push_back(fs::relative(it->path(), dir, ec));
  std::sort(out.begin(), out.end());
  return out;
}

void check_scenes(const std::string& root, std::vector<std::string>& errors) {
  const fs::path dir = fs::path(root) / "scenes";
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    errors.push_back(dir.string() + ": no scenes folder");
    return;
  }
  std::vector<std::string> names;
  for (const fs::path& rel : files_under(dir)) {
    if (rel.extension() != ".json" || rel.has_parent_path())
      errors.push_back((dir / rel).string() + ": not a scene file (scenes/ holds only NAME.json)");
    else names.push_back(rel.stem().string());
  }
  // The first scene first, so the others meet its survivors (ad manager, music) as in the game.
  const auto first = std::find(names.begin(), names.end(), "main menu");
  if (first != names.end()) std::rotate(names.begin(), first, first + 1);

  // One engine, headless; each scene loads as the game would load it, then runs one frame
  // (awake, start, update). An error line logged meanwhile is a fault of that scene.
  eng::EngineConfig cfg;
  cfg.root = root;
  cfg.headless = true;
  eng::Engine engine(cfg);
  engine.log().set_stdout(false);
  std::string current;
  engine.log().add_sink([&](eng::LogLevel level, const std::string& text) {
    if (level == eng::LogLevel::Error) errors.push_back("scene \"" + current + "\": " + text);
  });
  for (const std::string& name : names) {
    current = name;
    std::string error;
    if (!engine.load_scene_now(name, error)) {
      errors.push_back(error);
      continue;
    }
    engine.frame(1.0 / 60);
  }
}

// An SVG sprite is checked as the game draws it: whole, within the rasteriser's budget, and
// rasterised once at the size it declares (100 px a world unit), in the time a frame can spare.
void check_svg(const std::string& path, std::vector<std::string>& errors) {
  std::ifstream in(path, std::ios::binary);
  const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    errors.push_back(path + ": cannot be read");
    return;
  }
  if (const std::string why = sdl::svg_incomplete(svg); !why.empty()) {
    errors.push_back(path + ": not a whole SVG document: " + why);
    return;
  }
  if (const std::string why = sdl::svg_over_budget(svg); !why.empty()) {
    errors.push_back(path + ": refused, too costly to draw: " + why);
    return;
  }
  float w = 0, h = 0;
  if (!sdl::svg_size(svg, w, h)) {
    errors.push_back(path + ": declares no size (a viewBox, or width and height)");
    return;
  }
  const int width = std::clamp(static_cast<int>(std::lround(w)), 1, kCheckWidthCap);
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  const long long start = thread_cpu_ms();
  SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, width, 0) : nullptr;
  const long long ms = thread_cpu_ms() - start;
  if (rw) SDL_RWclose(rw);
  if (!s) {
    errors.push_back(path + ": cannot be drawn: " + IMG_GetError());
    return;
  }
  if (s->w <= 0 || s->h <= 0) errors.push_back(path + ": empty image");
  SDL_FreeSurface(s);
  if (ms > kMaxDrawMs)
    errors.push_back(path + ": refused, too costly to draw: " + std::to_string(ms) + " ms at " + std::to_string(width) +
                     " px wide, more than " + std::to_string(kMaxDrawMs));
}

void check_assets(const std::string& root, std::vector<std::string>& errors) {
  const fs::path sprites = fs::path(root) / "assets" / "sprites";
  for (const fs::path& rel : files_under(sprites)) {
    const std::string path = (sprites / rel).string();
    const std::string ext = rel.extension().string();
    if (ext != ".svg" && ext != ".png") {
      errors.push_back(path + ": not an image (sprites are .svg or .png)");
      continue;
    }
    if (ext == ".svg") {
      check_svg(path, errors);
      continue;
    }
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) {
      errors.push_back(path + ": cannot be decoded: " + IMG_GetError());
      continue;
    }
    if (s->w <= 0 || s->h <= 0) errors.push_back(path + ": empty image");
    SDL_FreeSurface(s);
  }
  const fs::path sounds = fs::path(root) / "assets" / "sounds";
  for (const fs::path& rel : files_under(sounds)) {
    const std::string path = (sounds / rel).string();
    const std::string ext = rel.extension().string();
    if (ext != ".ogg" && ext != ".wav") {
      errors.push_back(path + ": not a sound (sounds are .ogg or .wav)");
      continue;
    }
    if (eng::sound_file_length(path) <= 0) errors.push_back(path + ": no readable length (broken or empty sound)");
  }
}

}  // namespace

std::vector<std::string> content_errors(const std::string& root) {
  std::vector<std::string> errors;
  check_scenes(root, errors);
  check_assets(root, errors);
  return errors;
}

int check_content(const std::string& root) {
  const std::vector<std::string> errors = content_errors(root);
  for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
  if (!errors.empty()) {
    std::fprintf(stderr, "check-content: %zu error%s in %s\n", errors.size(), errors.size() == 1 ? "" : "s",
                 root.c_str());
    return 1;
  }
  std::printf("check-content: every scene and asset in %s is fine\n", root.c_str());
  return 0;
}

}  // namespace app
