// Play scripts: the parser (every command, every kind of fault) and the runner against the
// engine fixture scene, headless, including a determinism check over a whole script.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/qa/play_runner.h"
#include "platform/qa/play_script.h"

using namespace eng;

namespace {

// --- the parser ---

PlayCommand parse_one(const std::string& line) {
  PlayParseResult r = parse_play_script(line, "t.play");
  EXPECT_TRUE(r.ok()) << r.error;
  // The count is read only after a good parse, since a failed one may hold no script. The function
  // returns a value, so it cannot use ASSERT; it records the failure and hands back a default
  // command, and the caller's loop goes on to the next row.
  if (!r.ok() || r.script->commands.size() != 1) {
    ADD_FAILURE() << "expected one command from: " << line;
    return {};
  }
  return r.script->commands[0];
}

// One row: a script line and the value every compared field must have after parsing, including
// fields the command does not use. "tap exit_yes" must still come back with seconds 0.5 and
// tolerance 0.01, so a command that writes into a foreign field fails its row.
struct CommandCase {
  const char* line;
  PlayOp op;
  std::string text;
  float x, y, seconds, tolerance;
  int number;
  bool on;
};

TEST(PlayScriptParse, EveryCommandFillsItsFields) {
  const float S = 0.5f, T = 0.01f;  // the defaults of move/drag S and expect at TOL
  // Two layers of escapes meet here. The C++ text \"level \\\"1\\\" done\" is "level \"1\" done"
  // in the script, and the parser turns that into level "1" done. Outside quotes a backslash is an
  // ordinary character, so back\slash keeps its one backslash, while inside quotes two are needed
  // to get one.
  const CommandCase cases[] = {
      {"scene \"main menu\"", PlayOp::Scene, "main menu", 0, 0, S, T, 0, false},
      {"wait 1.25", PlayOp::Wait, "", 0, 0, 1.25f, T, 0, false},
      {"wait 0", PlayOp::Wait, "", 0, 0, 0, T, 0, false},
      {"frames 12", PlayOp::Frames, "", 0, 0, S, T, 12, false},
      {"tap exit_yes", PlayOp::Tap, "exit_yes", 0, 0, S, T, 0, false},
      {"press spray", PlayOp::Press, "spray", 0, 0, S, T, 0, false},
      {"press-at -1.5 2e-1", PlayOp::PressAt, "", -1.5f, 0.2f, S, T, 0, false},
      {"move 3 -4", PlayOp::Move, "", 3, -4, S, T, 0, false},
      {"move 3 -4 2", PlayOp::Move, "", 3, -4, 2, T, 0, false},
      {"release", PlayOp::Release, "", 0, 0, S, T, 0, false},
      {"drag \"wet towel\" 1 2", PlayOp::Drag, "wet towel", 1, 2, S, T, 0, false},
      {"drag towel 1 2 0.75", PlayOp::Drag, "towel", 1, 2, 0.75f, T, 0, false},
      {"key back", PlayOp::KeyBack, "", 0, 0, S, T, 0, false},
      {"online on", PlayOp::Online, "", 0, 0, S, T, 0, true},
      {"online off", PlayOp::Online, "", 0, 0, S, T, 0, false},
      {"focus off", PlayOp::Focus, "", 0, 0, S, T, 0, false},
      {"focus on", PlayOp::Focus, "", 0, 0, S, T, 0, true},
      {"ad close", PlayOp::AdClose, "", 0, 0, S, T, 0, false},
      {"expect log \"level \\\"1\\\" done\"", PlayOp::ExpectLog, "level \"1\" done", 0, 0, S, T, 0, false},
      {"expect log back\\slash", PlayOp::ExpectLog, "back\\slash", 0, 0, S, T, 0, false},
      {"expect log \"a \\\\ b\"", PlayOp::ExpectLog, "a \\ b", 0, 0, S, T, 0, false},
      {"expect no-log \"\"", PlayOp::ExpectNoLog, "", 0, 0, S, T, 0, false},
      {"expect pref level1 -2", PlayOp::ExpectPref, "level1", 0, 0, S, T, -2, false},
      {"expect scene bedroom", PlayOp::ExpectScene, "bedroom", 0, 0, S, T, 0, false},
      {"expect ad banner shown", PlayOp::ExpectBanner, "", 0, 0, S, T, 0, true},
      {"expect ad banner hidden", PlayOp::ExpectBanner, "", 0, 0, S, T, 0, false},
      {"expect at fill 0.5 -1", PlayOp::ExpectAt, "fill", 0.5f, -1, S, T, 0, false},
      {"expect at fill 0.5 -1 0.2", PlayOp::ExpectAt, "fill", 0.5f, -1, S, 0.2f, 0, false},
      {"expect active loading", PlayOp::ExpectActive, "loading", 0, 0, S, T, 0, false},
      {"expect inactive rateus", PlayOp::ExpectInactive, "rateus", 0, 0, S, T, 0, false},
      {"expect count mirror1 0", PlayOp::ExpectCount, "mirror1", 0, 0, S, T, 0, false},
      {"print \"shower head\"", PlayOp::Print, "shower head", 0, 0, S, T, 0, false},
      {"screenshot out/bedroom.png", PlayOp::Screenshot, "out/bedroom.png", 0, 0, S, T, 0, false},
      {"set-pref level3 1", PlayOp::SetPref, "level3", 0, 0, S, T, 1, false},
  };
  for (const CommandCase& c : cases) {
    // All rows share the same checks, so the trace is what tells which script line a failure
    // belongs to.
    SCOPED_TRACE(c.line);
    const PlayCommand cmd = parse_one(c.line);
    EXPECT_EQ(cmd.op, c.op);
    EXPECT_EQ(cmd.text, c.text);
    // Floats are compared exactly, with no tolerance: 2e-1 in the script has to become the very
    // float that the literal 0.2f is.
    EXPECT_EQ(cmd.x, c.x);
    EXPECT_EQ(cmd.y, c.y);
    EXPECT_EQ(cmd.seconds, c.seconds);
    EXPECT_EQ(cmd.tolerance, c.tolerance);
    EXPECT_EQ(cmd.number, c.number);
    EXPECT_EQ(cmd.on, c.on);
    EXPECT_EQ(cmd.line, 1);
  }
}

TEST(PlayScriptParse, CommentsBlankLinesAndLineNumbers) {
  // Six lines give three commands, numbered 3, 5 and 6: blank and comment lines yield no command
  // but still count. The # inside quotes is text, while the one right after the closing quote
  // starts a comment and is not taken for text stuck to the quote. The last line needs no newline.
  const PlayParseResult r = parse_play_script(
      "# a title line\n"
      "\n"
      "   tap button   # the first tap\r\n"
      "\t\n"
      "expect log \"a # is text in quotes\"#comment\n"
      "wait 1",
      "t.play");
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.script->commands.size(), 3u);
  EXPECT_EQ(r.script->file, "t.play");
  EXPECT_EQ(r.script->commands[0].line, 3);
  EXPECT_EQ(r.script->commands[0].text, "button");
  EXPECT_EQ(r.script->commands[1].line, 5);
  EXPECT_EQ(r.script->commands[1].text, "a # is text in quotes");
  EXPECT_EQ(r.script->commands[2].line, 6);
  // A script without any command is valid, not a fault.
  EXPECT_TRUE(parse_play_script("", "empty.play").ok());
}

