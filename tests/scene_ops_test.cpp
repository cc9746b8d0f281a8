// The one lookup every script uses: what it asks for and cannot find, or finds without the part
// the step needs, is one error line naming the script that asked, its object and the scene; the
// step goes on without it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "components/feedback.h"
#include "components/scene_ops.h"
#include "platform/core/registry.h"
#include "test_support.h"

namespace {

// A script of no consequence, standing for whichever asks.
class Asker : public eng::Behaviour {
 public:
  // This name opens each expected error line, as in: Asker on "Store".
  static constexpr const char* kClassName = "Asker";
  static void reflect(eng::Reflect<Asker>&) {}
};
TIDY_REGISTER(Asker);

// The ask function gets the Asker placed on "Store" and makes one faulty request; line is the
// error expected from it.
struct LookupCase {
  const char* what;
  std::function<void(const eng::Behaviour&)> ask;
  const char* line;
};

class SceneLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(SceneLookup, AFaultOfTheSceneIsLoggedNamingTheScriptThatAsked) {
  testing_support::Rig r;
  std::string err;
  // The scene is loaded first because the "no object" lines quote its name.
  ASSERT_TRUE(r.engine.load_scene_now("fixture_other", err)) << err;
  eng::Object& bare = r.engine.create("bare");  // no parts at all
  const eng::Behaviour& by = *r.engine.create("Store").add<Asker>();
  GetParam().ask(by);
  // Exactly one: a fault reported twice fails just as a silent one does. On failure the last
  // logged line is shown, if there is one.
  EXPECT_EQ(r.count(GetParam().line), 1) << GetParam().what << (r.lines.empty() ? "" : ": " + r.lines.back());
  EXPECT_FALSE(bare.sprite || bare.button || bare.audio || bare.emitter);  // nothing was made up
}

// Rows come in two kinds: a name that is not found, whose line gives the scene, and "bare", which
// is found but lacks the part, whose line names that part. The lambdas that expect nullptr or
// false also check what the caller gets back.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneLookup,
    ::testing::Values(LookupCase{"need", [](const eng::Behaviour& by) { EXPECT_EQ(mech::need(by, "bulb9"), nullptr); },
                                 "error: Asker on \"Store\": no object \"bulb9\" in scene \"fixture_other\""},
                      LookupCase{"an inactive object is not found",
                                 [](const eng::Behaviour& by) {
                                   by.engine().create("sleeping").set_active(false);
                                   // The object exists but is inactive, so the lookup stops at "no
                                   // object" and never gets as far as its missing audio source.
                                   mech::play_sound(by, "sleeping");
                                 },
                                 "error: Asker on \"Store\": no object \"sleeping\" in scene \"fixture_other\""},
                      LookupCase{"place", [](const eng::Behaviour& by) { EXPECT_FALSE(mech::place_of(by, "bare")); },
                                 "error: Asker on \"Store\": \"bare\" has no place"},
                      LookupCase{"button", [](const eng::Behaviour& by) { mech::set_button(by, "bare", true); },
                                 "error: Asker on \"Store\": \"bare\" has no sprite button"},
                      LookupCase{"arrow", [](const eng::Behaviour& by) { mech::show_arrow(by); },
                                 "error: Asker on \"Store\": no object \"arrow\" in scene \"fixture_other\""},
                      LookupCase{"sprite", [](const eng::Behaviour& by) { mech::set_white(by, "bare", 0.5f); },
                                 "error: Asker on \"Store\": \"bare\" has no sprite"},
                      LookupCase{"sound", [](const eng::Behaviour& by) { mech::keep_playing(by, "bare"); },
                                 "error: Asker on \"Store\": \"bare\" has no audio source"},
                      LookupCase{"particles", [](const eng::Behaviour& by) { mech::celebrate(by, "other", "bare"); },
                                 "error: Asker on \"Store\": \"bare\" has no particle emitter"}));

// The hint arrow is shown and hidden by its sprite's alpha, white either way.
TEST(HintArrow, ShownAndHiddenByTheAlphaOfWhite) {
  // No scene is loaded; the arrow and the asker made here are all the calls need.
  testing_support::Rig r;
  eng::Object& arrow = r.engine.create("arrow");
  arrow.sprite = eng::Sprite{};
  // Four different values, none of them 0 or 1, so the checks below fail if any channel is left as
  // it was.
  arrow.sprite->color = {0.2f, 0.3f, 0.4f, 0.5f};
  const eng::Behaviour& by = *r.engine.create("Store").add<Asker>();
  // Without a second argument the arrow is shown; passing false, as further down, gives the same
  // colour as hide_arrow.
  mech::show_arrow(by);
  EXPECT_EQ(arrow.sprite->color, (eng::Color{1, 1, 1, 1}));
  mech::hide_arrow(by);
  EXPECT_EQ(arrow.sprite->color, (eng::Color{1, 1, 1, 0}));
  mech::show_arrow(by, true);
  EXPECT_EQ(arrow.sprite->color, (eng::Color{1, 1, 1, 1}));
  mech::show_arrow(by, false);
  EXPECT_EQ(arrow.sprite->color, (eng::Color{1, 1, 1, 0}));
  // A failed lookup only logs and goes on, so the log is checked too; rfind at position 0 matches
  // just the lines that begin with "error: ".
  for (const std::string& l : r.lines) EXPECT_NE(l.rfind("error: ", 0), 0u) << l;
}

}  // namespace
