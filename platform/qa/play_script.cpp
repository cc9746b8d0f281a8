// The play-script parser: a tokenizer for one line, then a table of commands that says, for
// each command, its words and its arguments; one generic pass fills a PlayCommand from it.
#include "platform/qa/play_script.h"

#include "platform/core/charconv_compat.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

namespace eng {
namespace {

// --- the command table ---

// What an argument is, and so which field of PlayCommand it fills.
enum class Arg { Text, X, Y, Seconds, Tolerance, Count, Int, OnOff, ShownHidden };

// Optional arguments have to stand last in a row: parse_command stops filling at the first
// optional one the line lacks, so a required argument behind it would go unreported.
struct ArgSpec {
  const char* label;  // as in the usage line
  Arg kind;
  bool optional = false;
};

// One row drives matching, filling and the usage text. Each Arg kind writes one fixed PlayCommand
// field, so a row that used Text twice, or Count together with Int, would overwrite its own value.
struct CommandSpec {
  const char* words;  // the command's fixed words, blank separated
  PlayOp op;
  std::vector<ArgSpec> args;
  // match and unknown_command compare these words, and unknown_command reads split[0] unchecked,
  // so `words` needs at least one word.
  std::vector<std::string> split = {};  // `words` one by one, filled once
};

std::vector<std::string> split_words(const char* words) {
  std::vector<std::string> out;
  std::istringstream in(words);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Built on the first call and constant afterwards, so the row pointers that match returns stay
// valid for the rest of the run.
const std::vector<CommandSpec>& command_table() {
  static const std::vector<CommandSpec> table = [] {
    std::vector<CommandSpec> t = {
        {"scene", PlayOp::Scene, {{"NAME", Arg::Text}}},
        {"wait", PlayOp::Wait, {{"S", Arg::Seconds}}},
        {"frames", PlayOp::Frames, {{"N", Arg::Count}}},
        {"tap", PlayOp::Tap, {{"NAME", Arg::Text}}},
        {"press", PlayOp::Press, {{"NAME", Arg::Text}}},
        {"press-at", PlayOp::PressAt, {{"X", Arg::X}, {"Y", Arg::Y}}},
        {"move", PlayOp::Move, {{"X", Arg::X}, {"Y", Arg::Y}, {"S", Arg::Seconds, true}}},
        {"release", PlayOp::Release, {}},
        {"drag", PlayOp::Drag, {{"NAME", Arg::Text}, {"X", Arg::X}, {"Y", Arg::Y}, {"S", Arg::Seconds, true}}},
        {"key back", PlayOp::KeyBack, {}},
        {"online", PlayOp::Online, {{"on|off", Arg::OnOff}}},
        {"focus", PlayOp::Focus, {{"off|on", Arg::OnOff}}},
        {"ad close", PlayOp::AdClose, {}},
        {"expect log", PlayOp::ExpectLog, {{"TEXT", Arg::Text}}},
        {"expect no-log", PlayOp::ExpectNoLog, {{"TEXT", Arg::Text}}},
        {"expect pref", PlayOp::ExpectPref, {{"KEY", Arg::Text}, {"N", Arg::Int}}},
        {"expect scene", PlayOp::ExpectScene, {{"NAME", Arg::Text}}},
        {"expect ad banner", PlayOp::ExpectBanner, {{"shown|hidden", Arg::ShownHidden}}},
        {"expect at",
         PlayOp::ExpectAt,
         {{"NAME", Arg::Text}, {"X", Arg::X}, {"Y", Arg::Y}, {"TOL", Arg::Tolerance, true}}},
        {"expect active", PlayOp::ExpectActive, {{"NAME", Arg::Text}}},
        {"expect inactive", PlayOp::ExpectInactive, {{"NAME", Arg::Text}}},
        {"expect count", PlayOp::ExpectCount, {{"NAME", Arg::Text}, {"N", Arg::Count}}},
        {"print", PlayOp::Print, {{"NAME", Arg::Text}}},
        {"screenshot", PlayOp::Screenshot, {{"FILE", Arg::Text}}},
        {"set-pref", PlayOp::SetPref, {{"KEY", Arg::Text}, {"N", Arg::Int}}},
    };
    for (CommandSpec& row : t) row.split = split_words(row.words);
    return t;
  }();
  return table;
}

// Optional arguments go in brackets: the row for move gives "move X Y [S]".
std::string usage_of(const CommandSpec& row) {
  std::string u = row.words;
  for (const ArgSpec& a : row.args) u += a.optional ? std::string(" [") + a.label + "]" : std::string(" ") + a.label;
  return u;
}

// --- the tokenizer ---

struct Token {
  // The word with quotes and escapes already resolved. A quoted "" is still a token, with an empty
  // value, so it counts as an argument.
  std::string value;
};

// '\r' counts as a blank, so lines ending in \r\n parse like the others. '\n' is not needed here
// because parse_play_script has already cut the text at it.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Splits one line into words; false with `why` for a malformed quote.
bool tokenize(std::string_view line, std::vector<Token>& out, std::string& why) {
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (is_blank(c)) {
      ++i;
      continue;
    }
    if (c == '#') break;
    Token t;
    if (c == '"') {
      // Kept so that an unterminated quote is reported at the column where it opened, not at the
      // end of the line.
      const size_t open = i++;
      bool closed = false;
      while (i < line.size()) {
        const char q = line[i];
        if (q == '"') {
          closed = true;
          ++i;
          break;
        }
        if (q == '\\') {
          // A backslash as the last character leaves `closed` false, so the line fails below as an
          // unterminated quote.
          if (i + 1 >= line.size()) break;  // unterminated
          const char e = line[i + 1];
          if (e != '"' && e != '\\') {
            why = "unknown escape \"\\" + std::string(1, e) + "\" in quotes at column " + std::to_string(i + 1) +
                  " (only \\\" and \\\\ are escapes)";
            return false;
          }
          t.value += e;
          // Skips the backslash and the escaped character together; otherwise an escaped quote
          // would be seen again and close the text.
          i += 2;
          continue;
        }
        t.value += q;
        ++i;
      }
      if (!closed) {
        why = "unterminated quote (opened at column " + std::to_string(open + 1) + ")";
        return false;
      }
      // Refuses "a"b instead of reading it as two words. A '#' may follow directly, since it
      // starts a comment.
      if (i < line.size() && !is_blank(line[i]) && line[i] != '#') {
        why = "text right after a closing quote at column " + std::to_string(i + 1) + " (put a blank between words)";
        return false;
      }
    } else {
      // '#' ends a word even in its middle: tap a#b names the object a, so a name containing '#'
      // must be quoted.
      while (i < line.size() && !is_blank(line[i]) && line[i] != '#') {
        if (line[i] == '"') {
          why = "quote inside a word at column " + std::to_string(i + 1) + " (quote the whole word)";
          return false;
        }
        t.value += line[i++];
      }
    }
    // An unquoted word is never empty here, because its first character was neither a blank, a
    // quote nor '#'.
    out.push_back(std::move(t));
  }
  return true;
}

// --- strict numbers ---

bool parse_float(const std::string& s, float& out, std::string& why) {
  float v = 0;
  const std::errc ec = num::parse(s, v);
  if (s.empty() || ec == std::errc::invalid_argument) {
    why = "not a number";
    return false;
  }
  // An infinity or NaN is refused even when the parse itself succeeds, so no command carries a
  // coordinate or time that is not finite.
  if (ec == std::errc::result_out_of_range || !std::isfinite(v)) {
    why = "out of range";
    return false;
  }
  out = v;
  return true;
}

// from_chars takes a leading '-' but no '+' and no blanks. It stops at the first character that
// does not fit, so the ptr check is what refuses "12x" and "1.5".
bool parse_int(const std::string& s, int& out, std::string& why) {
  int v = 0;
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, v, 10);
  if (s.empty() || ec == std::errc::invalid_argument || ptr != end) {
    why = "not a whole number";
    return false;
  }
  // Tested after the ptr check: a number too big for int is "out of range", but the same digits
  // followed by a letter are "not a whole number".
  if (ec == std::errc::result_out_of_range) {
    why = "out of range";
    return false;
  }
  out = v;
  return true;
}

// Fills the field of `cmd` that `arg` names; false with `why`.
bool set_arg(const ArgSpec& arg, const std::string& word, PlayCommand& cmd, std::string& why) {
  std::string num_why;
  auto quoted = [&word] { return "\"" + word + "\""; };
  switch (arg.kind) {
    case Arg::Text:
      cmd.text = word;
      return true;
    case Arg::X:
    case Arg::Y:
    case Arg::Seconds:
    case Arg::Tolerance: {
      float v = 0;
      if (!parse_float(word, v, num_why)) {
        why = "bad number " + quoted() + " for " + arg.label + " (" + num_why + ")";
        return false;
      }
      // X and Y may be negative, as world points can be; only times and tolerances are held to
      // zero or more.
      if ((arg.kind == Arg::Seconds || arg.kind == Arg::Tolerance) && v < 0) {
        why = std::string(arg.label) + " must not be negative, got " + quoted();
        return false;
      }
      (arg.kind == Arg::X         ? cmd.x
       : arg.kind == Arg::Y       ? cmd.y
       : arg.kind == Arg::Seconds ? cmd.seconds
                                  : cmd.tolerance) = v;
      return true;
    }
    case Arg::Count:
    case Arg::Int: {
      int v = 0;
      if (!parse_int(word, v, num_why)) {
        why = "bad number " + quoted() + " for " + arg.label + " (" + num_why + ")";
        return false;
      }
      if (arg.kind == Arg::Count && v < 0) {
        why = std::string(arg.label) + " must not be negative, got " + quoted();
        return false;
      }
      cmd.number = v;
      return true;
    }
    case Arg::OnOff:
    case Arg::ShownHidden: {
      const bool onoff = arg.kind == Arg::OnOff;
      const char* yes = onoff ? "on" : "shown";
      const char* no = onoff ? "off" : "hidden";
      // The comparison is exact, so "On" or "1" is refused.
      if (word != yes && word != no) {
        why = std::string("expected ") + yes + " or " + no + ", got " + quoted();
        return false;
      }
      cmd.on = word == yes;
      return true;
    }
  }
  return false;
}

// Finds the command whose words begin the line, the longest match first.
const CommandSpec* match(const std::vector<Token>& tokens, size_t& used) {
  const CommandSpec* best = nullptr;
  size_t best_len = 0;
  for (const CommandSpec& row : command_table()) {
    const std::vector<std::string>& words = row.split;
    // Skipping rows no longer than the best so far makes the longest match win whatever the table
    // order; of two equal rows the first stays.
    if (words.size() > tokens.size() || words.size() <= best_len) continue;
    bool same = true;
    for (size_t i = 0; i < words.size() && same; ++i) same = tokens[i].value == words[i];
    if (same) {
      best = &row;
      best_len = words.size();
    }
  }
  // Tells the caller where the arguments start; 0 when no row matched.
  used = best_len;
  return best;
}

// Needs at least one token. "expect foo" is shown with both words and the expect forms; "jump
// high" is shown as "jump" with the first word of every command.
std::string unknown_command(const std::vector<Token>& tokens) {
  // Name the forms that share the first word ("expect foo": the expect forms), else them all.
  std::string family;
  for (const CommandSpec& row : command_table())
    if (row.split[0] == tokens[0].value) family += (family.empty() ? "" : ", ") + usage_of(row);
  std::string shown = tokens[0].value;
  if (!family.empty() && tokens.size() > 1) shown += " " + tokens[1].value;
  if (!family.empty()) return "unknown command \"" + shown + "\" (known: " + family + ")";
  std::vector<std::string> firsts;
  for (const CommandSpec& row : command_table()) {
    const std::string& first = row.split[0];
    // Several rows share a first word such as "expect"; each is listed once, in table order.
    if (std::find(firsts.begin(), firsts.end(), first) == firsts.end()) firsts.push_back(first);
  }
  std::string all;
  for (const std::string& f : firsts) all += (all.empty() ? "" : ", ") + f;
  return "unknown command \"" + shown + "\" (commands: " + all + ")";
}

// Parses one line of tokens into `cmd`; false with `why`.
bool parse_command(const std::vector<Token>& tokens, PlayCommand& cmd, std::string& why) {
  size_t used = 0;
  const CommandSpec* row = match(tokens, used);
  if (!row) {
    why = unknown_command(tokens);
    return false;
  }
  cmd.op = row->op;
  auto usage = [row] { return " (usage: " + usage_of(*row) + ")"; };
  size_t t = used;
  for (const ArgSpec& arg : row->args) {
    if (t >= tokens.size()) {
      // The field keeps its PlayCommand default: "move 1 2" leaves seconds at 0.5.
      if (arg.optional) break;
      why = std::string(row->words) + ": missing " + arg.label + usage();
      return false;
    }
    std::string arg_why;
    if (!set_arg(arg, tokens[t].value, cmd, arg_why)) {
      why = std::string(row->words) + ": " + arg_why + usage();
      return false;
    }
    ++t;
  }
  // Catches a forgotten pair of quotes: tap Big Button fills the text with Big and then fails on
  // "Button".
  if (t < tokens.size()) {
    why = std::string(row->words) + ": unexpected argument \"" + tokens[t].value + "\"" + usage();
    return false;
  }
  return true;
}

}  // namespace

