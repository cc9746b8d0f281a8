#include "app/game_run.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "app/data_folders.h"
#include "app/front_end.h"
#include "app/monkey_run.h"
#include "app/save_folder.h"
#include "app/web_loop.h"
#include "game/rooms.h"
#include "monetisation/Promotion.h"
#include "platform/qa/autoplay.h"
#include "platform/qa/play_runner.h"
#include "platform/qa/play_script.h"
#include "platform/qa/recorder.h"
#include "platform/qa/test_ads.h"
#include "shell/SoundButton.h"

namespace app {
namespace {

void say_error(const std::string& text) {
  std::fflush(stdout);
  std::fprintf(stderr, "tidyhome: %s\n", text.c_str());
}

// What play scripts ask of the ads SDK, answered by our test-mode SDK.
class TestAdsForPlay : public eng::PlayAds {
 public:
  explicit TestAdsForPlay(eng::TestAds& ads) : ads_(ads) {}
  bool close_fullscreen(std::string& error) override { return ads_.close_fullscreen(error); }
  std::optional<bool> banner_shown() override { return ads_.banner_shown(); }

 private:
  eng::TestAds& ads_;
};

void report(const eng::PlayOutcome& out, const std::string& file, double step) {
  std::fflush(stdout);
  if (out.passed) {
    std::printf("play: %s: passed (%d commands, %d expectations, %llu frames, %g s)\n", file.c_str(), out.commands,
                out.expects, static_cast<unsigned long long>(out.frames), static_cast<double>(out.frames) * step);
  } else {
    std::fprintf(stderr, "%s\n", out.failure.c_str());
    std::printf("play: %s: FAILED after %d commands (%d expectations held, %llu frames)\n", file.c_str(), out.commands,
                out.expects, static_cast<unsigned long long>(out.frames));
  }
  std::fflush(stdout);
}

// The comment lines at the top of a recording: how to replay it, and what it started from.
std::vector<std::string> record_header(const Options& opt, eng::Engine& engine) {
  char num[64];
  std::vector<std::string> h = {"Tidy Home session recorded with --record at " + std::to_string(opt.fps) +
                                " frames a second" + (opt.play.empty() ? "" : ", playing " + opt.play) + "."};
  std::string replay = "tidyhome --headless --play FILE --scene " + eng::PlayScriptWriter::quote(opt.scene) +
                       " --seed " + std::to_string(opt.effective_seed());
  if (opt.fps != 60) replay += " --fps " + std::to_string(opt.fps);
  if (opt.offline) replay += " --offline";
  if (opt.window_w != 1280 || opt.window_h != 720)
    replay += " --window " + std::to_string(opt.window_w) + "x" + std::to_string(opt.window_h);
  std::snprintf(num, sizeof num, "%g", opt.ads_fill);
  if (opt.ads_fill != 1) replay += std::string(" --ads-fill ") + num;
  std::snprintf(num, sizeof num, "%g", opt.ads_latency);
  if (opt.ads_latency != 0.5) replay += std::string(" --ads-latency ") + num;
  h.push_back("Replay it exactly with: " + replay);
  std::string saved;
  for (const auto& [key, value] : engine.prefs().values()) saved += " " + key + "=" + std::to_string(value);
  h.push_back(saved.empty() ? "Saved progress at the start: none (replay with an empty or no --data-dir)."
                            : "Saved progress at the start:" + saved + " (replay with a --data-dir holding it).");
  if (!opt.promo_url.empty()) h.push_back("The promotion server's answers may come in other frames when replayed.");
  return h;
}

int play(const Options& opt, const MonkeyLaunch* launch);

// The scenes that are rooms (game/rooms.h): --autoplay has finished once it leaves one.
std::vector<std::string> room_scenes() {
  std::vector<std::string> scenes;
  for (const game::Room& r : game::rooms()) scenes.emplace_back(r.scene);
  return scenes;
}

// --autoplay: a child following the hints, one line per action, then the verdict.
int autoplay(const Options& opt, eng::Engine& engine, FrontEnd& front, eng::PlayAds& ads) {
  eng::AutoplaySettings settings;
  settings.rooms = room_scenes();
  eng::Autoplay player(engine, opt.effective_seed(), opt.frame_step(), &ads, settings);
  player.run_frame = [&] { front.fixed_frame(engine); };
  player.on_step = [](const std::string& line) {
    std::fflush(stdout);
    std::printf("autoplay: %s\n", line.c_str());
  };
  const eng::AutoplayResult r = player.run();
  for (const std::string& n : r.notes) std::printf("autoplay: noticed: %s\n", n.c_str());
  char played[32];
  std::snprintf(played, sizeof played, "%.1f", static_cast<double>(r.frames) * opt.frame_step());
  std::fflush(stdout);
  if (r.finished) {
    std::printf("autoplay: finished the room \"%s\" in %s s (%d steps), on to \"%s\"\n", r.room.c_str(), played,
                r.steps, r.left_for.c_str());
  } else if (r.quit) {
    std::printf("autoplay: the game quit after %s s (%d steps), no room finished\n", played, r.steps);
  } else {
    std::printf("autoplay: STUCK after %s s: %s\n", played, r.stuck.c_str());
  }
  std::fflush(stdout);
  return r.finished ? 0 : 1;
}

}  // namespace

bool engine_config(const Options& opt, eng::EngineConfig& cfg, std::string& error, std::string* warning) {
  cfg.root = find_data_root(error);
  if (cfg.root.empty()) return false;
  cfg.headless = opt.headless;
  cfg.seed = opt.effective_seed();
  cfg.scene_dirs = opt.scene_dirs;
  // Last, the root itself: a scene named with a path relative to the root is found there.
  cfg.scene_dirs.push_back(cfg.root);
  SaveFolder saves;
  if (!choose_save_folder(opt.data_dir, opt.headless, saves, error)) return false;
  cfg.data_dir = saves.dir;
  if (warning) *warning = saves.warning;
  return true;
}

int run_game(const Options& opt) {
  if (opt.monkey) {
    // A script the monkey plays after must parse before any launch starts.
    if (!opt.play.empty()) {
      const eng::PlayParseResult parsed = eng::load_play_script(opt.play);
      if (!parsed.ok()) {
        say_error(parsed.error);
        return 2;
      }
    }
    return run_monkey(opt, [&opt](const MonkeyLaunch& launch) { return play(opt, &launch); });
  }
  return play(opt, nullptr);
}

namespace {

// One run of the game in this process, from the command line to the exit code: set up, the
// first scene and its first frame, then frame() until it is over, then finish(). The browser
// calls frame() once per animation frame; everywhere else it is called in a loop.
class Session {
 public:
  Session(const Options& opt, const MonkeyLaunch* launch) : opt_(opt), launch_(launch) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() {
    runner_.reset();
    recorder_.reset();
    play_ads_.reset();
    ads_.reset();
    // The front end goes first at the end: detach it while the engine can still stop its sounds.
    if (engine_) engine_->set_backend(nullptr);
  }

