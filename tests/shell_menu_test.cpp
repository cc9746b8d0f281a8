// The main menu, its exit dialog, the second play handler and the music keeper, on the game's
// own "main menu" scene.
#include <gtest/gtest.h>

#include <string>

#include "components/BlinkEffect.h"
#include "components/ScaleBtnEffect.h"
#include "game/GameManager.h"
#include "shell/BgSoundController.h"
#include "shell/ExitDialog.h"
#include "shell/main_menu.h"
#include "shell/mainmenu.h"
#include "test_support.h"

using eng::Object;
using testing_support::Rig;

namespace {

// Loads the real menu scene but runs no frame, so the scripts have not started when a test gets
// it. A test that needs the started menu runs one frame first; one that must prepare state
// beforehand does so before that frame.
struct Menu {
  Rig r;
  Menu() {
    std::string error;
    // EXPECT, not ASSERT, because gtest's ASSERT macros return from the function and cannot be
    // used in a constructor.
    EXPECT_TRUE(r.engine.load_scene_now("main menu", error)) << error;
  }
  Object& at(const char* name) {
    Object* o = r.engine.find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  bool button_on(const char* name) { return at(name).button->enabled; }
  // Counts 60 frames to a second and rounds to the nearest whole frame: 1.25 gives 75 frames, 0.15
  // gives 9.
  void seconds(double s) { r.frames(static_cast<int>(s * 60 + 0.5)); }
  // Press and release are queued together before the one frame, so that frame gets the whole
  // keystroke and no key stays down for later ones.
  void back() {
    r.engine.input().push_back_key(true);
    r.engine.input().push_back_key(false);
    r.frames(1);
  }
  main_menu& menu() { return *at("MainMenu").get<main_menu>(); }
  ExitDialog& dialog() { return *at("exitdialog").get<ExitDialog>(); }
};

}  // namespace

TEST(MainMenu, StartTurnsMultiTouchOffAndMakesTheNextSelectionShowAnAdvert) {
  Menu m;  // loaded, not started yet
  GameManager& gm = GameManager::Instance(m.r.engine);
  gm.showQorvexAdCheck = false;  // as the selection screen leaves it
  // Like the flag above, set to the opposite of what the start must leave, and before the first
  // frame, so the checks cannot pass on values that were already there.
  m.r.engine.input().set_multitouch(true);
  m.r.frames(1);
  EXPECT_FALSE(m.r.engine.input().multitouch());
  EXPECT_TRUE(gm.showQorvexAdCheck);
}

// Title, then the play button, then the sparkle: each step starts when the one before lands.
TEST(MainMenu, TitleThenPlayButtonDropInAndPulseThenTheSparkleBlinks) {
  Menu m;
  m.r.frames(1);
  EXPECT_NE(m.at("title").get<ScaleBtnEffect>(), nullptr);
  // An effect's presence tells which step has been reached: none on the play button yet means that
  // the title is still on its way.
  EXPECT_EQ(m.at("Play").get<ScaleBtnEffect>(), nullptr);
  m.seconds(1.25);
  EXPECT_NEAR(m.at("title").position().x, -2.29f, 1e-4);
  EXPECT_NEAR(m.at("title").position().y, 0.9347249f, 1e-4);
  EXPECT_NE(m.at("title").local_scale().x, 1.0f);  // pulsing
  EXPECT_NE(m.at("Play").get<ScaleBtnEffect>(), nullptr);
  EXPECT_EQ(m.at("blink").get<BlinkEffect>(), nullptr);
  m.seconds(1.25);
  EXPECT_NEAR(m.at("Play").position().x, -0.62f, 1e-4);
  EXPECT_NEAR(m.at("Play").position().y, -1.906839f, 1e-4);
  EXPECT_NE(m.at("blink").get<BlinkEffect>(), nullptr);
}

TEST(MainMenu, PrivacyPanelOpensClosesAndKeepsTheExitDialogAwayMeanwhile) {
  Menu m;
  m.r.frames(1);
  Object* panel = m.menu().privacyBtnCheck.get();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->active());
  m.menu().privacyBtn();
  m.menu().privacyBtn();  // twice: still one panel, still open
  EXPECT_TRUE(panel->active());
  EXPECT_FALSE(m.button_on("privacybtn"));
  EXPECT_FALSE(m.button_on("Play"));
  EXPECT_FALSE(ExitDialog::exitcheck(m.r.engine));
  m.back();
  // Longer than the 0.35 s other tests give the slide, so a dialog still at x 10 was never sent
  // in, rather than being late.
  m.seconds(0.5);
  EXPECT_EQ(m.at("exitdialog").position().x, 10.0f);
  m.menu().okBtn();
  EXPECT_FALSE(panel->active());
  EXPECT_TRUE(m.button_on("privacybtn"));
  EXPECT_TRUE(m.button_on("Play"));
  EXPECT_TRUE(ExitDialog::exitcheck(m.r.engine));
}

