// The session recorder: recorded frames become the play-script lines that replay them on the
// same frames, and points come back to the same screen pixel.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/core/camera.h"
#include "platform/qa/play_script.h"
#include "platform/qa/recorder.h"

namespace {

using eng::PlayScriptWriter;
using eng::PointerEvent;
using eng::RecordedFrame;

// Builds recorded frames by hand, feeds them to PlayScriptWriter and compares the script it writes
// with the expected commands. The small helpers make the frames, write() runs them through the
// writer and splits off the command lines, and the table test checks timing, idling and ignored
// input. The remaining tests cover the closing notes, the quoting of names and the conversion of
// screen points to world points. Generated scripts are also read back with parse_play_script, so
// writer and parser have to agree.
RecordedFrame::Pointer down(float x, float y, int finger = 0) { return {PointerEvent::Down, finger, {x, y}}; }
RecordedFrame::Pointer move(float x, float y, int finger = 0) { return {PointerEvent::Move, finger, {x, y}}; }
RecordedFrame::Pointer up(float x, float y, int finger = 0) { return {PointerEvent::Up, finger, {x, y}}; }

// The order of the events is kept, and it matters: of several moves in one frame the last one
// counts.
RecordedFrame pointers(std::vector<RecordedFrame::Pointer> p) {
  RecordedFrame f;
  f.pointers = std::move(p);
  return f;
}
RecordedFrame back() {
  RecordedFrame f;
  f.back = true;
  return f;
}

struct Written {
  std::vector<std::string> lines;  // the command lines, comments left out
  std::string text;
  PlayScriptWriter::Counts counts;
};

// Follows the order the writer needs: add() and then ran() for each frame, with rising numbers,
// and finish() once at the end. text keeps everything written, notes included; lines holds only
// the commands, without blank lines and those starting with #.
Written write(const std::vector<std::pair<uint64_t, RecordedFrame>>& frames, uint64_t total) {
  Written w;
  PlayScriptWriter writer([&](const std::string& t) { w.text += t; });
  for (const auto& [n, f] : frames) {
    writer.add(n, f);
    writer.ran(n);
  }
  // The last stretch of idling and the closing notes are written here, so the text and the counts
  // are complete only after this call.
  writer.finish(total);
  w.counts = writer.counts();
  std::istringstream in(w.text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') w.lines.push_back(line);
  return w;
}

using Lines = std::vector<std::string>;

TEST(RecordWriter, FramesBecomeTheCommandsThatReplayThem) {
  RecordedFrame between;
  between.online = false;
  between.prefs = {{"level2_saves", 1}};
  between.scene = "main menu";
  struct Case {
    const char* what;
    std::vector<std::pair<uint64_t, RecordedFrame>> frames;
    // Frames are numbered from 0, so the last one is total - 1.
    uint64_t total;
    Lines want;
    // Input frames that replay later than they were recorded. A release put off because its press
    // was in the same frame is not counted by itself, but the input it pushes back is.
    uint64_t late;
  };
  // Frame 0 has passed before the first command acts, so input in frame n follows n - 1 idle
  // frames. In the first case the press in frame 5 gives "frames 4", the release takes frame 6,
  // and 7 and 8 remain as "frames 2". In the key back case the key holds frames 2 and 3, so the
  // press moves from 3 to 4 and the release from 4 to 5: two late. In the last case frames 3 to
  // 699 are idle, 697 in all, written as 300, 300 and 97.
  const Case cases[] = {
      {"a tap after idling: the frames before it, then one frame each",
       {{5, pointers({down(1, 2)})}, {6, pointers({up(1, 2)})}},
       9,
       {"frames 4", "press-at 1 2", "release", "frames 2"},
       0},
      {"moves in a frame: only the last is written, as a one-frame move",
       {{1, pointers({down(0, 0)})},
        {2, pointers({move(0.5f, 0), move(1, 0.25f), move(-1.5f, 0.125f)})},
        {3, pointers({up(-1.5f, 0.125f)})}},
       4,
       {"press-at 0 0", "move -1.5 0.125 0", "release"},
       0},
      {"a move in the frame of the release: the release where the game saw the pointer last",
       {{1, pointers({down(0, 0)})}, {2, pointers({move(2, 2), up(2, 2)})}},
       3,
       {"press-at 0 0", "release"},
       0},
      {"press and release in one frame: the release comes a frame late, the idle after absorbs it",
       {{1, pointers({down(3, 1), up(3, 1)})}},
       10,
       {"press-at 3 1", "release", "frames 7"},
       0},
      {"a key back takes two frames: an event in its second frame comes one late",
       {{2, back()}, {3, pointers({down(1, 1)})}, {4, pointers({up(1, 1)})}},
       8,
       {"frames 1", "key back", "press-at 1 1", "release", "frames 2"},
       2},
      {"a second finger is counted, not written",
       {{1, pointers({down(0, 0), down(1, 1, 1)})},
        {2, pointers({move(2, 2, 1), up(0, 0)})},
        {3, pointers({up(2, 2, 1)})}},
       4,
       {"press-at 0 0", "release", "frames 1"},
       0},
      {"a press while held and a release while free are what the game ignores too",
       {{1, pointers({up(0, 0)})}, {2, pointers({down(1, 0)})}, {3, pointers({down(2, 0)})}, {4, pointers({up(1, 0)})}},
       5,
       {"frames 1", "press-at 1 0", "frames 1", "release"},
       0},
      {"input the game ignores is not late: a hover in the first frame, a hover while a key back runs",
       {{0, pointers({move(5, 5)})}, {1, back()}, {2, pointers({move(1, 1)})}},
       5,
       {"key back", "frames 2"},
       0},
      {"between frames: the network and saved progress before the load, which takes two frames",
       {{3, between}},
       6,
       {"frames 2", "online off", "set-pref \"level2_saves\" 1", "scene \"main menu\"", "frames 1"},
       0},
      {"long idling is written in chunks as it goes, the rest at the end",
       {{1, pointers({down(0, 0)})}, {2, pointers({up(0, 0)})}, {700, back()}},
       1000,
       {"press-at 0 0", "release", "frames 300", "frames 300", "frames 97", "key back", "frames 298"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<uint64_t, RecordedFrame>> frames = c.frames;
    // Feed every frame, idle ones too, as the recording back end does (chunks come from ran()).
    std::vector<std::pair<uint64_t, RecordedFrame>> all;
    size_t next = 0;
    // Fills the gaps with empty frames. The case's frames must be in rising order and below total:
    // next moves on only at an exact match, so one out of place would hold back all that follow
    // it.
    for (uint64_t n = 0; n < c.total; ++n) {
      if (next < frames.size() && frames[next].first == n) all.push_back(frames[next++]);
      else all.push_back({n, RecordedFrame{}});
    }
    const Written w = write(all, c.total);
    EXPECT_EQ(w.lines, c.want) << w.text;
    EXPECT_EQ(w.counts.late, c.late);
    // The whole text is parsed, not just the commands, so the notes must be valid in a script too.
    const auto parsed = eng::parse_play_script(w.text, "recorded.play");
    EXPECT_TRUE(parsed.ok()) << parsed.error;
  }
}

TEST(RecordWriter, ClosingNoteSaysWhatCouldNotBeWritten) {
  // The press is in frame 1 and its release, from the same frame, goes to frame 2. That pushes the
  // key back from 2 to 3, which is the one late input. The notes are looked for in text, as lines
  // leaves them out.
  const Written w = write({{1, pointers({down(0, 0), down(1, 1, 1), up(0, 0)})}, {2, back()}}, 5);
  EXPECT_EQ(w.counts.other_fingers, 1u);
  EXPECT_NE(w.text.find("# end of the session: 5 frames"), std::string::npos) << w.text;
  EXPECT_NE(w.text.find("# not written: 1 event of a second finger"), std::string::npos) << w.text;
  EXPECT_NE(w.text.find("# 1 input frame replays late, by 1 frame at most"), std::string::npos) << w.text;
}

TEST(RecordWriter, NamesAreQuotedAsScriptsReadThem) {
  // Each name could break a plain word in a script: a space ends it, a quote or backslash needs
  // escaping, # starts a comment, and an empty name would vanish without quotes.
  const std::string names[] = {"bedroom", "main menu", "a \"b\"", "back\\slash", "#hash", ""};
  for (const std::string& name : names) {
    const std::string line = "scene " + PlayScriptWriter::quote(name);
    const auto parsed = eng::parse_play_script(line, "q.play");
    ASSERT_TRUE(parsed.ok()) << line << ": " << parsed.error;
    ASSERT_EQ(parsed.script->commands.size(), 1u);
    EXPECT_EQ(parsed.script->commands[0].text, name);
  }
}

TEST(RecordWriter, PointsComeBackToTheSamePixel) {
  // Screens of odd sizes letterbox the view with fractional bars. A point that came from a world
  // point (a play script's, the monkey's) comes back exactly; any other one (a mouse, a touch)
  // within a thousandth of a pixel.
  struct Screen {
    int w, h;
    float half_height, aspect;
  };
  // In the last one the view is 333 wide at an aspect of 1.5, so 222 high, which leaves bars of
  // 277.5 pixels above and below.
  const Screen screens[] = {{1280, 720, 3.2f, 1.5f}, {1917, 1031, 5.0f, 1.7777f}, {333, 777, 3.2f, 1.5f}};
  for (const Screen& s : screens) {
    eng::Camera cam;
    cam.half_height = s.half_height;
    cam.aspect = s.aspect;
    cam.center = {0.37f, -0.21f};
    cam.set_screen(s.w, s.h);
    for (int i = 0; i < 400; ++i) {
      const eng::Vec3 from_world = cam.world_to_screen({-6.1f + i * 0.0311f, 3.3f - i * 0.0173f, 0});
      // The multipliers scatter the points over the screen instead of along a line, and the added
      // fractions put many of them between whole pixels.
      const eng::Vec2 pixel{static_cast<float>((i * 37) % s.w) + (i % 3) * 0.3137f,
                            static_cast<float>((i * 53) % s.h) + (i % 5) * 0.173f};
      for (const eng::Vec2 px : {eng::Vec2{from_world.x, from_world.y}, pixel}) {
        const eng::Vec2 w = eng::exact_world_point(cam, px);
        const eng::Vec3 back_on_screen = cam.world_to_screen({w.x, w.y, 0});
        // Tells the two kinds of point apart by value. Should a scattered pixel equal the one from
        // the world, the strict check is right for it too.
        if (px.x == from_world.x && px.y == from_world.y) {
          EXPECT_EQ(back_on_screen.x, px.x);
          EXPECT_EQ(back_on_screen.y, px.y);
        } else {
          EXPECT_NEAR(back_on_screen.x, px.x, 1e-3);
          EXPECT_NEAR(back_on_screen.y, px.y, 1e-3);
        }
        // Through the script's text form too: the shortest form reads back as the same float.
        const auto parsed = eng::parse_play_script("press-at " + eng::str(w.x) + " " + eng::str(w.y), "p.play");
        ASSERT_TRUE(parsed.ok());
        // Compared without a tolerance: a float changed by its text form would move the replayed
        // press away from the recorded one.
        EXPECT_EQ(parsed.script->commands[0].x, w.x);
        EXPECT_EQ(parsed.script->commands[0].y, w.y);
      }
    }
  }
}

}  // namespace
