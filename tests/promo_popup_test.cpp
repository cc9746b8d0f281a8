// The cross-promotion popup: when it is offered, how it stops and restarts the game, and that a
// stopped game never outlives the popup (a close during the slide-in, a scene left with it open).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "monetisation/Promotion.h"
#include "monetisation/ShowImage.h"
#include "test_support.h"

namespace {

// Runs the popup frame by frame in a fixture scene and reads the outcome from the panel's
// position, the time scale, the log and the list of opened addresses. Each test builds its own
// PopupRig, which gives GameManager a picture, a link and the switch; showimage() starts the
// slide, and the test runs frames up to the moment it checks. The time scale is the state to
// watch: it drops to 0 when the slide in ends and must be 1 again after each way out. The
// parameterised cases change GameManager before the offer to find what holds it back.
const std::string kOther = "market://details?id=com.maker.other";

struct PopupRig {
  testing_support::Rig rig;
  eng::TextureId picture = 0;

  // The scene is loaded first because popup() and panel() look up its objects with no null check.
  // The picture is 2 x 2 pixels of 4 bytes, hence the 16 values.
  PopupRig() {  // a new run: no promotion server, so only the popup runs
    std::string error;
    EXPECT_TRUE(rig.engine.load_scene_now("promo_fixture", error)) << error;
    picture = rig.engine.textures().create(2, 2, std::vector<uint8_t>(16, 255));
    GameManager& gm = GameManager::Instance(rig.engine);
    gm.texture = picture;
    gm.link = kOther;
    gm.boolyesno = "true";
    rig.frames(1);
  }
  ShowImage& popup() { return *rig.engine.find("promo")->get<ShowImage>(); }
  eng::Object& panel() { return *rig.engine.find("promopanel"); }
  // Turns seconds into whole frames at 60 to the second. Adding 0.5 rounds to the nearest, so a
  // product that lands just under a whole number does not lose a frame: 0.45 s gives 27 frames,
  // 0.1 s gives 6.
  void seconds(double s) { rig.frames(static_cast<int>(s * 60 + 0.5)); }
};

TEST(PromoPopup, ShowsThePictureAndStopsTheGameWhenTheSlideEnds) {
  PopupRig r;
  r.popup().showimage();
  EXPECT_TRUE(r.rig.logged("inside the function"));
  EXPECT_EQ(r.popup().mygamelink, "https://play.google.com/store/apps/details?id=com.tidyhome.game");
  EXPECT_EQ(r.rig.engine.find("promopicture")->sprite->texture, r.picture);
  r.seconds(0.5);
  EXPECT_EQ(r.rig.engine.time_scale(), 1);  // still sliding
  r.seconds(0.5);
  EXPECT_NEAR(r.panel().local_position().x, 0, 1e-4);
  EXPECT_NEAR(r.panel().position().y, 0, 1e-4);
  EXPECT_EQ(r.rig.engine.time_scale(), 0);
}

TEST(PromoPopup, CrossRestartsTimeAtOnceWhileThePanelSlidesAway) {
  PopupRig r;
  r.popup().showimage();
  r.seconds(1);
  ASSERT_EQ(r.rig.engine.time_scale(), 0);
  r.rig.tap_on("promo_close");
  EXPECT_EQ(r.rig.engine.time_scale(), 1);
  EXPECT_FALSE(r.popup().shown());
  EXPECT_NEAR(r.panel().local_position().x, 0, 0.2);  // the slide away waits 0.2 s
  r.seconds(1);
  const eng::Vec3 p = r.panel().local_position();
  EXPECT_NEAR(p.x, ShowImage::kAway.x, 1e-2);
  EXPECT_NEAR(p.y, ShowImage::kAway.y, 1e-4);
  EXPECT_NEAR(p.z, ShowImage::kAway.z, 1e-4);
}

// The 0.4 s leaves the panel part way in, with time still running. The 2 s afterwards are longer
// than the whole slide in, so a stop left over from it would have come by then and shown as a time
// scale of 0.
TEST(PromoPopup, ACloseDuringTheSlideInKeepsTheGameGoing) {
  PopupRig r;
  r.popup().showimage();
  r.seconds(0.4);
  r.popup().crossbutton();
  r.seconds(2);
  EXPECT_EQ(r.rig.engine.time_scale(), 1);
  EXPECT_NEAR(r.panel().local_position().x, ShowImage::kAway.x, 1e-2);
}

TEST(PromoPopup, LeavingTheSceneWithThePopupOpenRestartsTime) {
  PopupRig r;
  r.popup().showimage();
  r.seconds(1);
  ASSERT_EQ(r.rig.engine.time_scale(), 0);
  r.rig.engine.load_scene("fixture_other");
  // A frame is run so that the change of scene has happened before the checks. They ask only the
  // engine, since the popup belonged to the scene just left.
  r.rig.frames(1);
  EXPECT_EQ(r.rig.engine.scene_name(), "fixture_other");
  EXPECT_EQ(r.rig.engine.time_scale(), 1);
}

TEST(PromoPopup, DisablingItWithThePopupOpenRestartsTime) {
  PopupRig r;
  r.popup().showimage();
  r.seconds(1);
  r.popup().set_enabled(false);
  // No frame runs between disabling and this check, so time has to restart inside set_enabled
  // itself.
  EXPECT_EQ(r.rig.engine.time_scale(), 1);
}

// With the time scale at 0, a slide fed by game time would never leave its starting place;
// reaching x = 0 shows that it does not depend on that scale.
TEST(PromoPopup, TheSlidesRunInRealTime) {
  PopupRig r;
  r.rig.engine.set_time_scale(0);  // the game already stopped
  r.popup().showimage();
  r.seconds(1);
  EXPECT_NEAR(r.panel().local_position().x, 0, 1e-4);
}

TEST(PromoPopup, GetItOpensThePromotedLinkAndClosesOnceTheGateIsPassed) {
  PopupRig r;
  r.popup().showimage();
  r.seconds(1);
  r.rig.tap_on("promo_get");
  EXPECT_TRUE(r.rig.engine.app().opened().empty()) << "nothing opens before a grown-up answers";
  EXPECT_EQ(r.rig.engine.time_scale(), 0);
  r.rig.tap_on("gateok");
  EXPECT_EQ(r.rig.engine.time_scale(), 1);
  // Comparing the whole list also proves that the link was opened once only, and that it is
  // GameManager's link, not the popup's own mygamelink.
  EXPECT_EQ(r.rig.engine.app().opened(), std::vector<std::string>{kOther});
  EXPECT_TRUE(r.rig.logged("opened address \"" + std::string(kOther) + "\""));
}

TEST(PromoPopup, AWrongAnswerKeepsThePopupAndOpensNothing) {
  PopupRig r;
  r.popup().showimage();
  r.seconds(1);
  r.rig.tap_on("promo_get");
  r.rig.tap_on("gatewrong2");
  r.rig.frames(1);
  // Only the gate goes away on a wrong answer. The popup under it stays up with time stopped, so
  // the player is back where the tap on promo_get began.
  EXPECT_EQ(r.rig.engine.find("parentgate"), nullptr);
  EXPECT_TRUE(r.popup().shown());
  EXPECT_EQ(r.rig.engine.time_scale(), 0);
  EXPECT_TRUE(r.rig.engine.app().opened().empty());
}

TEST(PromoPopup, TheBackKeyClosesThePopupAndNothingElse) {
  PopupRig r;
  r.popup().showimage();
  r.seconds(1);
  r.rig.engine.input().push_back_key(true);
  r.rig.frames(1);
  EXPECT_FALSE(r.rig.engine.input().back_down()) << "the game under the popup does not see the key";
  EXPECT_FALSE(r.popup().shown());
  EXPECT_EQ(r.rig.engine.time_scale(), 1);
  r.rig.engine.input().push_back_key(true);
  r.rig.frames(1);
  EXPECT_TRUE(r.rig.engine.input().back_down()) << "with the popup away the key is the game's";
}

TEST(PromoPopup, TheGameUnderneathGetsNoTapWhileItIsShown) {
  PopupRig r;
  // The game button sends its message to an object that does not exist, so each tap it receives
  // logs this line once. Counting the line therefore counts taps: 1 before the popup, still 1
  // while it covers the button, 2 after it has gone.
  const std::string game_tap = "no receiver for message \"GameTapped\": no object \"nobody\"";
  r.rig.tap_on("gamebutton");
  ASSERT_EQ(r.rig.count(game_tap), 1);
  r.popup().showimage();
  r.seconds(1);
  r.rig.tap_on("gamebutton");
  EXPECT_EQ(r.rig.count(game_tap), 1);
  r.rig.tap_on("promo_close");
  r.seconds(1);
  r.rig.tap_on("gamebutton");
  EXPECT_EQ(r.rig.count(game_tap), 2);
}

struct OfferCase {
  const char* name;
  std::string boolyesno;
  std::string link;
  bool picture;
  bool shown;
};
// GoogleTest calls this to print a parameter, so a failure shows the case's name instead of the
// raw bytes of the struct.
void PrintTo(const OfferCase& c, std::ostream* os) { *os << c.name; }

class PromoOffer : public ::testing::TestWithParam<OfferCase> {};

// The rig starts with everything in place and the case then overrides it, after the rig's first
// frame but before showimage(), which must use the values as they are at the call. A refused offer
// has to leave no trace: panel still at kAway, time still running.
TEST_P(PromoOffer, ShownOnlyWhenEverythingIsThere) {
  const OfferCase& c = GetParam();
  PopupRig r;
  GameManager& gm = GameManager::Instance(r.rig.engine);
  gm.boolyesno = c.boolyesno;
  gm.link = c.link;
  if (!c.picture) gm.texture = 0;
  r.popup().showimage();
  r.seconds(1);
  EXPECT_EQ(r.popup().shown(), c.shown);
  EXPECT_EQ(r.rig.engine.time_scale(), c.shown ? 0 : 1);
  EXPECT_NEAR(r.panel().local_position().x, c.shown ? 0 : ShowImage::kAway.x, 1e-2);
}

// The switch must be exactly "true", so "True" counts as off. OwnLink is the address the first
// test finds in mygamelink, so the game does not promote itself. Case names become part of the
// test names, where GoogleTest allows no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, PromoOffer,
                         ::testing::Values(OfferCase{"Everything", "true", kOther, true, true},
                                           OfferCase{"SwitchOff", "false", kOther, true, false},
                                           OfferCase{"SwitchCapital", "True", kOther, true, false},
                                           OfferCase{"NoLink", "true", "", true, false},
                                           OfferCase{"LinkNotAnAddress", "true", "javascript:alert(1)", true, false},
                                           OfferCase{"NoPicture", "true", kOther, false, false},
                                           OfferCase{"OwnLink", "true",
                                                     "https://play.google.com/store/apps/details?id=com.tidyhome.game",
                                                     true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(PromoPopup, APictureReleasedFromTheStoreIsNotShown) {
  PopupRig r;
  // The id in GameManager stays non-zero after the release, so this differs from the NoPicture
  // case: the popup has to notice that the id no longer leads to a texture.
  r.rig.engine.textures().release(r.picture);
  r.popup().showimage();
  r.seconds(1);
  EXPECT_FALSE(r.popup().shown());
}

TEST(PromoPopup, SceneDataCanOfferItAfterADelay) {
  PopupRig r;
  ShowImage* later = r.rig.engine.create("promo2").add<ShowImage>();
  // The second popup borrows the fixture's panel. Both fields are set before the next frame runs,
  // so the delay is in place from the component's first frame: 27 frames (0.45 s) are too few for
  // 0.5 s, 33 (0.55 s) are enough.
  later->imageToDisplay = eng::ObjectRef{&r.rig.engine.world(), r.panel().id()};
  later->offerDelay = 0.5f;
  r.seconds(0.45);
  EXPECT_FALSE(r.rig.logged("inside the function"));
  r.seconds(0.1);
  EXPECT_TRUE(r.rig.logged("inside the function"));
  EXPECT_TRUE(later->shown());
}

}  // namespace
