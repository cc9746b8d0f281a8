// The table of rooms: a chain from the bedroom to the last room that the selection screen and
// the rooms' unlocks both read, each row with its scene, its card and its lock.
#include "game/rooms.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "game/GameManager.h"
#include "platform/core/object.h"
#include "test_support.h"

using testing_support::Rig;

// Numbered 1, 2, ... without a gap; the first always open, every other opened by the one before
// it, each with a key of its own; the last opens nothing.
TEST(Rooms, OneChainFromTheFirstRoomToTheLast) {
  const auto rooms = game::rooms();
  ASSERT_FALSE(rooms.empty());
  std::set<std::string> keys, scenes;
  for (size_t i = 0; i < rooms.size(); ++i) {
    const game::Room& r = rooms[i];
    EXPECT_EQ(r.number, static_cast<int>(i) + 1) << r.scene;
    EXPECT_EQ(game::room(r.number), &r) << r.scene;
    EXPECT_EQ(game::room_in(r.scene), &r) << r.scene;
    EXPECT_TRUE(scenes.insert(r.scene).second) << "two rooms in " << r.scene;
    if (i == 0) {
      EXPECT_EQ(r.key, nullptr) << "the first room is always open";
    } else {
      ASSERT_NE(r.key, nullptr) << r.scene;
      EXPECT_TRUE(keys.insert(r.key).second) << "two rooms opened by " << r.key;
    }
    EXPECT_EQ(r.next, i + 1 < rooms.size() ? r.number + 1 : 0) << r.scene;
  }
  EXPECT_EQ(game::room(0), nullptr);
  EXPECT_EQ(game::room(static_cast<int>(rooms.size()) + 1), nullptr);
  EXPECT_EQ(game::room_in("selection"), nullptr);
}

// The rows the game has: what the selection screen loads, and the keys saved progress holds.
TEST(Rooms, TheFourRoomsOfTheHouse) {
  ASSERT_EQ(game::rooms().size(), 4u);
  EXPECT_STREQ(game::room(1)->scene, "bedroom");
  EXPECT_STREQ(game::room(2)->scene, "kitchen");
  EXPECT_STREQ(game::room(3)->scene, "scene1");
  EXPECT_STREQ(game::room(4)->scene, "store");
  EXPECT_STREQ(game::room(2)->key, PrefKeys::level2_saves);
  EXPECT_STREQ(game::room(3)->key, PrefKeys::level3_saves);
  EXPECT_STREQ(game::room(4)->key, PrefKeys::level4_saves);
}

// Each room's scene loads, and the selection screen has its card (sending step1 with its
// number) and, for a room that opens later, its lock: a new row without them fails here.
TEST(Rooms, EveryRoomHasItsSceneItsCardAndItsLock) {
  for (const game::Room& r : game::rooms()) {
    Rig room;
    std::string error;
    EXPECT_TRUE(room.engine.load_scene_now(r.scene, error)) << r.scene << ": " << error;
  }
  Rig sel;
  std::string error;
  ASSERT_TRUE(sel.engine.load_scene_now("selection", error)) << error;
  for (const game::Room& r : game::rooms()) {
    const std::string n = std::to_string(r.number);
    const eng::Object* card = sel.engine.find("h" + n);
    ASSERT_NE(card, nullptr) << "no card h" << n << " for " << r.scene;
    ASSERT_TRUE(card->button.has_value()) << "h" << n;
    EXPECT_EQ(card->button->message, "step1") << "h" << n;
    EXPECT_EQ(card->button->arg, std::optional<int>(r.number)) << "h" << n;
    EXPECT_EQ(sel.engine.find("l" + n) != nullptr, r.key != nullptr) << "lock l" << n << " for " << r.scene;
  }
}

namespace {

struct NextRoomCase {
  const char* scene;
  int before;  // what the next room's key reads before
  int after;
};

void PrintTo(const NextRoomCase& c, std::ostream* os) { *os << c.scene << " with " << c.before; }

class RoomUnlock : public testing::TestWithParam<NextRoomCase> {};

}  // namespace

// Finishing a room opens the next one: a 0 becomes 1, and a value already written (1, or one
// edited by hand) stays as it is. The last room writes nothing.
TEST_P(RoomUnlock, FinishingARoomOpensTheNext) {
  const NextRoomCase c = GetParam();
  Rig r;
  const game::Room* next = game::room(game::room_in(c.scene)->next);
  if (next && c.before != 0) r.engine.prefs().set_int(next->key, c.before);
  game::unlock_next_room(r.engine, c.scene);
  if (next) EXPECT_EQ(r.engine.prefs().get_int(next->key), c.after) << c.scene;
  else EXPECT_TRUE(r.engine.prefs().values().empty()) << c.scene;
  EXPECT_EQ(game::scene_after(c.scene), std::string(next ? "selection" : "finalscene")) << c.scene;
  for (const std::string& l : r.lines) EXPECT_EQ(l.rfind("error:", 0), std::string::npos) << l;
}

INSTANTIATE_TEST_SUITE_P(Table, RoomUnlock,
                         testing::Values(NextRoomCase{"bedroom", 0, 1}, NextRoomCase{"bedroom", 1, 1},
                                         NextRoomCase{"kitchen", 0, 1}, NextRoomCase{"kitchen", 2, 2},
                                         NextRoomCase{"scene1", 0, 1}, NextRoomCase{"scene1", -1, -1},
                                         NextRoomCase{"store", 0, 0}));

// A scene that is no room (a typo in a room's script) is named in an error line, no saved
// progress changes, and its way out is the selection screen, where the child can go on.
TEST(Rooms, ASceneThatIsNoRoomIsNamedAndNothingIsSaved) {
  Rig r;
  game::unlock_next_room(r.engine, "atticc");
  EXPECT_TRUE(r.engine.prefs().values().empty());
  EXPECT_TRUE(r.logged("error: unlock_next_room: \"atticc\" is no room of the house (game/rooms.cpp)"));
  EXPECT_STREQ(game::scene_after("atticc"), "selection");
}
