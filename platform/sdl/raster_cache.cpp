/*
 * Keeps rasterised SVGs so that the same picture at the same width need not be drawn again, on
 * disk in RasterCache and in memory in RasterMemo. A disk entry is a header followed by
 * zstd-packed rows, named by a hash of the SVG and the width. load tries the cache's own folder
 * and then the seed folder, treating a file that fails a check as a miss. store writes a temporary
 * file, renames it, then prunes the folder. mu_ guards the counters and the pruning, and in_use_mu
 * is taken inside it, so that order must be kept.
 */
#include "platform/sdl/raster_cache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef __EMSCRIPTEN__
#include <zstd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

namespace sdl {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSuffix = ".raster";
constexpr double kStaleTempSeconds = 600;  // a temporary file this old was left by a crash

uint64_t mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 33;
  return h;
}

// k must stay within 1 to 63, since a shift by 64 is undefined.
uint64_t rotl(uint64_t v, int k) { return (v << k) | (v >> (64 - k)); }

// A fast 64-bit hash: four independent lanes of eight bytes a step (a full-screen raster of a few
// megabytes hashes in a fraction of a millisecond); different seeds give unrelated hashes.
uint64_t hash64(const void* data, size_t n, uint64_t seed) {
  constexpr uint64_t k1 = 0x9e3779b97f4a7c15ull, k2 = 0xc2b2ae3d27d4eb4full;
  const auto* p = static_cast<const unsigned char*>(data);
  // Each lane starts from a different value, so equal words in different lanes do not contribute
  // alike.
  uint64_t lane[4] = {mix(seed), mix(seed + k1), mix(seed + 2 * k1), mix(seed + 3 * k1)};
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    for (int j = 0; j < 4; ++j) {
      uint64_t w;
      // memcpy reads the word whatever the alignment of the data.
      std::memcpy(&w, p + i + 8 * static_cast<size_t>(j), 8);
      lane[j] = rotl(lane[j] ^ (w * k2), 31) * k1;
    }
  }
  // The length goes in as well as the bytes. For 70 bytes the lanes take two steps of 32 and the
  // last 6 bytes are folded in one at a time below.
  uint64_t h = mix(n ^ seed);
  for (uint64_t l : lane) h = mix(h ^ l);
  for (; i < n; ++i) h = (h ^ p[i]) * k1;
  return mix(h);
}

// Two seeds give a 128-bit key, which makes it very unlikely that two SVGs share a file name.
void svg_key(std::string_view svg, uint64_t key[2]) {
  key[0] = hash64(svg.data(), svg.size(), 0x7469647968736731ull);
  key[1] = hash64(svg.data(), svg.size(), 0x0123456789abcdefull);
}

// The cache files this process has read or stored, through any RasterCache (each headless
// screenshot has one of its own).
std::mutex in_use_mu;
// Returns a reference to the shared set, so callers must hold in_use_mu while they use it.
std::set<std::string>& in_use() {
  static std::set<std::string> files;
  return files;
}

bool is_in_use(const std::string& path) {
  std::lock_guard lock(in_use_mu);
  return in_use().count(path) != 0;
}

// The width a cache file's name ends with ("<key>-<width>.raster"), or -1.
int width_in_name(const std::string& name, const std::string& key_prefix) {
  // With prefix "ab-", "ab-640.raster" gives 640, while "ab-640.raster.12.0.tmp" gives -1 because
  // it does not end in the suffix.
  if (name.size() <= key_prefix.size() || name.compare(0, key_prefix.size(), key_prefix) != 0) return -1;
  const std::string rest = name.substr(key_prefix.size());
  const size_t suffix = std::strlen(kSuffix);
  if (rest.size() <= suffix || rest.compare(rest.size() - suffix, suffix, kSuffix) != 0) return -1;
  int w = 0;
  for (size_t i = 0; i + suffix < rest.size(); ++i) {
    // Checking w before it grows keeps the int from overflowing on a long run of digits.
    if (rest[i] < '0' || rest[i] > '9' || w > 100000) return -1;
    w = w * 10 + (rest[i] - '0');
  }
  return w;
}

#ifndef __EMSCRIPTEN__
// What reads and writes the files (the page keeps no raster cache).

constexpr char kMagic[8] = {'T', 'I', 'D', 'Y', 'R', 'A', 'S', '1'};
constexpr uint32_t kFormatVersion = 2;  // 2: the rows compressed with zstd
constexpr int kZstdLevel = 1;           // the fastest: flat art still packs about tenfold
constexpr int kMaxSide = 16384;

