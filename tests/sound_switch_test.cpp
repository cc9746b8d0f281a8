// The sound switch and the music's duck: off, nothing reaches the sound device (what sounds
// stops, nothing new starts); on again, the loops come back; the duck lowers the music only.
// The main menu's button keeps the choice in "sound" and shows it on its icon.
#include <gtest/gtest.h>

#include "shell/SoundButton.h"
#include "test_support.h"

using namespace eng;
using testing_support::Rig;

namespace {

class OutProbe : public AudioOut {
 public:
  std::vector<std::string> calls;
  void play(uint64_t key, const std::string& path, float volume, bool, bool) override {
    calls.push_back("play " + std::to_string(key) + " " + path.substr(path.rfind('/') + 1) + " " + str(volume));
  }
  void stop(uint64_t key) override { calls.push_back("stop " + std::to_string(key)); }
  void set_volume(uint64_t key, float volume) override {
    calls.push_back("volume " + std::to_string(key) + " " + str(volume));
  }
  void set_paused(bool) override {}
};

}  // namespace

TEST(SoundLevels, OffStopsEverythingOnBringsBackTheLoopsTheDuckLowersOnlyMusic) {
  Rig r;
  OutProbe out;
  AudioSystem& a = r.engine.audio();
  a.set_out(&out);
  a.play(1, "music.ogg", 0.5f, true, true);
  a.play(2, "click.ogg", 1, false, false);
  a.set_music_duck(0.5f);
  a.set_sound_on(false);
  a.play(3, "pop.ogg", 1, false, false);  // asked for while off: never starts
  a.set_volume(1, 0.8f);
  a.set_sound_on(true);
  a.set_music_duck(1);
  EXPECT_EQ(out.calls, (std::vector<std::string>{"play 1 music.ogg 0.5", "play 2 click.ogg 1", "volume 1 0.25",
                                                 "stop 1", "stop 2", "play 1 music.ogg 0.4", "volume 1 0.8"}));
  a.set_out(nullptr);
}

TEST(SoundButton, ATapSwitchesSavesLogsAndShowsTheChoice) {
  Rig r;
  Object& b = r.engine.create("soundbtn");
  b.sprite = Sprite{};
  b.sprite->image = SoundButton::kOnImage;
  b.add_box();
  b.button = SpriteButton{true, "toggle", "soundbtn", {}};
  b.add<SoundButton>();
  r.frames(1);
  EXPECT_TRUE(r.engine.audio().sound_on()) << "never written reads as on";
  r.tap({0, 0});
  EXPECT_FALSE(r.engine.audio().sound_on());
  EXPECT_EQ(r.engine.prefs().get_int("sound"), 0);
  EXPECT_EQ(b.sprite->image, SoundButton::kOffImage);
  r.tap({0, 0});
  EXPECT_TRUE(r.engine.audio().sound_on());
  EXPECT_EQ(r.engine.prefs().get_int("sound"), 1);
  EXPECT_EQ(b.sprite->image, SoundButton::kOnImage);
  EXPECT_EQ(r.lines, (std::vector<std::string>{"sound off", "sound on"}));
}

TEST(SoundButton, TheSavedChoiceHoldsFromTheStart) {
  const std::pair<std::optional<int>, bool> cases[] = {{std::nullopt, true}, {1, true}, {0, false}, {7, true}};
  for (const auto& [saved, on] : cases) {
    Rig r;
    if (saved) r.engine.prefs().set_int("sound", *saved);
    SoundButton::apply_saved(r.engine);
    EXPECT_EQ(r.engine.audio().sound_on(), on) << (saved ? std::to_string(*saved) : "never written");
  }
}