TEST(PlayScriptParse, FaultsNameFileLineAndWhatIsWrong) {
  // The text is a whole script, which may have several lines, and the error is the complete
  // message expected for it.
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      // unknown commands
      {"jump 1",
       "s.play:1: unknown command \"jump\" (commands: scene, wait, frames, tap, press, press-at, move, "
       "release, drag, key, online, focus, ad, expect, print, screenshot, set-pref)"},
      {"tap a\nexpect colour a 1",
       "s.play:2: unknown command \"expect colour\" (known: expect log TEXT, expect "
       "no-log TEXT, expect pref KEY N, expect scene NAME, expect ad banner shown|hidden, "
       "expect at NAME X Y [TOL], expect active NAME, expect inactive NAME, expect count "
       "NAME N)"},
      {"key home", "s.play:1: unknown command \"key home\" (known: key back)"},
      {"key", "s.play:1: unknown command \"key\" (known: key back)"},
      // missing arguments
      {"tap", "s.play:1: tap: missing NAME (usage: tap NAME)"},
      {"\n\nmove 1", "s.play:3: move: missing Y (usage: move X Y [S])"},
      {"expect at a 1", "s.play:1: expect at: missing Y (usage: expect at NAME X Y [TOL])"},
      {"expect ad banner", "s.play:1: expect ad banner: missing shown|hidden (usage: expect ad banner shown|hidden)"},
      {"set-pref k", "s.play:1: set-pref: missing N (usage: set-pref KEY N)"},
      // extra arguments
      {"release now", "s.play:1: release: unexpected argument \"now\" (usage: release)"},
      {"tap main menu", "s.play:1: tap: unexpected argument \"menu\" (usage: tap NAME)"},
      {"move 1 2 3 4", "s.play:1: move: unexpected argument \"4\" (usage: move X Y [S])"},
      {"key back back", "s.play:1: key back: unexpected argument \"back\" (usage: key back)"},
      // bad numbers
      {"wait 1s", "s.play:1: wait: bad number \"1s\" for S (not a number) (usage: wait S)"},
      {"wait -1", "s.play:1: wait: S must not be negative, got \"-1\" (usage: wait S)"},
      {"wait nan", "s.play:1: wait: bad number \"nan\" for S (out of range) (usage: wait S)"},
      {"wait 1e999", "s.play:1: wait: bad number \"1e999\" for S (out of range) (usage: wait S)"},
      {"frames 2.5", "s.play:1: frames: bad number \"2.5\" for N (not a whole number) (usage: frames N)"},
      {"frames -3", "s.play:1: frames: N must not be negative, got \"-3\" (usage: frames N)"},
      {"frames 99999999999", "s.play:1: frames: bad number \"99999999999\" for N (out of range) (usage: frames N)"},
      {"press-at +1 2", "s.play:1: press-at: bad number \"+1\" for X (not a number) (usage: press-at X Y)"},
      {"press-at 1 \"\"", "s.play:1: press-at: bad number \"\" for Y (not a number) (usage: press-at X Y)"},
      {"expect at a 1 2 -0.1",
       "s.play:1: expect at: TOL must not be negative, got \"-0.1\" (usage: expect at NAME X "
       "Y [TOL])"},
      {"expect pref k one",
       "s.play:1: expect pref: bad number \"one\" for N (not a whole number) (usage: expect pref "
       "KEY N)"},
      // bad choices
      {"online yes", "s.play:1: online: expected on or off, got \"yes\" (usage: online on|off)"},
      {"expect ad banner visible",
       "s.play:1: expect ad banner: expected shown or hidden, got \"visible\" (usage: "
       "expect ad banner shown|hidden)"},
      // quotes
      {"tap \"main menu", "s.play:1: unterminated quote (opened at column 5)"},
      {"expect log \"ends in a backslash\\", "s.play:1: unterminated quote (opened at column 12)"},
      {"expect log \"a \\n b\"",
       "s.play:1: unknown escape \"\\n\" in quotes at column 15 (only \\\" and \\\\ are "
       "escapes)"},
      {"tap \"a\"b", "s.play:1: text right after a closing quote at column 8 (put a blank between words)"},
      {"tap a\"b\"", "s.play:1: quote inside a word at column 6 (quote the whole word)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PlayParseResult r = parse_play_script(c.text, "s.play");
    // One bad line fails the whole script, even when the lines before it are good, as in the row
    // that starts with "tap a".
    EXPECT_FALSE(r.ok());
    // The full message is compared, so a change to a usage text or to the list of commands has to
    // be made in this table too.
    EXPECT_EQ(r.error, c.error);
  }
}

