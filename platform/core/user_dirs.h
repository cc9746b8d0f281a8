// Where the game keeps a player's files on the desktop, by the XDG base-directory rules:
//   saves (preferences)  $XDG_DATA_HOME/TidyHome/tidyhome   default ~/.local/share/TidyHome/tidyhome
//   throwaway caches     $XDG_CACHE_HOME/TidyHome/tidyhome  default ~/.cache/TidyHome/tidyhome
// The save folder is the one SDL_GetPrefPath("TidyHome", "tidyhome") gave earlier versions, so
// progress saved by them stays found.
//
// A variable that is empty or holds a relative path counts as unset (the XDG rules say to ignore
// a relative one; an empty one would otherwise put the folder at the filesystem root). The
// default needs a home folder: $HOME when it is an absolute path, else the password database's.
// Nothing is created here: the caller makes the folder when it first writes.
#pragma once
#include <string>

namespace eng {

// The folder a base-directory variable names, e.g. xdg_base_dir("XDG_CACHE_HOME", ".cache"),
// or "<home>/<fallback>" when it is unset, empty or relative. Empty when no home is known.
std::string xdg_base_dir(const char* variable, const char* fallback_under_home);

// The game's own folders under the data and cache bases above (no trailing slash); empty when
// no home folder is known.
std::string user_data_dir();
std::string user_cache_dir();

}  // namespace eng