  // Up to the first scene's first frame; false with the exit code when the run cannot start.
  bool start(int& code);
  // True when the free-running loop goes on frame by frame; a play script or a monkey run is
  // played to its end inside the first call.
  bool frame();
  // The recording's end, the screenshot; the exit code.
  int finish();

 private:
  // The steps of start(), in order; each says what went wrong on stderr.
  bool read_script();
  bool open_engine();
  bool open_front_end();
  bool wire_services();
  bool first_scene();

  const Options opt_;  // a copy: in the browser the session outlives main()
  const MonkeyLaunch* launch_;
  std::optional<eng::PlayScript> script_;
  std::optional<eng::Engine> engine_;
  std::optional<MonkeyLaunchRun> monkey_;
  std::unique_ptr<FrontEnd> front_;
  std::optional<eng::TestAds> ads_;
  std::optional<TestAdsForPlay> play_ads_;
  std::optional<eng::SessionRecorder> recorder_;
  std::optional<eng::PlayRunner> runner_;
  uint64_t frames_ = 1;
  int code_ = 0;
};

bool Session::start(int& code) {
  code = 2;
  if (!read_script()) return false;
  code = 1;
  if (!open_engine() || !open_front_end() || !wire_services()) return false;
  // The runner records the log from here on, so the first scene's lines count.
  if (script_) {
    runner_.emplace(*engine_, std::move(*script_), opt_.frame_step(), &*play_ads_);
    runner_->run_frame = [this] { front_->fixed_frame(*engine_); };
  }
  if (!first_scene()) return false;
  code = 0;
  return true;
}

bool Session::read_script() {
  // A monkey's relaunch starts the game afresh: the script was for the first launch.
  if (opt_.play.empty() || (launch_ && launch_->index > 0)) return true;
  eng::PlayParseResult parsed = eng::load_play_script(opt_.play);
  if (!parsed.ok()) {
    say_error(parsed.error);
    return false;
  }
  script_ = std::move(*parsed.script);
  return true;
}

bool Session::open_engine() {
  std::string error, warning;
  eng::EngineConfig cfg;
  if (!engine_config(opt_, cfg, error, &warning)) {
    say_error(error);
    return false;
  }
  eng::Engine& engine = engine_.emplace(std::move(cfg));
  if (!warning.empty()) engine.log().info("warning: " + warning);
  if (launch_) monkey_.emplace(engine, opt_, *launch_);
  return true;
}

bool Session::open_front_end() {
  std::string error;
  front_ = opt_.headless ? make_headless(opt_) : make_window(opt_, *engine_, error);
  if (!front_) {
    say_error(error);
    if (monkey_) monkey_->failed_to_start(error);
    return false;
  }
  engine_->set_backend(&front_->backend());
  return true;
}

// Reachability, the sound switch, the ads SDK, the promotion server and the recorder.
bool Session::wire_services() {
  eng::Engine& engine = *engine_;
  if (opt_.offline) engine.app().set_reachability(0);
  // The sound switch of the last run holds from the first frame on.
  SoundButton::apply_saved(engine);
  // The desktop build's ads SDK is our test-mode one (it installs itself as the engine's SDK).
  eng::TestAdsSettings ad_settings;
  ad_settings.fill = opt_.ads_fill;
  ad_settings.latency = opt_.ads_latency;
  play_ads_.emplace(ads_.emplace(engine, ad_settings));
  // The promotion server the promotion client asks (--promo-url; none: no promotion).
  promo_settings(engine).server = opt_.promo_url;
  // --record: the recorder stands between the engine and the back end from the first frame on.
  if (!opt_.record.empty()) {
    std::string error;
    recorder_.emplace(front_->backend(), engine);
    if (!recorder_->open(opt_.record, record_header(opt_, engine), error)) {
      say_error(error);
      return false;
    }
    engine.set_backend(&*recorder_);
  }
  return true;
}

bool Session::first_scene() {
  std::string error;
  if (!engine_->load_scene_now(opt_.scene, error)) {
    say_error(error);
    if (monkey_) monkey_->failed_to_start(error);
    return false;
  }
  front_->fixed_frame(*engine_);  // the first scene's first frame
  return true;
}

bool Session::frame() {
  eng::Engine& engine = *engine_;
  if (runner_) {
    const eng::PlayOutcome out = runner_->run();
    report(out, opt_.play, opt_.frame_step());
    code_ = out.passed ? 0 : 1;
    // --play with --monkey: the monkey goes on from where the script left the game.
    if (monkey_ && !out.passed) monkey_->failed_to_start(opt_.play + " failed before the monkey's turn");
    else if (monkey_) code_ = monkey_->play(*front_, *play_ads_, true);
    else if (opt_.autoplay && out.passed) code_ = autoplay(opt_, engine, *front_, *play_ads_);
    return false;
  }
  if (opt_.autoplay) {
    code_ = autoplay(opt_, engine, *front_, *play_ads_);
    return false;
  }
  if (monkey_) {
    code_ = monkey_->play(*front_, *play_ads_, false);
    return false;
  }
  if (engine.app().quit_requested() || (opt_.frames && frames_ >= *opt_.frames)) return false;
  // A recorded session runs at the fixed step (paced by the display in a window), so that its
  // replay sees the same frames.
  recorder_ ? front_->fixed_frame(engine) : front_->free_frame(engine);
  ++frames_;
  return true;
}

int Session::finish() {
  eng::Engine& engine = *engine_;
  std::string error;
  if (recorder_) {
    recorder_->finish();
    engine.set_backend(&front_->backend());
  }
  if (!opt_.screenshot.empty()) {
    if (!front_->backend().screenshot(engine, opt_.screenshot, error)) {
      say_error("screenshot " + opt_.screenshot + ": " + error);
      if (code_ == 0) code_ = 1;
    }
  }
  if (!front_->finish(error)) {
    say_error("screenshot: " + error);
    if (code_ == 0) code_ = 1;
  }
  return code_;
}

int play(const Options& opt, const MonkeyLaunch* launch) {
  auto session = std::make_unique<Session>(opt, launch);
  int code = 0;
  if (!session->start(code)) return code;
#ifdef __EMSCRIPTEN__
  // The browser owns the loop: the session lives on and is called once per animation frame.
  if (opt.play.empty() && !opt.autoplay) return web_main_loop([s = session.release()] { return s->frame(); });
#endif
  while (session->frame()) {
  }
  return session->finish();
}

}  // namespace

}  // namespace app
