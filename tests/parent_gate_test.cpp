// The parental gate: what it asks (from the seed, always answerable by a grown-up, never the
// same digits twice on a card), and what each answer does on the rate-us panel.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "monetisation/ParentGate.h"
#include "test_support.h"

namespace {

// Tests the gate in two layers: first words_for and question_for, which need no engine, then the
// gate in a loaded scene. The scene tests each start from a new GateRig and bring the gate up by
// tapping rate_yes, which must come before any tap on a gate object. They then answer by tapping
// objects by name and judge the result from which objects remain, the log, the preferences and the
// addresses opened.
TEST(ParentGate, NumbersInWords) {
  const std::pair<int, const char*> cases[] = {{23, "twenty-three"}, {47, "forty-seven"}, {86, "eighty-six"},
                                               {40, "forty"},        {13, "thirteen"},    {7, "seven"}};
  for (const auto& [n, w] : cases) EXPECT_EQ(ParentGate::words_for(n), w) << n;
}

TEST(ParentGate, EveryQuestionHasItsVoiceOneRightCardAndLookAlikes) {
  std::set<int> asked;
  for (uint64_t seed = 0; seed < 400; ++seed) {
    const ParentGate::Question q = ParentGate::question_for(seed);
    asked.insert(q.answer);
    // A set drops repeats, so a size of 4 means that no number is on two cards.
    std::set<int> cards(std::begin(q.cards), std::end(q.cards));
    EXPECT_EQ(cards.size(), 4u) << seed;
    EXPECT_EQ(cards.count(q.answer), 1u) << seed;
    // Swaps tens and units: for 47, 7 * 10 + 4 = 74. The check below that no card ends in 0 keeps
    // the swapped number two digits long.
    EXPECT_EQ(cards.count(q.answer % 10 * 10 + q.answer / 10), 1u) << "the swapped digits, seed " << seed;
    for (int c : q.cards) EXPECT_TRUE(c >= 11 && c <= 99 && c % 10 != 0) << c;
  }
  // Ties the number of different answers to the voice files checked next: a new answer needs both
  // this count and its own sound file.
  EXPECT_EQ(asked.size(), 12u);
  for (int n : asked)
    EXPECT_TRUE(std::filesystem::exists(TIDY_SOURCE_DIR "/assets/sounds/gate_" + std::to_string(n) + ".ogg")) << n;
  // Packs the answer and the first card into one number, as 47 and 74 into 4774. Cards stay below
  // 100, so two seeds compare equal only if both parts match.
  EXPECT_NE(ParentGate::question_for(1).answer * 100 + ParentGate::question_for(1).cards[0],
            ParentGate::question_for(2).answer * 100 + ParentGate::question_for(2).cards[0]);
}

struct GateRig {
  testing_support::Rig rig;
  GateRig() {
    std::string error;
    // gtest's fatal assertions cannot be used in a constructor, so a failed load is recorded here
    // and the test runs on.
    EXPECT_TRUE(rig.engine.load_scene_now("rateus_fixture", error)) << error;
    rig.frames(1);
  }
  bool panel_up() { return rig.engine.find("rateus") != nullptr; }
};

// Each way of leaving the gate unanswered: the rate-us panel stays, nothing is written or opened.
TEST(ParentGate, AWrongCardTheCloseButtonAndTheBackKeyLeaveTheGameWhereItWas) {
  const char* const ways[] = {"gatewrong", "gatewrong2", "gatewrong3", "gateclose", "back"};
  for (const char* way : ways) {
    SCOPED_TRACE(way);
    // A new rig for each way, so that no preference, log line or opened address from the last one
    // can decide this one.
    GateRig r;
    r.rig.tap_on("rate_yes");
    ASSERT_NE(r.rig.engine.find("parentgate"), nullptr);
    EXPECT_TRUE(r.rig.logged("parental gate shown"));
    if (std::string(way) == "back") {
      r.rig.engine.input().push_back_key(true);
      r.rig.frames(1);
      EXPECT_FALSE(r.rig.engine.input().back_down());
      r.rig.frames(1);
    } else {
      r.rig.tap_on(way);
    }
    EXPECT_EQ(r.rig.engine.find("parentgate"), nullptr);
    EXPECT_TRUE(r.rig.logged("parental gate closed"));
    EXPECT_TRUE(r.panel_up());
    EXPECT_FALSE(r.rig.engine.prefs().has("rated"));
    EXPECT_TRUE(r.rig.engine.app().opened().empty());
  }
}

TEST(ParentGate, OneGateAtATimeAndItTakesEveryTapUnderIt) {
  GateRig r;
  eng::Object& game = r.rig.engine.create("gamebutton");  // beside the gate's card, under its veil
  game.set_position({4.3f, -2.8f, 0});
  game.sprite = eng::Sprite{};
  game.sprite->order = 100;
  game.add_box();
  // No object is called "nobody", so each tap that gets through to the button logs one line, and
  // counting that line counts the taps.
  game.button = eng::SpriteButton{true, "GameTapped", "nobody", {}};
  const std::string heard = "no receiver for message \"GameTapped\": no object \"nobody\"";
  r.rig.tap_on("gamebutton");
  // Shows that the button can be reached without the gate; otherwise the unchanged count after the
  // second tap would prove nothing.
  ASSERT_EQ(r.rig.count(heard), 1);
  r.rig.tap_on("rate_yes");
  r.rig.tap_on("gamebutton");
  EXPECT_EQ(r.rig.count(heard), 1);
  // Sent straight to the panel, since the gate takes the taps meant for what lies under it.
  r.rig.engine.send("rateus", "BtnYes");  // asked again while it is up
  EXPECT_EQ(r.rig.count("parental gate shown"), 1);
  EXPECT_EQ(r.rig.engine.world().count_active("parentgate"), 1);
  r.rig.tap_on("gateok");
  EXPECT_TRUE(r.rig.logged("parental gate passed"));
  // Comparing the whole list also shows that the address was opened only once.
  EXPECT_EQ(r.rig.engine.app().opened(), std::vector<std::string>{"market://details?id=com.tidyhome.game"});
  EXPECT_TRUE(r.rig.logged("opened address \"market://details?id=com.tidyhome.game\""));
  EXPECT_FALSE(r.panel_up());
}

TEST(ParentGate, PassedAfterItsAskerWentNothingRuns) {
  GateRig r;
  r.rig.tap_on("rate_yes");
  eng::Object* panel = r.rig.engine.find("rateus");
  ASSERT_NE(panel, nullptr);
  r.rig.engine.destroy(*panel);
  // Runs a frame between the destroy and the answer, so the gate is passed with its asker already
  // gone.
  r.rig.frames(1);
  r.rig.tap_on("gateok");
  EXPECT_TRUE(r.rig.engine.app().opened().empty());
  EXPECT_FALSE(r.rig.engine.prefs().has("rated"));
}

}  // namespace