struct Header {
  char magic[8];
  uint32_t format_version;
  uint32_t image_version;  // SDL_image's, as major * 10000 + minor * 100 + patch
  uint64_t key[2];         // hash of the SVG's bytes
  uint64_t svg_bytes;
  int32_t width;          // the raster width asked for
  int32_t w, h;           // the surface's size
  uint32_t pixel_format;  // SDL_PixelFormatEnum, 4 bytes a pixel
  uint64_t checksum;      // of the rows, tightly packed (before compression)
};
// The header is written and read as raw bytes, so its size must not shift with padding. A change
// of layout needs a new kFormatVersion.
static_assert(sizeof(Header) == 64);

uint32_t image_version() {
  const SDL_version* v = IMG_Linked_Version();
  // For example, 2.6.3 becomes 20603.
  return static_cast<uint32_t>(v->major) * 10000u + static_cast<uint32_t>(v->minor) * 100u + v->patch;
}

void mark_in_use(const std::string& path) {
  std::lock_guard lock(in_use_mu);
  in_use().insert(path);
}

// Numbers the temporary files of this process, across every RasterCache of a folder.
std::atomic<uint64_t> temp_seq{0};

// A read may return fewer bytes than asked, hence the loop. Reaching the end of the file early
// counts as failure.
bool read_all(int fd, void* buf, size_t n) {
  auto* p = static_cast<char*>(buf);
  while (n > 0) {
    const ssize_t got = ::read(fd, p, n);
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

bool write_all(int fd, const void* buf, size_t n) {
  const auto* p = static_cast<const char*>(buf);
  while (n > 0) {
    const ssize_t put = ::write(fd, p, n);
    if (put <= 0) return false;
    p += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

#endif

}  // namespace

RasterCache::RasterCache(std::string dir, uint64_t max_bytes) : dir_(std::move(dir)), max_bytes_(max_bytes) {}

RasterCache::Stats RasterCache::stats() const {
  std::lock_guard lock(mu_);
  return stats_;
}

// "<hash>-": the start of the names of one SVG's files.
std::string RasterCache::name_prefix(std::string_view svg) {
  uint64_t key[2];
  svg_key(svg, key);
  char name[40];
  std::snprintf(name, sizeof name, "%016llx%016llx-", static_cast<unsigned long long>(key[0]),
                static_cast<unsigned long long>(key[1]));
  return name;
}

std::string RasterCache::path_of(std::string_view svg, int width) const {
  return dir_ + "/" + name_prefix(svg) + std::to_string(width) + kSuffix;
}

// Frees the surface held so far and takes over the other one, nulling the source so that only one
// of them frees it. Without the self check, a self-move would free its own surface.
Raster& Raster::operator=(Raster&& o) noexcept {
  if (this != &o) {
    reset();
    surface_ = o.surface_;
    o.surface_ = nullptr;
  }
  return *this;
}

void Raster::reset() {
  if (surface_) SDL_FreeSurface(surface_);
  surface_ = nullptr;
}

// A miss is counted once, after both folders have failed. The lock is not held during file work,
// so loads on several threads can overlap.
Raster RasterCache::load(std::string_view svg, int width) {
  if (Raster r = load_from(dir_, svg, width, false)) return r;
  if (!seed_.empty())
    if (Raster r = load_from(seed_, svg, width, true)) return r;
  std::lock_guard lock(mu_);
  ++stats_.misses;
  return {};
}

Raster RasterCache::load_from(const std::string& dir, std::string_view svg, int width, bool seed) {
#ifdef __EMSCRIPTEN__
  (void)dir, (void)svg, (void)width, (void)seed;
  return {};  // the page keeps no raster cache (and has no zstd)
#else
  const std::string path = dir + "/" + name_prefix(svg) + std::to_string(width) + kSuffix;
  Raster out;
  // Every failure leaves through here, closing the file if it was opened and freeing a surface
  // that may be only partly filled.
  auto miss = [&](int fd) {
    if (fd >= 0) ::close(fd);
    out.reset();
    return Raster{};
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return miss(-1);
  struct stat st;
  Header h;
  if (::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(sizeof h) || !read_all(fd, &h, sizeof h))
    return miss(fd);
  uint64_t key[2];
  svg_key(svg, key);
  // The name already carries the key and width, but the contents are checked too. An entry made
  // with another SDL_image version is a miss. The limits on size and pixel format make the
  // four-byte row arithmetic below valid.
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.format_version != kFormatVersion ||
      h.image_version != image_version() || h.key[0] != key[0] || h.key[1] != key[1] || h.svg_bytes != svg.size() ||
      h.width != width || h.w < 1 || h.h < 1 || h.w > kMaxSide || h.h > kMaxSide ||
      SDL_BYTESPERPIXEL(h.pixel_format) != 4 || SDL_ISPIXELFORMAT_INDEXED(h.pixel_format))
    return miss(fd);
  const size_t row = static_cast<size_t>(h.w) * 4, bytes = row * static_cast<size_t>(h.h);
  const size_t packed = static_cast<size_t>(st.st_size) - sizeof h;
  // No valid entry is larger than zstd's bound for this picture, so an oversized file is turned
  // away before memory is allocated for it.
  if (packed > ZSTD_compressBound(bytes)) return miss(fd);
  std::vector<unsigned char> in(packed);
  if (!read_all(fd, in.data(), packed)) return miss(fd);
  out.surface_ = SDL_CreateRGBSurfaceWithFormat(0, h.w, h.h, 32, h.pixel_format);
  // The rows are unpacked as one block straight into the surface, which works only if it has no
  // padding between rows.
  if (!out.surface_ || static_cast<size_t>(out.surface_->pitch) != row) return miss(fd);
  const size_t got = ZSTD_decompress(out.surface_->pixels, bytes, in.data(), packed);
  if (ZSTD_isError(got) || got != bytes || hash64(out.surface_->pixels, bytes, 1) != h.checksum) return miss(fd);
  // This sets the modification time, which trim sorts by. Files in the seed folder are left
  // untouched.
  if (!seed) ::futimens(fd, nullptr);  // used now: the size cap removes files used longest ago
  ::close(fd);
  std::lock_guard lock(mu_);
  ++stats_.hits;
  if (seed) ++stats_.seed_hits;
  else mark_in_use(path);
  return out;
#endif
}

bool RasterCache::store(std::string_view svg, int width, const SDL_Surface* s) {
#ifdef __EMSCRIPTEN__
  (void)svg, (void)width, (void)s;
  return false;
#else
  // The pixels are read directly, so a surface that needs locking is refused, as are formats and
  // sizes that load_from would reject.
  if (!s || !s->format || s->format->BytesPerPixel != 4 || SDL_ISPIXELFORMAT_INDEXED(s->format->format) || s->w < 1 ||
      s->h < 1 || s->w > kMaxSide || s->h > kMaxSide || SDL_MUSTLOCK(s))
    return false;
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.format_version = kFormatVersion;
  h.image_version = image_version();
  svg_key(svg, h.key);
  h.svg_bytes = svg.size();
  h.width = width;
  h.w = s->w;
  h.h = s->h;
  h.pixel_format = s->format->format;
  const size_t row = static_cast<size_t>(s->w) * 4, bytes = row * static_cast<size_t>(s->h);
  const auto* px = static_cast<const unsigned char*>(s->pixels);
  std::vector<unsigned char> rows;
  // Rows with padding are packed tightly first, as the checksum and format expect. A row 3 pixels
  // wide with a pitch of 16 keeps its first 12 bytes.
  if (static_cast<size_t>(s->pitch) != row) {
    rows.resize(bytes);
    for (int y = 0; y < s->h; ++y)
      std::memcpy(rows.data() + static_cast<size_t>(y) * row,
                  px + static_cast<size_t>(y) * static_cast<size_t>(s->pitch), row);
    px = rows.data();
  }
  h.checksum = hash64(px, bytes, 1);
  std::vector<unsigned char> packed(ZSTD_compressBound(bytes));
  const size_t packed_bytes = ZSTD_compress(packed.data(), packed.size(), px, bytes, kZstdLevel);
  if (ZSTD_isError(packed_bytes)) return false;

  const std::string path = path_of(svg, width);
  std::string temp;
  {
    std::lock_guard lock(mu_);
    // The folder is made by the first store, so a cache that is only read creates nothing. An
    // error is ignored if the folder exists after all.
    if (!dir_made_) {
      std::error_code ec;
      fs::create_directories(dir_, ec);
      if (ec && !fs::is_directory(dir_, ec)) return false;
      dir_made_ = true;
    }
    // The process id and the shared counter keep writers apart, and the ".tmp" ending lets trim
    // recognise leftovers.
    temp = path + "." + std::to_string(::getpid()) + "." + std::to_string(temp_seq.fetch_add(1)) + ".tmp";
  }
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = write_all(fd, &h, sizeof h) && write_all(fd, packed.data(), packed_bytes);
  // close comes first in the condition so that it runs even after a failed write. Its own failure
  // counts too, because it can report a write error late.
  if (::close(fd) != 0 || !ok) {
    ::unlink(temp.c_str());
    return false;
  }
  struct stat old;
  const uint64_t replaced = ::stat(path.c_str(), &old) == 0 ? static_cast<uint64_t>(old.st_size) : 0;
  // The rename swaps the whole entry in at once, so a reader sees the old file or the new one, not
  // half of one.
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  std::lock_guard lock(mu_);
  ++stats_.stores;
  // With total_ at 1000, a replaced file of 300 bytes and a new one of 200 with its header, the
  // result is 900.
  total_ = total_ - std::min(total_, replaced) + sizeof h + packed_bytes;
  // Marking must come before drop_other_sizes, which would otherwise delete the file just stored.
  mark_in_use(path);
  drop_other_sizes(svg);
  // Until the folder has been counted, total_ covers only part of it, so the first store always
  // trims.
  if (!sized_ || total_ > max_bytes_) trim();
  return true;
#endif
}

// The other sizes of this SVG that this process has not used were made for another window size
// (or a size passed through): they go, so the folder keeps what the game shows now. Holds mu_.
void RasterCache::drop_other_sizes(std::string_view svg) {
  const std::string prefix = name_prefix(svg);
  std::error_code ec;
  for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (width_in_name(name, prefix) < 0) continue;
    // Spelled just as in path_of, because is_in_use compares paths as text.
    const std::string path = dir_ + "/" + name;
    if (is_in_use(path)) continue;
    // A separate error code, so trouble with one file does not end the walk over the folder.
    std::error_code e2;
    const uint64_t size = it->file_size(e2);
    if (!e2 && fs::remove(it->path(), e2)) {
      // Clamped because total_ may not include this file before the folder is first counted, and
      // an unsigned subtraction would wrap.
      total_ -= std::min(total_, size);
      ++stats_.removed;
    }
  }
}

// Counts the folder and removes the files used longest ago until the rest fit. Holds mu_.
void RasterCache::trim() {
  struct Entry {
    fs::path path;
    uint64_t size;
    fs::file_time_type time;
  };
  std::vector<Entry> entries;
  uint64_t total = 0;
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    const std::string name = p.filename().string();
    std::error_code e2;
    if (!it->is_regular_file(e2)) continue;
    const auto time = it->last_write_time(e2);
    if (e2) continue;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) {
      // A young temporary file may still be in use by another writer, so only stale ones go.
      if (std::chrono::duration<double>(now - time).count() > kStaleTempSeconds && fs::remove(p, e2)) ++stats_.removed;
      continue;
    }
    if (name.size() <= std::strlen(kSuffix) ||
        name.compare(name.size() - std::strlen(kSuffix), std::string::npos, kSuffix) != 0)
      continue;
    const uint64_t size = it->file_size(e2);
    if (e2) continue;
    entries.push_back({p, size, time});
    total += size;
  }
  // Oldest first: files of 40, 50 and 30 bytes under a cap of 80 total 120, so removing the first
  // is enough.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.time < b.time; });
  for (const Entry& e : entries) {
    if (total <= max_bytes_) break;
    std::error_code e2;
    if (fs::remove(e.path, e2)) {
      total -= e.size;
      ++stats_.removed;
    }
  }
  // A file that could not be removed stays in the total.
  total_ = total;
  sized_ = true;
}