TEST(PlayScriptParse, UnreadableFileIsNamed) {
  const PlayParseResult r = load_play_script("/no/such/dir/x.play");
  ASSERT_FALSE(r.ok());
  // rfind with position 0 matches only at the start, so this checks a prefix and leaves open what
  // may follow it. The message has no line number, because no line was read.
  EXPECT_EQ(r.error.rfind("/no/such/dir/x.play: cannot read the play script", 0), 0u) << r.error;
}

// --- the runner, on the engine fixture scene ---

const char* kFixture = "engine_fixture";
// The fixture holds three objects named "star" on purpose (for expect count); its load says so,
// as the first line of every run.
const std::string kStarsWarning = "warning: 3 objects named \"star\": " TIDY_SOURCE_DIR
                                  "/tests/fixtures/scenes/engine_fixture.json: "
                                  "objects/\"star\" (item 7) and " TIDY_SOURCE_DIR
                                  "/tests/fixtures/scenes/engine_fixture.json: "
                                  "objects/\"star\" (item 8) and " TIDY_SOURCE_DIR
                                  "/tests/fixtures/scenes/engine_fixture.json: "
                                  "objects/\"star\" (item 9); lookups by name find the first";

// An ads hook whose state the test sets directly. The runner reaches it only through the two
// overrides, so a test can set the fields between runs and read closes afterwards.
struct FakeAds : PlayAds {
  bool fullscreen = false;
  // Three states: empty means there is no banner at all, false means there is one but it is
  // hidden, true means it is shown. The failure texts tell the first two apart.
  std::optional<bool> banner;
  int closes = 0;
  bool close_fullscreen(std::string& error) override {
    // The text set here ends up in the runner's failure after "ad close: ", so it is worded to
    // follow that prefix.
    if (!fullscreen) {
      error = "no full-screen ad is shown";
      return false;
    }
    // A successful close also clears the flag, so a second close fails until the test sets
    // fullscreen again.
    ++closes;
    fullscreen = false;
    return true;
  }
  std::optional<bool> banner_shown() override { return banner; }
};

