// Play scripts: the text format of tests/scenarios/*.play, parsed into commands.
//
// One command a line; `#` outside double quotes starts a comment; blank lines are skipped.
// Words are separated by blanks; a name or text with blanks stands in double quotes, inside
// which \" is a quote and \\ a backslash (no other escapes). Numbers are read strictly: the
// whole word must be a finite decimal number (ints for counts and preference values).
// Every fault is reported as "FILE:LINE: what was wrong" and nothing is returned then.
//
// The commands (points are world coordinates, times seconds of unscaled time):
//   scene NAME                 wait S                  frames N
//   tap NAME                   press NAME              press-at X Y
//   move X Y [S]               release                 drag NAME X Y [S]
//   key back                   online on|off           ad close
//   focus off|on               (the app goes to the background / comes back)
//   expect log TEXT            expect no-log TEXT      expect pref KEY N
//   expect scene NAME          expect ad banner shown|hidden
//   expect at NAME X Y [TOL]   expect active NAME      expect inactive NAME
//   expect count NAME N        print NAME
//   screenshot FILE            (a PNG of the last frame drawn)
//   set-pref KEY N             (writes a preference now, e.g. saved progress before `scene`)
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class PlayOp {
  Scene,
  Wait,
  Frames,
  Tap,
  Press,
  PressAt,
  Move,
  Release,
  Drag,
  KeyBack,
  Online,
  Focus,
  AdClose,
  ExpectLog,
  ExpectNoLog,
  ExpectPref,
  ExpectScene,
  ExpectBanner,
  ExpectAt,
  ExpectActive,
  ExpectInactive,
  ExpectCount,
  Print,
  Screenshot,
  SetPref
};

// One parsed command. Only the fields its command uses are set; the others keep their defaults.
struct PlayCommand {
  PlayOp op = PlayOp::Frames;
  int line = 0;             // 1-based line in the script file
  std::string text;         // NAME, TEXT, KEY or FILE
  float x = 0, y = 0;       // a world point
  float seconds = 0.5f;     // wait S; move and drag S (default 0.5)
  float tolerance = 0.01f;  // expect at TOL
  int number = 0;           // frames N, expect count N, expect pref / set-pref N
  bool on = false;          // online on, focus on, expect ad banner shown
};

struct PlayScript {
  std::string file;  // the label errors and failures start with
  std::vector<PlayCommand> commands;
};

struct PlayParseResult {
  std::optional<PlayScript> script;
  std::string error;  // "FILE:LINE: ..." when script is empty
  bool ok() const { return script.has_value(); }
};

// Parses the text of a play script; `file_label` names it in errors.
PlayParseResult parse_play_script(std::string_view text, const std::string& file_label);

// Reads and parses a script file; an unreadable file is an error naming it.
PlayParseResult load_play_script(const std::string& path);

// The command's words as written in a script ("expect at", "key back"), for messages.
const char* play_op_name(PlayOp op);

}  // namespace eng