RasterMemo::~RasterMemo() { clear(); }

// Takes no lock itself, since store calls it with mu_ already held.
void RasterMemo::clear() {
  for (auto& [key, s] : kept_) SDL_FreeSurface(s);
  kept_.clear();
  bytes_ = 0;
}

RasterMemo& RasterMemo::process() {
  static RasterMemo memo;
  return memo;
}

Raster RasterMemo::load(std::string_view svg, int width) {
  std::lock_guard lock(mu_);
  auto it = kept_.find(std::pair<std::string, int>(svg, width));
  if (it == kept_.end()) return {};
  // The caller gets its own copy, so the kept surface can be freed later without affecting it. If
  // the copy fails, the result is empty.
  return Raster(SDL_DuplicateSurface(it->second));
}

void RasterMemo::store(std::string_view svg, int width, const SDL_Surface* s) {
  if (!s || s->h < 1 || s->pitch < 1) return;
  const size_t bytes = static_cast<size_t>(s->pitch) * static_cast<size_t>(s->h);
  // A picture larger than the whole budget is not kept, and it does not push out the others.
  if (bytes > max_bytes_) return;
  // Copied before the lock is taken, so other threads do not wait for the duplication.
  SDL_Surface* copy = SDL_DuplicateSurface(const_cast<SDL_Surface*>(s));
  if (!copy) return;
  std::lock_guard lock(mu_);
  // Going over budget drops everything kept so far: with a limit of 100 and 80 held, adding 30
  // leaves just those 30.
  if (bytes_ + bytes > max_bytes_) clear();
  auto [it, added] = kept_.emplace(std::pair<std::string, int>(svg, width), copy);
  // The key is already present, so the earlier surface stays and the new copy is freed without
  // being counted.
  if (!added) {
    SDL_FreeSurface(copy);
    return;
  }
  bytes_ += bytes;
}

}  // namespace sdl