// What one run leaves behind, copied out because the engine and the runner die with run_script. If
// the parse or the load fails, the run returns early and the later fields keep their defaults.
struct ScriptRun {
  PlayOutcome out;
  std::vector<std::string> prints;
  std::vector<std::string> log;  // "log: TEXT" / "error: TEXT", as the engine prints them
  // Counted by the engine, not by the runner, so that a test can hold it against out.frames.
  uint64_t engine_frames = 0;
};

// Loads the fixture, runs its first frame, then the script; `setup` runs once the runner
// records the log, before the load.
ScriptRun run_script(const std::string& text, PlayAds* ads = nullptr, const std::function<void(Engine&)>& setup = {},
                     bool with_backend = true) {
  ScriptRun run;
  PlayParseResult parsed = parse_play_script(text, "r.play");
  if (!parsed.ok()) {
    ADD_FAILURE() << parsed.error;
    return run;
  }
  Engine engine(
      EngineConfig{TIDY_SOURCE_DIR, "", {TIDY_SOURCE_DIR "/tests/fixtures/scenes", TIDY_SOURCE_DIR}, 1, true});
  // This silences only the printing; the runner still gets the lines for its record.
  engine.log().set_stdout(false);
  HeadlessBackend backend(1.0 / 60);
  // Without a back end the engine can still run frames from here; only the screenshot test asks
  // for that.
  if (with_backend) engine.set_backend(&backend);
  // The runner has to exist before the scene loads, or the load's own lines would be missing from
  // its record and every log line number in the expected failures would shift. The parsed script
  // is moved out, so parsed must not be used after this.
  PlayRunner runner(engine, std::move(*parsed.script), 1.0 / 60, ads);
  // Placed after set_backend, so the hook may use e.backend(), and after the runner is made, so
  // what the hook logs is recorded.
  if (setup) setup(engine);
  runner.print_line = [&](const std::string& l) { run.prints.push_back(l); };
  std::string error;
  if (!engine.load_scene_now(kFixture, error)) {
    ADD_FAILURE() << error;
    return run;
  }
  engine.frame(1.0 / 60);
  // Taken after the fixture's first frame, so engine_frames covers the script's frames alone.
  const uint64_t before = engine.frame_count();
  run.out = runner.run();
  run.engine_frames = engine.frame_count() - before;
  // Only errors get their own prefix. A warning comes out as "log: warning: ...", which is how the
  // pointer test expects the star line.
  for (const auto& l : runner.log_lines())
    run.log.push_back((l.level == LogLevel::Error ? "error: " : "log: ") + l.text);
  return run;
}

// A raw string: the backslashes are really in it, as it is pasted between quotes in a script. The
// parser drops them, so failure texts show plain "ping".
const std::string kPing = R"(no receiver for message \"ping\": no object \"nobody\")";

TEST(PlayRunner, TimeCommandsRunTheirFrames) {
  struct Case {
    const char* script;
    uint64_t frames;
  };
  // At 60 steps a second, wait 0.5 is 30 frames, and 0.017 is 1.02 steps, rounded up to 2. A press
  // takes one frame and a release one, so a tap takes 2. A move without a time lasts 0.5 s, so
  // press and move take 1 + 30 = 31; a drag of 0.1 s takes 1 + 6 = 7 and leaves the pointer down.
  const Case cases[] = {
      {"wait 0", 0},
      {"wait 0.5", 30},
      {"wait 0.0166666667", 1},  // one step, not two: a hair over 1/60 is still one frame
      {"wait 0.017", 2},
      {"frames 7", 7},
      {"tap button", 2},
      {"press button\nrelease", 2},
      {"press button\nmove 0 0", 31},
      {"press button\nmove 0 0 0", 2},  // a move always takes at least one frame
      {"drag button 0 0 0.1", 7},
      {"key back", 2},
      {"scene engine_fixture", 2},  // the frame that loads it, then its first frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const ScriptRun r = run_script(c.script);
    EXPECT_TRUE(r.out.passed) << r.out.failure;
    EXPECT_EQ(r.out.frames, c.frames);
    // The runner's own count and the engine's must agree, so a frame that the runner runs without
    // counting it shows up here.
    EXPECT_EQ(r.engine_frames, c.frames);
  }
}

