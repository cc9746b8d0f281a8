/*
 * Turns the command line into an Options through one table of flags, which also supplies the list
 * that --help prints. parse_options splits each argument into a name and a value, finds the name
 * in the table and calls that row's setter; the setter checks the value with the strict number
 * readers and either stores it or gives a reason. Rules between options are checked after the last
 * argument, so they do not depend on the order of the flags. Everything is gathered in a local
 * Options and handed over only on success, so a bad command line leaves the caller's untouched.
 */
#include "app/options.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <functional>
#include <string_view>
#include <system_error>

#include "platform/core/charconv_compat.h"

namespace app {
namespace {

// --- strict values ---

bool to_u64(std::string_view s, uint64_t& out) {
  // from_chars accepts no leading space or plus sign, and no minus for an unsigned type; a number
  // too large sets ec. Comparing p with the end refuses leftovers: "12x" stops at the x. By then
  // out already holds 12, so callers read into a local and use it only on true.
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, 10);
  return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

// Both bounds are inclusive. Unlike to_u64, out is written only on success, which lets --fps read
// straight into its field without a bad value replacing the default.
bool to_int(std::string_view s, int lo, int hi, int& out) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  if (s.empty() || ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool to_double(std::string_view s, double& out) {
  double v = 0;
  // The finite check belongs here because the callers' range tests would let NaN through: p < 0
  // and p > 1 are both false for it.
  if (s.empty() || eng::num::parse(s, v) != std::errc() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// --- the flag table ---

struct Flag {
  // With its dashes, since it is compared with the whole argument up to any "=".
  const char* name;
  const char* value;  // the value's name in the usage, or null for a switch
  const char* help;
  // Stores the value; false with the reason it is bad.
  std::function<bool(Options&, std::string_view, std::string&)> set;
};

// The table is built on the first call and lives until exit, so a pointer to a row stays valid.
// Names must be unique, and the order of the rows is the order in --help.
const std::vector<Flag>& flags() {
  static const std::vector<Flag> table = {
      {"--headless", nullptr, "no window or sound device; a fixed frame step, as fast as the machine allows",
       [](Options& o, std::string_view, std::string&) { return o.headless = true; }},
      {"--play", "FILE", "run a play script once the first scene has run its first frame, then exit",
       [](Options& o, std::string_view v, std::string& why) {
         // The comma operator sets the reason first and then makes false the result; the setters
         // below refuse values the same way. An empty value can reach this point as "--play=" or
         // as an empty argument. Storing it would look the same as not giving the flag, because an
         // empty string means "not set" here.
         if (v.empty()) return why = "needs a file name", false;
         o.play = v;
         return true;
       }},
      {"--scene", "NAME", "the first scene (default \"main menu\")",
       [](Options& o, std::string_view v, std::string& why) {
         if (v.empty()) return why = "needs a scene name", false;
         o.scene = v;
         return true;
       }},
      {"--scene-dir", "DIR", "a folder searched for scenes before the root's scenes/ (repeatable)",
       [](Options& o, std::string_view v, std::string& why) {
         if (v.empty()) return why = "needs a folder", false;
         o.scene_dirs.emplace_back(v);
         return true;
       }},
      {"--data-dir", "DIR", "where preferences live (default: SDL's pref path; headless: memory only)",
       [](Options& o, std::string_view v, std::string& why) {
         if (v.empty()) return why = "needs a folder", false;
         o.data_dir = v;
         return true;
       }},
      {"--offline", nullptr, "start with no internet reachability",
       [](Options& o, std::string_view, std::string&) { return o.offline = true; }},
      {"--seed", "N", "seed of the game's random numbers (default 1 headless, else from the clock)",
       [](Options& o, std::string_view v, std::string& why) {
         uint64_t n = 0;
         if (!to_u64(v, n)) return why = "expected a whole number >= 0, got \"" + std::string(v) + "\"", false;
         o.seed = n;
         return true;
       }},
      {"--fps", "N", "frames per second, 1 to 1000 (default 60); the fixed step is 1/N",
       [](Options& o, std::string_view v, std::string& why) {
         if (!to_int(v, 1, 1000, o.fps))
           return why = "expected a whole number from 1 to 1000, got \"" + std::string(v) + "\"", false;
         return true;
       }},
      {"--frames", "N", "quit after N frames (smoke tests)",
       [](Options& o, std::string_view v, std::string& why) {
         uint64_t n = 0;
         // Zero parses but is refused, so once frames is set it is at least 1.
         if (!to_u64(v, n) || n == 0)
           return why = "expected a whole number >= 1, got \"" + std::string(v) + "\"", false;
         o.frames = n;
         return true;
       }},
      {"--screenshot", "FILE", "write a PNG of the last frame drawn at exit (with --contact-sheet: the sheet)",
       [](Options& o, std::string_view v, std::string& why) {
         if (v.empty()) return why = "needs a file name", false;
         o.screenshot = v;
         return true;
       }},
      {"--window", "WxH", "window size in pixels (default 1280x720; headless: the virtual screen)",
       [](Options& o, std::string_view v, std::string& why) {
         // Splits at the first x: "1280x720" gives "1280" and "720". A second x stays in the
         // height, so "800x600x2" fails on "600x2", and a missing side fails as an empty number.
         // Both sides are read into locals so that a bad height does not leave a new width behind.
         const size_t x = v.find('x');
         int w = 0, h = 0;
         if (x == std::string_view::npos || !to_int(v.substr(0, x), 1, 16384, w) ||
             !to_int(v.substr(x + 1), 1, 16384, h))
           return why = "expected WIDTHxHEIGHT, each 1 to 16384, e.g. 1280x720, got \"" + std::string(v) + "\"", false;
         o.window_w = w;
         o.window_h = h;
         return true;
       }},
      {"--fullscreen", nullptr, "fill the screen",
       [](Options& o, std::string_view, std::string&) { return o.fullscreen = true; }},
      {"--promo-url", "URL", "address of the promotion feed (http or https)",
       [](Options& o, std::string_view v, std::string& why) {
         const std::string url(v);
         // rfind with position 0 can match only at the very start, so this is a prefix test. It is
         // case-sensitive: the scheme must be in lower case.
         if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
           return why = "expected an http or https address, got \"" + url + "\"", false;
         o.promo_url = url;
         return true;
       }},
      {"--ads-fill", "P", "test-mode ads: chance from 0 to 1 that a request fills (default 1; 0: no ad loads)",
       [](Options& o, std::string_view v, std::string& why) {
         double p = 0;
         if (!to_double(v, p) || p < 0 || p > 1)
           return why = "expected a number from 0 to 1, got \"" + std::string(v) + "\"", false;
         o.ads_fill = p;
         return true;
       }},
      {"--ads-latency", "S", "test-mode ads: seconds an ad takes to load (default 0.5)",
       [](Options& o, std::string_view v, std::string& why) {
         double s = 0;
         if (!to_double(v, s) || s < 0) return why = "expected seconds >= 0, got \"" + std::string(v) + "\"", false;
         o.ads_latency = s;
         return true;
       }},
      {"--monkey", "SECONDS",
       "play at random for SECONDS of game time (after --play's script, if given), then print a summary",
       [](Options& o, std::string_view v, std::string& why) {
         double s = 0;
         // Zero is refused, so a monkey value that is set always leaves some time to play. The
         // upper limit itself is accepted.
         if (!to_double(v, s) || s <= 0 || s > 1e7)
           return why = "expected seconds above 0 and at most 10000000, got \"" + std::string(v) + "\"", false;
         o.monkey = s;
         return true;
       }},
      {"--autoplay", nullptr,
       "play as a child who follows the hints on screen until a room is finished (after --play's script, if given); "
       "exit 1 with where it got stuck",
       [](Options& o, std::string_view, std::string&) { return o.autoplay = true; }},
      {"--record", "FILE",
       "write the session (taps, presses, moves, releases, back keys, waits) as a play script for --play",
       [](Options& o, std::string_view v, std::string& why) {
         if (v.empty()) return why = "needs a file name", false;
         o.record = v;
         return true;
       }},
      {"--contact-sheet", "DIR",
       "lay out every sprite of a folder on one sheet (to --screenshot or contact_sheet.png), then exit",
       [](Options& o, std::string_view v, std::string& why) {
         if (v.empty()) return why = "needs a folder", false;
         o.contact_sheet = v;
         return true;
       }},
      {"--raster-seed", "DIR",
       "rasterise what --scene's first frame shows at the common window sizes into DIR "
       "(a build step: the first start finds them there), then exit",
       [](Options& o, std::string_view v, std::string& why) {
         if (v.empty()) return why = "needs a folder", false;
         o.raster_seed = v;
         return true;
       }},
      {"--check-content", nullptr, "load every scene in scenes/, check every asset, then exit (1 with the errors)",
       [](Options& o, std::string_view, std::string&) { return o.check_content = true; }},
      {"--help", nullptr, "show this help", [](Options& o, std::string_view, std::string&) { return o.help = true; }},
      {"--version", nullptr, "show the game's version",
       [](Options& o, std::string_view, std::string&) { return o.version = true; }},
  };
  return table;
}

// Options that do not go together.
bool check_combination(const Options& o, std::string& error) {
  // The two runs that use no play session. --raster-seed is not counted among them because it has
  // a stricter branch of its own below.
  const bool tool = !o.contact_sheet.empty() || o.check_content;
  // One chain, so only the first clash is reported: --raster-seed with --play and --frames gets
  // the --raster-seed message. frames and monkey are optionals, so these tests ask whether the
  // flag was given, not what its value is. The last branch needs its empty check, since record and
  // play are both empty by default and would compare equal.
  if (!o.contact_sheet.empty() && o.check_content) error = "--contact-sheet and --check-content are separate runs";
  else if (!o.raster_seed.empty() &&
           (tool || !o.play.empty() || o.frames || o.monkey || o.autoplay || !o.record.empty()))
    error = "--raster-seed is a run of its own (with --scene at most)";
  else if (tool && !o.play.empty()) error = "--play does not go with --contact-sheet or --check-content";
  else if (tool && o.frames) error = "--frames does not go with --contact-sheet or --check-content";
  else if (o.check_content && !o.screenshot.empty()) error = "--screenshot does not go with --check-content";
  else if (!o.play.empty() && o.frames) error = "--frames does not go with --play (the script says how long to run)";
  else if (o.headless && o.fullscreen) error = "--fullscreen needs a window, not --headless";
  else if (tool && o.monkey) error = "--monkey does not go with --contact-sheet or --check-content";
  else if (tool && !o.record.empty()) error = "--record does not go with --contact-sheet or --check-content";
  else if (o.monkey && o.frames) error = "--frames does not go with --monkey (SECONDS says how long to play)";
  else if (tool && o.autoplay) error = "--autoplay does not go with --contact-sheet or --check-content";
  else if (o.autoplay && o.monkey) error = "--autoplay and --monkey are separate runs";
  else if (o.autoplay && o.frames) error = "--frames does not go with --autoplay (it plays until the room is finished)";
  else if (o.monkey && !o.record.empty())
    error = "--record does not go with --monkey (a monkey run is replayed by its --monkey, --seed and --scene)";
  else if (!o.record.empty() && o.record == o.play) error = "--record would overwrite the --play script";
  // The result is read from the message itself, so error must be empty when this function is
  // called.
  return error.empty();
}

}  // namespace

uint64_t Options::effective_seed() const {
  // The optional tells a given seed from none, so --seed 0 is honoured as 0.
  if (seed) return *seed;
  if (headless || !play.empty()) return 1;
  // The clock moves on between calls, so a caller that needs the same seed twice must keep the
  // first result.
  return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

bool parse_options(int argc, const char* const* argv, Options& out, std::string& error) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Done before the test for "--" below, which would otherwise refuse the short form.
    if (arg == "-h") arg = "--help";
    std::string_view name = arg, value;
    bool inline_value = false;
    if (arg.rfind("--", 0) == 0) {
      // Only the first "=" splits, so a value may contain more of them: "--scene=a=b" gives the
      // name --scene and the value a=b.
      if (const size_t eq = arg.find('='); eq != std::string_view::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
        inline_value = true;
      }
    } else {
      error = "unexpected argument \"" + std::string(arg) + "\" (every option starts with --)";
      return false;
    }
    const Flag* flag = nullptr;
    // The comparison is of whole names; abbreviations such as --frame are unknown options.
    for (const Flag& f : flags())
      if (name == f.name) flag = &f;
    if (!flag) {
      error = "unknown option " + std::string(name);
      return false;
    }
    // Tests inline_value rather than the value's length, so "--headless=" is refused too.
    if (!flag->value && inline_value) {
      error = std::string(flag->name) + " takes no value";
      return false;
    }
    if (flag->value && !inline_value) {
      if (i + 1 >= argc) {
        error = std::string(flag->name) + " needs a value " + flag->value;
        return false;
      }
      // Advancing i keeps the loop from reading the value as an option. The next argument is taken
      // whatever it looks like, even when it starts with dashes. The view points into argv, and
      // the setters copy what they keep.
      value = argv[++i];
    }
    std::string why;
    if (!flag->set(o, value, why)) {
      // For --fps 0 this reads: --fps: expected a whole number from 1 to 1000, got "0".
      error = std::string(flag->name) + ": " + why;
      return false;
    }
  }
  // With --help or --version, options that clash do not stop the request from being answered.
  // Unknown flags and bad values still do, as they were refused in the loop.
  if (!o.help && !o.version && !check_combination(o, error)) return false;
  out = std::move(o);
  return true;
}

// TIDY_VERSION must expand to a string literal, because it is joined to its neighbour at compile
// time.
std::string version_line() { return "tidyhome " TIDY_VERSION; }

// A fixed literal, not built from flags(): a new row in the table does not change it.
const char* usage_line() {
  return "usage: tidyhome [--headless] [--play FILE] [--scene NAME] [--scene-dir DIR] [--data-dir DIR] [--offline]\n"
         "                [--seed N] [--fps N] [--frames N] [--screenshot FILE] [--window WxH] [--fullscreen]\n"
         "                [--promo-url URL] [--ads-fill P] [--ads-latency S] [--monkey SECONDS] [--autoplay]\n"
         "                [--record FILE] [--contact-sheet DIR] [--check-content] [--help] [--version]";
}

std::string help_text() {
  std::string s =
      std::string(usage_line()) + "\n\nTidy Home " TIDY_VERSION ": a tidying-up game for young children.\n\n";
  for (const Flag& f : flags()) {
    std::string left = std::string("  ") + f.name + (f.value ? std::string(" ") + f.value : "");
    // Pads the left column to 24 characters so the help texts line up: "  --fps N" has 9 and gets
    // 15 spaces. An entry of 24 or more gets two spaces, so it never runs into its help.
    if (left.size() < 24) left.resize(24, ' ');
    else left += "  ";
    s += left + f.help + "\n";
  }
  s += "\nThe game's data (scenes/, assets/) is in $TIDY_ROOT when set, else in ../share/tidyhome beside the\n"
       "folder of the executable, else (a developer's build) in the source folder it was built from.\n"
       "Saves are kept in $XDG_DATA_HOME/TidyHome/tidyhome (default ~/.local/share/...), the picture\n"
       "cache in $XDG_CACHE_HOME/TidyHome/tidyhome (default ~/.cache/...); --data-dir keeps both there.\n"
       "Exit codes: 0 success; 1 a failed expectation, a scene that would not load, broken content or\n"
       "an unwritable file; 2 a bad command line or play script.\n";
  return s;
}

}  // namespace app
