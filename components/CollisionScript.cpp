#include "components/CollisionScript.h"

#include <string>
#include <string_view>

#include "components/feedback.h"
#include "platform/core/engine.h"

TIDY_REGISTER(CollisionScript);

namespace {

// What each crack sets off, in order: a log line or the burst of an emitter.
struct CrackStep {
  bool log;  // true: write `what` to the log; false: play the emitter named `what`
  const char* what;
};
struct CrackEffect {
  std::string_view crack;
  CrackStep steps[4];
  int count;
};

constexpr CrackEffect kCracks[] = {
    {"crack1", {{true, "crack1*******"}, {false, "crackParticle1"}, {false, "crackParticle2"}}, 3},
    {"crack2", {{false, "crackParticle3"}, {true, "crack2"}, {false, "crackParticle4"}, {false, "crackParticle5"}}, 4},
    {"crack3", {{false, "crackParticle6"}}, 1},
    {"crack4", {{false, "crackParticle7"}, {false, "crackParticle8"}}, 2},
    {"crack5", {{false, "crackParticle9"}}, 1},
    {"crack6", {{false, "crackParticle10"}, {false, "crackParticle11"}, {false, "crackParticle12"}}, 3},
    {"crack7", {{false, "crackParticle13"}, {false, "crackParticle14"}}, 2},
    {"crack8", {{false, "crackParticle15"}}, 1},
    {"crack9", {{false, "crackParticle16"}}, 1},
    {"crack10", {{false, "crackParticle17"}, {false, "crackParticle18"}}, 2},
    {"crack11", {{false, "crackParticle19"}, {false, "crackParticle20"}}, 2},
};

}  // namespace

void CollisionScript::trigger_enter_2d(const eng::Contact& c) {
  engine().log().info("Trigger " + object().name());
  engine().log().info("Trigger " + c.other.name());
  // Gone at the end of the frame; its name is still read below.
  engine().destroy(c.other);
  const std::string& name = c.other.name();
  for (const CrackEffect& fx : kCracks) {
    if (fx.crack != name) continue;
    for (int i = 0; i < fx.count; ++i) {
      const CrackStep& s = fx.steps[i];
      if (s.log) engine().log().info(s.what);
      else mech::keep_particles(*this, s.what);
    }
    return;
  }
}