TEST(ExitDialog, BackSlidesItInNoSlidesItOutAndGivesTheButtonsBack) {
  Menu m;
  m.r.frames(1);
  EXPECT_TRUE(ExitDialog::exitcheck(m.r.engine));
  m.back();
  EXPECT_FALSE(m.button_on("Play"));
  EXPECT_FALSE(m.button_on("privacybtn"));
  m.seconds(0.15);
  m.back();  // a second press while it slides only repeats the same move
  // In all 1 + 9 + 1 + 12 = 23 frames from the first press but only 13 from the second, and the
  // dialog must stand exactly at the origin by then.
  m.seconds(0.2);
  EXPECT_EQ(m.at("exitdialog").position(), (eng::Vec3{0, 0, 0}));
  // Still true with the dialog open: exitcheck turns false for the privacy panel, not for the
  // dialog itself.
  EXPECT_TRUE(ExitDialog::exitcheck(m.r.engine));
  m.dialog().BtnNo();
  // No frame has run since BtnNo, so the buttons must come back at once and not when the slide out
  // ends.
  EXPECT_TRUE(m.button_on("Play"));
  EXPECT_TRUE(m.button_on("privacybtn"));
  m.seconds(0.35);
  EXPECT_EQ(m.at("exitdialog").position(), (eng::Vec3{10, 0, 0}));
  // A second round shows that No leaves the dialog able to open again.
  m.back();
  m.seconds(0.35);
  EXPECT_EQ(m.at("exitdialog").position(), (eng::Vec3{0, 0, 0}));
  EXPECT_FALSE(m.r.engine.app().quit_requested());
}

TEST(ExitDialog, YesQuitsTheGame) {
  Menu m;
  m.r.frames(1);
  m.back();
  m.seconds(0.35);
  m.dialog().BtnYes();
  EXPECT_TRUE(m.r.engine.app().quit_requested());
  // Quitting is only a request, so the scene is still there to check; Yes gives the buttons back
  // just as No does.
  EXPECT_TRUE(m.button_on("Play"));
  EXPECT_TRUE(m.button_on("privacybtn"));
}

TEST(MainMenu, PlayLoadsTheSelection) {
  Menu m;
  m.r.frames(1);
  m.menu().PlayB();
  // PlayB only asks for the load. The scene changes in the next frame, so the request is checked
  // before it and the name after it.
  EXPECT_TRUE(m.r.engine.scene_load_pending());
  m.r.frames(1);
  EXPECT_EQ(m.r.engine.scene_name(), "selection");
}

// The second play handler goes straight to the bedroom.
TEST(MainMenu, SecondPlayHandlerTurnsTheSoundDownClicksAndOpensTheBedroom) {
  Rig r;
  // Built by hand in a bare engine, with just the objects whose effects are checked: the handler
  // and the two sounds it finds by name.
  Object& handler = r.engine.create("handler");
  auto* h = handler.add<mainmenu>();
  Object& bed = r.engine.create("bedsound");
  bed.audio = std::make_unique<eng::AudioSource>();
  bed.audio->clip = "music.ogg";
  bed.audio->bind(&r.engine.audio(), 1);
  Object& click = r.engine.create("playsound");
  click.audio = std::make_unique<eng::AudioSource>();
  click.audio->clip = "click.ogg";
  click.audio->bind(&r.engine.audio(), 2);
  r.frames(1);
  h->play();
  EXPECT_FLOAT_EQ(bed.audio->volume, 0.2f);
  EXPECT_TRUE(click.audio->is_playing());
  EXPECT_TRUE(r.logged("here"));
  EXPECT_TRUE(r.engine.scene_load_pending());
  r.frames(1);
  EXPECT_EQ(r.engine.scene_name(), "bedroom");
}

