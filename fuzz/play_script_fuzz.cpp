// Play scripts: any text either parses or gives one "FILE:LINE: what" error; a script that
// parses, written back command by command (names quoted as the recorder quotes them, numbers in
// their shortest form), parses into the very same commands.
#include <cstring>
#include <string>

#include "fuzz/harnesses.h"
#include "platform/core/math.h"
#include "platform/qa/play_script.h"
#include "platform/qa/recorder.h"

namespace tidy_fuzz {
namespace {

using eng::PlayCommand;
using eng::PlayOp;

// Writes one command as a script line: the op's name, then its fields, each after one space. The
// fields and their order in each case have to match what the parser reads for that op; a Drag, for
// one, is text, x, y, seconds. There is no default case, so an op without a case here would come
// out as its bare name.
std::string line_of(const PlayCommand& c) {
  std::string s = eng::play_op_name(c.op);
  auto text = [&] { s += " " + eng::PlayScriptWriter::quote(c.text); };
  auto num = [&](float v) { s += " " + eng::str(v); };
  auto whole = [&] { s += " " + std::to_string(c.number); };
  switch (c.op) {
    case PlayOp::Scene:
    case PlayOp::Tap:
    case PlayOp::Press:
    case PlayOp::ExpectLog:
    case PlayOp::ExpectNoLog:
    case PlayOp::ExpectScene:
    case PlayOp::ExpectActive:
    case PlayOp::ExpectInactive:
    case PlayOp::Print:
    case PlayOp::Screenshot:
      text();
      break;
    case PlayOp::Wait:
      num(c.seconds);
      break;
    case PlayOp::Frames:
      whole();
      break;
    case PlayOp::PressAt:
      num(c.x);
      num(c.y);
      break;
    case PlayOp::Move:
      num(c.x);
      num(c.y);
      num(c.seconds);
      break;
    case PlayOp::Drag:
      text();
      num(c.x);
      num(c.y);
      num(c.seconds);
      break;
    case PlayOp::Release:
    case PlayOp::KeyBack:
    case PlayOp::AdClose:
      break;
    case PlayOp::Online:
    case PlayOp::Focus:
      s += c.on ? " on" : " off";
      break;
    case PlayOp::ExpectBanner:
      s += c.on ? " shown" : " hidden";
      break;
    case PlayOp::ExpectPref:
    case PlayOp::SetPref:
    case PlayOp::ExpectCount:
      text();
      whole();
      break;
    case PlayOp::ExpectAt:
      text();
      num(c.x);
      num(c.y);
      num(c.tolerance);
      break;
  }
  return s;
}

// Floats are compared exactly, because the written form has to read back to the same value. The
// line number is left out: the rewritten script has one command per line, while the input may have
// had gaps between them.
bool same(const PlayCommand& a, const PlayCommand& b) {
  return a.op == b.op && a.text == b.text && a.x == b.x && a.y == b.y && a.seconds == b.seconds &&
         a.tolerance == b.tolerance && a.number == b.number && a.on == b.on;
}

}  // namespace

int play_script(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const eng::PlayParseResult r = eng::parse_play_script(text, "fuzz.play");
  if (!r.ok()) {
    const std::string& e = r.error;
    // The prefix "fuzz.play:" is 10 characters long, so the line number starts at index 10.
    size_t digits = 0;
    while (10 + digits < e.size() && e[10 + digits] >= '0' && e[10 + digits] <= '9') ++digits;
    // At least one digit, then ": ", then at least one character of reason. For "fuzz.play:7: x"
    // digits is 1, the ": " sits at 11 and the size 14 is more than 13. The digits test comes
    // before compare, whose start is then within the string.
    if (e.rfind("fuzz.play:", 0) != 0 || digits == 0 || e.compare(10 + digits, 2, ": ") != 0 || e.size() <= 12 + digits)
      broken("play_script", "an error without FILE:LINE: and a reason", e.c_str());
    return 0;
  }
  std::string again;
  // Starting from 0 makes the first command's line at least 1, and two commands on one line are
  // reported too.
  int last_line = 0;
  for (const PlayCommand& c : r.script->commands) {
    if (c.line <= last_line) broken("play_script", "command lines out of order");
    last_line = c.line;
    again += line_of(c) + "\n";
  }
  const eng::PlayParseResult back = eng::parse_play_script(again, "again.play");
  if (!back.ok()) broken("play_script", "a command written back does not parse", back.error.c_str());
  // Counts are compared first, since the loop below uses one index for both lists.
  if (back.script->commands.size() != r.script->commands.size())
    broken("play_script", "written back, the command count changed");
  for (size_t i = 0; i < back.script->commands.size(); ++i)
    if (!same(back.script->commands[i], r.script->commands[i]))
      broken("play_script", "a command written back reads as another", line_of(r.script->commands[i]).c_str());
  return 0;
}

}  // namespace tidy_fuzz