TEST(PlayRunner, ExpectLogWalksACursorOverTheLog) {
  // Two taps log the same line twice; each expect log consumes one.
  ScriptRun r = run_script("tap button\ntap button\nexpect log \"" + kPing + "\"\nexpect log \"" + kPing + "\"");
  EXPECT_TRUE(r.out.passed) << r.out.failure;
  EXPECT_EQ(r.out.expects, 2);

  // One tap logs the line once. The first expect moves the cursor past it, so the second finds
  // nothing.
  r = run_script("tap button\nexpect log \"" + kPing + "\"\nexpect log \"" + kPing + "\"");
  EXPECT_FALSE(r.out.passed);
  EXPECT_EQ(r.out.failure,
            "r.play:3: expected log \"no receiver for message \"ping\": no object \"nobody\"\", got no log line since "
            "the previous match (that line came before the previous match, as log line 2)");

  // no-log looks only after the previous match.
  r = run_script(
      "tap button\ntap bell\nexpect log \"no receiver for message \\\"ring\\\" on \\\"bell\\\"\"\n"
      "expect no-log \"" +
      kPing + "\"");
  EXPECT_TRUE(r.out.passed) << r.out.failure;
  r = run_script("tap bell\ntap button\nexpect no-log \"" + kPing + "\"");
  EXPECT_EQ(r.out.failure,
            "r.play:3: expected no log \"no receiver for message \"ping\": no object \"nobody\"\" since "
            "the previous match, got it as log line 3 (3 after the previous match)");
}

TEST(PlayRunner, ExpectLogFailureShowsTheLastLines) {
  const ScriptRun r =
      run_script("tap button\ntap bell\ntap pad\ntap under\ntap button\ntap bell\nexpect log \"hello\"");
  ASSERT_FALSE(r.out.passed);
  // The star warning and six taps make 7 lines. The last 5 leave out the warning and the first
  // ping, so the list starts with the first ring.
  EXPECT_EQ(r.out.failure,
            "r.play:7: expected log \"hello\", got 7 lines since the previous match, the last 5: "
            "\"no receiver for message \"ring\" on \"bell\"\" | \"no receiver for message \"pressed\" on \"pad\"\" | "
            "\"no receiver for message \"over\": no object \"nobody\"\" | "
            "\"no receiver for message \"ping\": no object \"nobody\"\" | "
            "\"no receiver for message \"ring\" on \"bell\"\"");
  // With a single line the wording is singular and has no "the last" part.
  EXPECT_EQ(run_script("expect log \"x\"").out.failure,
            "r.play:1: expected log \"x\", got 1 line since the previous match: \"" + kStarsWarning + "\"");
  // An engine that has logged nothing.
  PlayParseResult p = parse_play_script("expect log \"x\"", "r.play");
  ASSERT_TRUE(p.ok());
  // No scene is loaded here, so not even the star warning is logged and the third wording appears.
  Engine quiet(EngineConfig{TIDY_SOURCE_DIR, "", {}, 1, true});
  quiet.log().set_stdout(false);
  PlayRunner runner(quiet, *p.script, 1.0 / 60);
  EXPECT_EQ(runner.run().failure, "r.play:1: expected log \"x\", got no log line at all");
}

TEST(PlayRunner, RecordsLinesLoggedBeforeTheScriptStarts) {
  // The runner exists before the scene loads; what the load logs counts.
  const ScriptRun r =
      run_script("expect log \"from the setup\"", nullptr, [](Engine& e) { e.log().info("from the setup"); });
  EXPECT_TRUE(r.out.passed) << r.out.failure;
}