// The returned pointer refers to a string literal in the table, so the caller need not copy or
// free it.
const char* play_op_name(PlayOp op) {
  for (const CommandSpec& row : command_table())
    if (row.op == op) return row.words;
  return "?";
}

// Stops at the first fault. The script is built in a local and moved into the result only at the
// end, so an error never comes with half a script.
PlayParseResult parse_play_script(std::string_view text, const std::string& file_label) {
  PlayParseResult result;
  PlayScript script;
  script.file = file_label;
  int line_no = 0;
  size_t pos = 0;
  // With <= an empty text still makes one pass and gives a valid script without commands. After
  // the last line pos becomes size + 1, which ends the loop.
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    const std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;
    // Counted before anything can be skipped, so blank and comment lines keep the numbers in step
    // with an editor.
    ++line_no;

    std::vector<Token> tokens;
    std::string why;
    PlayCommand cmd;
    cmd.line = line_no;
    // The order matters: parse_command runs only on a line that was split without error and has a
    // token, which match's error path relies on.
    if (!tokenize(line, tokens, why) || (!tokens.empty() && !parse_command(tokens, cmd, why))) {
      result.error = file_label + ":" + std::to_string(line_no) + ": " + why;
      return result;
    }
    if (!tokens.empty()) script.commands.push_back(std::move(cmd));
  }
  result.script = std::move(script);
  return result;
}

PlayParseResult load_play_script(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    PlayParseResult r;
    r.error = path + ": cannot read the play script (" + std::generic_category().message(errno) + ")";
    return r;
  }
  std::ostringstream ss;
  // An empty file inserts nothing and sets ss's fail bit, but str() still returns "", which parses
  // as a script with no commands.
  ss << in.rdbuf();
  return parse_play_script(ss.str(), path);
}

}  // namespace eng
