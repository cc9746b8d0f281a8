// Helpers for level tests: a level's scene loaded into a test Rig, its objects by name, and the
// level's drag tool run at a chosen point. Each level's fixture derives from LevelRig with its
// own tool, sets the game state it needs and calls open().
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "game/GameManager.h"
#include "platform/core/object.h"
#include "test_support.h"

namespace testing_support {

template <class Tool>
struct LevelRig {
  using Prefs = std::initializer_list<std::pair<const char*, int>>;

  Rig r;

  // The game state of this rig's run: a new rig starts from a new run's values.
  GameManager& game() { return GameManager::Instance(r.engine); }

  // Writes the preferences, loads the scene and runs its first frame, then stands each close-up
  // at the origin, as it stands while its tools can be dragged.
  void open(const char* scene, std::initializer_list<const char*> close_ups, Prefs prefs = {}) {
    for (auto& [k, v] : prefs) r.engine.prefs().set_int(k, v);
    std::string err;
    EXPECT_TRUE(r.engine.load_scene_now(scene, err)) << err;
    r.frames(1);
    for (const char* c : close_ups) at(c).set_position({0, 0, 0});
  }
  // The active object of that name; a missing one fails the test.
  eng::Object& at(const char* name) {
    eng::Object* o = r.engine.find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  // Puts the object at (x, y) with a drag tool (a fresh one if it has none) and runs one drag
  // frame's region tests there.
  Tool& tool_at(const char* name, float x, float y) {
    eng::Object& o = at(name);
    Tool* d = o.get<Tool>();
    if (!d) d = o.add<Tool>();
    o.set_position({x, y, 0});
    d->reach_targets();
    return *d;
  }
};

}  // namespace testing_support
