// SDL_mixer and SDL_ttf, opened when first needed instead of by the dynamic loader at start-up:
// the first frame of the game uses neither (the sound device opens on the second frame, the font
// with the first text), and they bring dozens of libraries with them (fluidsynth, glib, sndfile,
// harfbuzz...). The front end calls them only through these tables, so a link that keeps only
// the libraries it refers to (--as-needed) starts without them.
//
// Opened once, on the first call from any thread, and kept for the life of the process. In a
// process that links a library anyway (the unit tests do), the table points into that copy.
#pragma once
#include <SDL2/SDL_mixer.h>
#include <SDL2/SDL_ttf.h>

#include <string>

namespace sdl {

// clang-format off
#define TIDY_MIXER_FUNCTIONS(X)                                                                          \
  X(Mix_Init) X(Mix_Quit) X(Mix_OpenAudio) X(Mix_CloseAudio) X(Mix_AllocateChannels) X(Mix_LoadWAV)    \
  X(Mix_FreeChunk) X(Mix_LoadMUS) X(Mix_FreeMusic) X(Mix_PlayChannel) X(Mix_PlayMusic) X(Mix_Playing) \
  X(Mix_PlayingMusic) X(Mix_HaltChannel) X(Mix_HaltMusic) X(Mix_GroupAvailable) X(Mix_Volume)          \
  X(Mix_VolumeMusic) X(Mix_Pause) X(Mix_Resume) X(Mix_PauseMusic) X(Mix_ResumeMusic) X(Mix_SetPostMix) \
  X(Mix_QuerySpec)

#define TIDY_TTF_FUNCTIONS(X)                                                                            \
  X(TTF_Init) X(TTF_Quit) X(TTF_OpenFont) X(TTF_CloseFont) X(TTF_SetFontSize) X(TTF_SetFontStyle)      \
  X(TTF_SetFontWrappedAlign) X(TTF_RenderUTF8_Blended) X(TTF_RenderUTF8_Blended_Wrapped)
// clang-format on

#define TIDY_LIB_SLOT(f) decltype(&::f) f = nullptr;
struct MixerApi {
  TIDY_MIXER_FUNCTIONS(TIDY_LIB_SLOT)
};
struct TtfApi {
  TIDY_TTF_FUNCTIONS(TIDY_LIB_SLOT)
};
#undef TIDY_LIB_SLOT

// The table, or null when the library (or one of its functions) cannot be found; `error` then
// says why (the same text on every call).
const MixerApi* mixer_api(std::string* error = nullptr);
const TtfApi* ttf_api(std::string* error = nullptr);

}  // namespace sdl