TEST(PlayRunner, StateExpectationsAndTheirFailures) {
  struct Case {
    const char* script;
    const char* failure;  // empty: passes
  };
  // Each row runs in an engine of its own, so no row sees a pref or a held pointer left by
  // another. A pref never written reads as 0 and can pass. "expect inactive" also passes for a
  // name that does not exist, as with ghost. "expect count" counts active objects only, hence 2 of
  // the 3 stars. The button at y 1.5 is 0.1 away from 1.6, outside the 0.05 allowed.
  const Case cases[] = {
      {"expect scene engine_fixture", ""},
      {"expect scene bedroom", "r.play:1: expected scene \"bedroom\", got \"engine_fixture\""},
      {"expect at hand 1 0 0.0001", ""},
      {"expect at mover 3 3", ""},
      {"expect at button -3 1.6 0.05", "r.play:1: expected \"button\" at (-3, 1.6) within 0.05, got (-3, 1.5)"},
      {"expect at hidden 4 -2.5",
       "r.play:1: expected \"hidden\" at (4, -2.5) within 0.01, got only an inactive "
       "object of that name"},
      {"expect at ghost 0 0", "r.play:1: expected \"ghost\" at (0, 0) within 0.01, got no object of that name"},
      {"expect count star 2", ""},
      {"expect count star 3", "r.play:1: expected 3 active \"star\", got 2"},
      {"expect count ghost 0", ""},
      {"expect active star", ""},
      {"expect active hidden", "r.play:1: expected \"hidden\" active, got only an inactive object of that name"},
      {"expect inactive hidden", ""},
      {"expect inactive ghost", ""},
      {"expect inactive bell", "r.play:1: expected \"bell\" not found active, got 1 active, the first at (0, 1.5)"},
      {"expect pref stars 0", ""},
      {"expect pref stars 1", "r.play:1: expected pref stars 1, got 0 (never written)"},
      {"set-pref stars 3\nexpect pref stars 3", ""},
      {"set-pref stars 3\nexpect pref stars 4", "r.play:2: expected pref stars 4, got 3"},
      {"tap ghost", "r.play:1: tap: no active object named \"ghost\""},
      {"press hidden", "r.play:1: press: no active object named \"hidden\" (there is one, but it is inactive)"},
      {"move 1 1", "r.play:1: move: no pointer is held (press first)"},
      {"release", "r.play:1: release: no pointer is held"},
      {"press bell\ntap bell", "r.play:2: tap: a pointer is already held (release first)"},
      {"print ghost", "r.play:1: print: no object named \"ghost\""},
      {"ad close", "r.play:1: ad close: no ads SDK in this build"},
      {"expect ad banner hidden", "r.play:1: expect ad banner: no ads SDK in this build"},
      {"screenshot /tmp/x.png", "r.play:1: screenshot /tmp/x.png: no software renderer in this build"},
      {"scene nowhere", "r.play:1: scene: \"nowhere\" did not load: scene load failed: " TIDY_SOURCE_DIR
                        "/scenes/nowhere.json: no scene \"nowhere\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const ScriptRun r = run_script(c.script);
    // An empty failure text has its terminator as first character, so such a row must pass and any
    // other must fail.
    EXPECT_EQ(r.out.passed, *c.failure == 0);
    EXPECT_EQ(r.out.failure, c.failure);
  }
}

TEST(PlayRunner, APointerGoesTheWayOfAPlayersFinger) {
  struct Case {
    const char* script;
    const char* logged;  // the one line the script makes the engine log, or empty
  };
  // A tap needs both the down and the up on the button, but the pointer may leave in between: the
  // drag that comes back to (-3.2, 1.4), close to the button's centre at (-3, 1.5), still sends
  // ping. A press that starts elsewhere and ends on the button sends nothing.
  const Case cases[] = {
      {"tap button", "no receiver for message \"ping\": no object \"nobody\""},
      // the engine's hit test decides: the higher sorting order covers "under"'s centre
      {"tap under", "no receiver for message \"over\": no object \"nobody\""},
      {"press-at -3.8 -2.3\nrelease", "no receiver for message \"under\": no object \"nobody\""},
      // a press binding sends at the down
      {"press pad", "no receiver for message \"pressed\" on \"pad\""},
      // off the button before the release: no tap; a down elsewhere: no tap either
      {"drag button 0 -0.6\nrelease", ""},
      {"press-at 0 -0.6\nmove -3 1.5\nrelease", ""},
      {"drag button 0 -0.6\nmove -3.2 1.4\nrelease", "no receiver for message \"ping\": no object \"nobody\""},
      {"press-at 4.5 3\nrelease", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const ScriptRun r = run_script(c.script);
    EXPECT_TRUE(r.out.passed) << r.out.failure;
    std::vector<std::string> expected{"log: " + kStarsWarning};
    if (*c.logged) expected.push_back(std::string("log: ") + c.logged);
    // The whole log is compared, so a second message or one sent twice fails as surely as a
    // missing one.
    EXPECT_EQ(r.log, expected);
  }
}

TEST(PlayRunner, PrintWritesTheDocumentedLine) {
  // Unlike tap, print also finds inactive objects, so hidden prints with active 0. The chime is
  // printed before and after a second of frames, because its audio field has to go from 1 to 0 in
  // that time.
  const ScriptRun r = run_script("print hand\nprint hidden\nprint chime\nwait 1\nprint chime\nprint button");
  ASSERT_TRUE(r.out.passed) << r.out.failure;
  const std::vector<std::string> expected = {
      // The long lines are split where clang-format wraps them, not for want of a comma.
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
      "print hand pos 1 0 0 rot 0 0 90 scale 1 1 1 colour 0.3 0.2 0.3 0.5 order 7 active 1 behaviours - emitter - "
      "audio -",
      "print hidden pos 4 -2.5 0 rot 0 0 0 scale 1 1 1 colour 1 1 1 1 order 0 active 0 behaviours - emitter - audio -",
      "print chime pos 4 0 0 rot 0 0 0 scale 1 1 1 colour 1 1 1 1 order 0 active 1 behaviours - emitter - audio 1",
      "print chime pos 4 0 0 rot 0 0 0 scale 1 1 1 colour 1 1 1 1 order 0 active 1 behaviours - emitter - audio 0",
      "print button pos -3 1.5 0 rot 0 0 0 scale 1 1 1 colour 0.95 0.6 0.4 1 order 1 active 1 behaviours - emitter - "
      "audio -",
  };
  EXPECT_EQ(r.prints, expected);
}

TEST(PlayRunner, OnlineSetsReachability) {
  int seen = -1;
  PlayParseResult p = parse_play_script("online off", "o.play");
  ASSERT_TRUE(p.ok());
  Engine engine(EngineConfig{TIDY_SOURCE_DIR, "", {}, 1, true});
  engine.log().set_stdout(false);
  PlayRunner runner(engine, *p.script, 1.0 / 60);
  EXPECT_TRUE(runner.run().passed);
  seen = engine.app().reachability();
  EXPECT_EQ(seen, 0);
  // The same engine goes on with reachability 0 from the first script, so the 2 below can only
  // come from "online on".
  p = parse_play_script("online on", "o.play");
  PlayRunner again(engine, *p.script, 1.0 / 60);
  EXPECT_TRUE(again.run().passed);
  EXPECT_EQ(engine.app().reachability(), 2);
}

TEST(PlayRunner, AdsHookDecidesAdCommands) {
  // One hook serves all the runs in this test, so what a run changes in it is still there for the
  // next.
  FakeAds ads;
  ScriptRun r = run_script("ad close", &ads);
  EXPECT_EQ(r.out.failure, "r.play:1: ad close: no full-screen ad is shown");

  ads.fullscreen = true;
  r = run_script("ad close", &ads);
  EXPECT_TRUE(r.out.passed) << r.out.failure;
  EXPECT_EQ(ads.closes, 1);
  // Closing an ad takes two frames, like a tap or the back key.
  EXPECT_EQ(r.out.frames, 2u);

  struct Case {
    std::optional<bool> banner;
    const char* script;
    const char* failure;
  };
  // No banner at all satisfies "hidden", but fails "shown" with a wording of its own.
  const Case cases[] = {
      {true, "expect ad banner shown", ""},
      {true, "expect ad banner hidden", "r.play:1: expected ad banner hidden, got shown"},
      {false, "expect ad banner hidden", ""},
      {false, "expect ad banner shown", "r.play:1: expected ad banner shown, got hidden"},
      {std::nullopt, "expect ad banner hidden", ""},
      {std::nullopt, "expect ad banner shown", "r.play:1: expected ad banner shown, got no banner"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ads.banner = c.banner;
    EXPECT_EQ(run_script(c.script, &ads).out.failure, c.failure);
  }
}

// A behaviour-free way to quit: the runner's own frame hook asks the app to quit.
TEST(PlayRunner, NoFramesRunAfterTheGameQuits) {
  PlayParseResult p = parse_play_script("frames 3\nexpect scene engine_fixture\nwait 1", "q.play");
  ASSERT_TRUE(p.ok());
  Engine engine(EngineConfig{TIDY_SOURCE_DIR, "", {TIDY_SOURCE_DIR "/tests/fixtures/scenes"}, 1, true});
  engine.log().set_stdout(false);
  std::string error;
  ASSERT_TRUE(engine.load_scene_now(kFixture, error)) << error;
  PlayRunner runner(engine, *p.script, 1.0 / 60);
  int frames = 0;
  // The hook replaces the runner's way of running a frame, so it has to step the engine itself.
  // Asking to quit after the second frame leaves one frame of the first command undone.
  runner.run_frame = [&] {
    engine.frame(1.0 / 60);
    if (++frames == 2) engine.app().quit();
  };
  const PlayOutcome out = runner.run();
  EXPECT_EQ(frames, 2);  // the third frame of "frames 3" never ran
  EXPECT_EQ(out.expects, 1);
  EXPECT_EQ(out.failure, "q.play:3: wait: the game has quit; no more frames run");
}

TEST(PlayRunner, ScreenshotGoesToTheInstalledRenderer) {
  std::string asked;
  const ScriptRun r = run_script("screenshot shot.png", nullptr, [&](Engine& e) {
    // The cast holds because run_script has installed a HeadlessBackend before it calls the setup.
    // Returning true tells the runner that the picture was made.
    static_cast<HeadlessBackend*>(e.backend())->set_renderer([&](Engine&, const std::string& path, std::string&) {
      asked = path;
      return true;
    });
  });
  EXPECT_TRUE(r.out.passed) << r.out.failure;
  EXPECT_EQ(asked, "shot.png");
  // Having no back end is told apart from having one without a renderer, which the state table
  // above expects as "no software renderer in this build".
  EXPECT_EQ(run_script("screenshot shot.png", nullptr, {}, false).out.failure,
            "r.play:1: screenshot: no back end to draw with");
}

// FNV-1a over every line, in order.
uint64_t hash_lines(const std::vector<std::string>& lines) {
  uint64_t h = 1469598103934665603ull;
  for (const std::string& l : lines) {
    // The added newline makes line ends count: "ab", "c" and "a", "bc" hold the same letters but
    // hash differently. Reading each char as unsigned keeps bytes above 127 from being
    // sign-extended before the xor.
    for (unsigned char ch : l + "\n") h = (h ^ ch) * 1099511628211ull;
  }
  return h;
}

TEST(PlayRunner, TheSameScriptGivesTheSameLogEveryTime) {
  const PlayParseResult p = load_play_script(TIDY_SOURCE_DIR "/tests/scenarios/engine_fixture.play");
  ASSERT_TRUE(p.ok()) << p.error;
  std::vector<uint64_t> hashes;
  // Each pass builds its own engine, back end and runner, so nothing but the script and the files
  // on disk is shared between the two.
  for (int i = 0; i < 2; ++i) {
    Engine engine(
        EngineConfig{TIDY_SOURCE_DIR, "", {TIDY_SOURCE_DIR "/tests/fixtures/scenes", TIDY_SOURCE_DIR}, 1, true});
    engine.log().set_stdout(false);
    HeadlessBackend backend(1.0 / 60);
    engine.set_backend(&backend);
    // Log lines and print lines in the order they came.
    std::vector<std::string> all;
    // Added before the load, so the load's lines are hashed too.
    engine.log().add_sink([&](LogLevel, const std::string& t) { all.push_back(t); });
    PlayRunner runner(engine, *p.script, 1.0 / 60);
    // Print lines go into the same list as log lines, so a change in how the two interleave
    // changes the hash.
    runner.print_line = [&](const std::string& l) { all.push_back(l); };
    std::string error;
    ASSERT_TRUE(engine.load_scene_now(kFixture, error)) << error;
    backend.step(engine);
    const PlayOutcome out = runner.run();
    ASSERT_TRUE(out.passed) << out.failure;
    // Two runs with the same lines but a different number of frames must not pass as equal, so the
    // frame count is hashed as a last line.
    all.push_back("frames " + std::to_string(engine.frame_count()));
    // Two nearly empty runs would match trivially; this makes sure the script really produced
    // output.
    ASSERT_GT(all.size(), 8u);
    hashes.push_back(hash_lines(all));
  }
  // The runs are compared with each other and not with a stored hash, so the scenario can be
  // edited without touching this test.
  EXPECT_EQ(hashes[0], hashes[1]);
}

}  // namespace
