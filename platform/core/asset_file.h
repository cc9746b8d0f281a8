// The game's own files (scenes, sprites, sounds) read through SDL_RWops rather than the file
// system, so that they can come from where SDL finds them on each platform: plain files on the
// desktop and in the page's bundle, assets inside the APK on Android, which are not files.
#pragma once
#include <string>

namespace eng {

// The whole of the file at `path`; false (and `out` empty) when it cannot be opened or read,
// or is larger than 256 MiB (a folder reads as one).
bool read_asset(const std::string& path, std::string& out);

// Whether a file can be opened at `path`.
bool asset_exists(const std::string& path);

}  // namespace eng
