// What the autoplay says: a line per action, the steps that counted and the faults it worked
// round, and the verdict as a parent would tell it.
#include "platform/qa/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/core/engine.h"
#include "platform/qa/autoplay_measures.h"
#include "platform/qa/play_runner.h"

namespace eng {

using namespace autoplay_detail;

// Goes down from the last drawn, so when more than six things qualify, the ones named are those on
// top.
std::string Autoplay::what_is_on_screen() const {
  const ScreenView& v = view();
  std::vector<const SeenThing*> shown;
  for (auto it = v.things.rbegin(); it != v.things.rend() && shown.size() < 6; ++it)
    if (it->seen() && !it->backdrop && !(v.arrow && it->id == v.arrow->id)) shown.push_back(&*it);
  if (shown.empty()) return "nothing but the background";
  std::string s;
  for (const SeenThing* t : shown) s += (s.empty() ? "" : ", ") + describe(*t, v.view);
  return s;
}

void Autoplay::say(const std::string& what) {
  // With no listener set, nothing is formatted at all.
  if (!on_step) return;
  char t[32];
  std::snprintf(t, sizeof t, "%.2f s", now());
  on_step(std::string(t) + " " + engine_.scene_name() + ": " + what);
}

// Closes a step and opens the next. The count goes up before any text is built, so every line
// carries the new number. What was tried and failed belongs to the old step and is forgotten.
void Autoplay::note_step(const std::string& change, const std::set<uint32_t>& which) {
  dump_screen();
  fresh_ = which;
  ++result_.steps;
  last_step_ = now();
  last_done_ = change;
  tried_.clear();
  tried_what_.clear();
  failed_.clear();
  // With the counts gone, use() starts again at the tip itself: try 0 presses there, try 1 a
  // finger's width on.
  attempts_.clear();
  spent_.clear();
  looked_ = false;
  say("step " + std::to_string(result_.steps) + " done: " + change);
  // carry() sets this for the target it tried last. It is read here and then reset, so the note is
  // made once and doesn't leak into the next step.
  if (past_tip_) {
    const std::string note = "step " + std::to_string(result_.steps) + ": letting go at the arrow's tip did nothing; " +
                             "a little further on, past the tip, it worked";
    result_.notes.push_back(note);
    say("noticed: " + note);
  }
  past_tip_ = false;
  if (!blind_.empty()) {
    const std::string note = "step " + std::to_string(result_.steps) + ": nothing showed where the held thing goes; " +
                             "it was found by trying place after place (" + blind_ + ")";
    result_.notes.push_back(note);
    say("noticed: " + note);
  }
  blind_.clear();
  if (nudged_) {
    const std::string note = "step " + std::to_string(result_.steps) +
                             ": a press right at the arrow's tip did nothing; " +
                             "a finger's width further on it worked";
    result_.notes.push_back(note);
    say("noticed: " + note);
  }
  nudged_ = false;
}

// The variable only has to be set; even an empty value turns the dump on. Things come in draw
// order, lowest first.
void Autoplay::dump_screen() {
  // For whoever mends the autoplay: everything it saw, with what it made of it.
  if (!std::getenv("TIDY_AUTOPLAY_DUMP")) return;
  for (const SeenThing& t : view().things)
    say("dump: " + describe(t, view().view) + " order " + std::to_string(t.order) + " alpha " + str(t.color.a) +
        (t.hidden ? " hidden" : "") + (t.backdrop ? " backdrop" : "") + " size " + str(t.width()) + "x" +
        str(t.height()));
}

// Call it once: it counts leaving the room as a step and puts the place in front of the stuck
// text, and a second call would do both again.
void Autoplay::tell_the_end() {
  if (result_.finished) note_step("the room was left for \"" + result_.left_for + "\"");
  if (!result_.stuck.empty()) {
    const std::string where =
        result_.room.empty() ? "\"" + engine_.scene_name() + "\"" : "the room \"" + result_.room + "\"";
    // The step that stuck is the one after the last done: with 3 done, it says step 4.
    result_.stuck = where + ", step " + std::to_string(result_.steps + 1) +
                    (last_done_.empty() ? " (the first)" : " (after: " + last_done_ + ")") + ": " + result_.stuck;
  } else if (!result_.finished && !result_.quit) {
    char s[32];
    // %g writes 90 as "90", where std::to_string would give "90.000000".
    std::snprintf(s, sizeof s, "%g", settings_.seconds);
    result_.stuck = "the room was not finished in " + std::string(s) +
                    " s; the last step done: " + (last_done_.empty() ? "none" : last_done_);
  }
}

}  // namespace eng