TEST(MainMenu, MissingSceneObjectsAreReportedNotFatal) {
  Rig r;
  Object& o = r.engine.create("MainMenu");
  auto* m = o.add<main_menu>();
  r.frames(2);
  // Called directly, since no title or play button exists to lead up to these steps. Together with
  // the start they look up title, Play and blink, and each missing one must be logged while the
  // run goes on.
  m->btn();
  m->btn1();
  m->privacyBtn();
  o.add<mainmenu>()->play();
  // Begins with the quote that closes the object's name, so each expected text below leaves its
  // own name open. The scene name is read from the engine because this test loads no scene.
  const std::string in_scene = "\" in scene \"" + r.engine.scene_name() + "\"";
  EXPECT_TRUE(r.logged("error: main_menu on \"MainMenu\": no object \"title" + in_scene));
  EXPECT_TRUE(r.logged("error: main_menu on \"MainMenu\": no object \"Play" + in_scene));
  EXPECT_TRUE(r.logged("error: main_menu on \"MainMenu\": no object \"blink" + in_scene));
  EXPECT_TRUE(r.logged("error: main_menu on \"MainMenu\": privacyBtnCheck names no privacy panel"));
  EXPECT_TRUE(r.logged("error: mainmenu on \"MainMenu\": no object \"bedsound" + in_scene));
}

// One music player, however often the menu comes back; it keeps playing across the loads.
TEST(Music, OneKeeperSurvivesSceneLoadsAndLaterCopiesGo) {
  Menu m;
  m.r.frames(1);
  // This reference is used after every load below, which works only because the keeper outlives
  // its scene; comparing addresses then proves that it is the same object and not an equal copy.
  Object& music = m.at("music");
  ASSERT_NE(BgSoundController::Instance(m.r.engine), nullptr);
  EXPECT_EQ(&BgSoundController::Instance(m.r.engine)->object(), &music);
  EXPECT_TRUE(music.audio->is_playing());
  const double started = music.audio->started_at();
  // The menu comes back twice, each time after a different scene, so a leftover copy would raise
  // the count above 1.
  for (const char* scene : {"selection", "main menu", "finalscene", "main menu"}) {
    m.r.engine.load_scene(scene);
    // The first frame carries out the load and the second lets the new scene run before anything
    // is counted.
    m.r.frames(2);
    EXPECT_EQ(m.r.engine.scene_name(), scene);
    EXPECT_EQ(m.r.engine.world().count_active("music"), 1) << scene;
    EXPECT_EQ(&BgSoundController::Instance(m.r.engine)->object(), &music) << scene;
    EXPECT_TRUE(music.audio->is_playing()) << scene;
    // A stop and a new start between frames would still read as playing; only the unchanged start
    // time rules it out.
    EXPECT_EQ(music.audio->started_at(), started) << scene;  // never restarted
  }
}

// Each run has its own keeper: a second engine beside the first plays its own music, and
// neither sees the other's.
TEST(Music, EachRunKeepsItsOwnKeeper) {
  Menu m;
  // Both engines live at the same time, so a keeper shared by the whole process would fail one of
  // the two address checks below.
  Menu other;
  m.r.frames(1);
  other.r.frames(1);
  ASSERT_NE(BgSoundController::Instance(m.r.engine), nullptr);
  ASSERT_NE(BgSoundController::Instance(other.r.engine), nullptr);
  EXPECT_EQ(&BgSoundController::Instance(m.r.engine)->object(), m.r.engine.find("music"));
  EXPECT_EQ(&BgSoundController::Instance(other.r.engine)->object(), other.r.engine.find("music"));
  EXPECT_TRUE(other.at("music").audio->is_playing());
}
