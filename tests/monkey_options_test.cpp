// The command line of the robustness tools: --monkey SECONDS, --autoplay and --record FILE, their
// values and the flags they do not go with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

namespace {

// Feeds argument lists to app::parse_options and checks the verdict and the exact error text. Each
// table row goes through parse(), which returns the verdict, the filled options and the error
// together, so nothing carries over from one row to the next. After the table, two single calls
// look at a refused pairing and at the values that an accepted line leaves in the options.
struct Parsed {
  bool ok;
  app::Options opt;
  std::string error;
};

// Takes the list by value because it puts a program name in front: as in main's argv, element 0 is
// not an option, and the count passed on includes it.
Parsed parse(std::vector<const char*> args) {
  args.insert(args.begin(), "tidyhome");
  Parsed p;
  p.ok = app::parse_options(static_cast<int>(args.size()), args.data(), p.opt, p.error);
  return p;
}

TEST(MonkeyOptions, ValuesAndCombinations) {
  struct Case {
    std::vector<const char*> args;
    const char* error;  // empty: accepted
  };
  const Case cases[] = {
      {{"--headless", "--monkey", "180", "--seed", "7", "--scene", "bedroom"}, ""},
      {{"--headless", "--monkey=0.5"}, ""},
      {{"--headless", "--play", "a.play", "--monkey", "60"}, ""},
      {{"--record", "session.play"}, ""},
      {{"--headless", "--play", "a.play", "--record", "b.play"}, ""},
      {{"--monkey", "0"}, "--monkey: expected seconds above 0 and at most 10000000, got \"0\""},
      {{"--monkey", "-3"}, "--monkey: expected seconds above 0 and at most 10000000, got \"-3\""},
      {{"--monkey", "ten"}, "--monkey: expected seconds above 0 and at most 10000000, got \"ten\""},
      {{"--monkey", "1e9"}, "--monkey: expected seconds above 0 and at most 10000000, got \"1e9\""},
      {{"--monkey"}, "--monkey needs a value SECONDS"},
      {{"--record", ""}, "--record: needs a file name"},
      {{"--monkey", "5", "--frames", "10"}, "--frames does not go with --monkey (SECONDS says how long to play)"},
      {{"--monkey", "5", "--record", "x.play"},
       "--record does not go with --monkey (a monkey run is replayed by its --monkey, --seed and --scene)"},
      {{"--monkey", "5", "--check-content"}, "--monkey does not go with --contact-sheet or --check-content"},
      {{"--record", "x.play", "--contact-sheet", "assets"},
       "--record does not go with --contact-sheet or --check-content"},
      {{"--play", "x.play", "--record", "x.play"}, "--record would overwrite the --play script"},
      {{"--headless", "--autoplay", "--scene", "selection", "--seed", "3"}, ""},
      {{"--headless", "--play", "a.play", "--autoplay", "--record", "b.play"}, ""},
      {{"--autoplay=1"}, "--autoplay takes no value"},
      {{"--autoplay", "--monkey", "5"}, "--autoplay and --monkey are separate runs"},
      {{"--autoplay", "--frames", "10"}, "--frames does not go with --autoplay (it plays until the room is finished)"},
      {{"--autoplay", "--check-content"}, "--autoplay does not go with --contact-sheet or --check-content"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    SCOPED_TRACE(line);
    const Parsed p = parse(c.args);
    // An empty expected error means two things at once: the parse succeeds and leaves p.error
    // empty. For "--monkey 0" the text is not empty, so ok must be false and the whole message
    // must match; rewording a message in the parser means changing its row here.
    EXPECT_EQ(p.ok, std::string(c.error).empty());
    EXPECT_EQ(p.error, c.error);
  }
  // The same flags without --record are accepted just below, so the refusal comes from the pairing
  // and not from 90.5.
  const Parsed p = parse({"--headless", "--monkey", "90.5", "--record", "r.play"});
  EXPECT_FALSE(p.ok);
  const Parsed q = parse({"--headless", "--monkey", "90.5"});
  // Fatal on failure, because the next line dereferences monkey, which a refused line need not
  // have set.
  ASSERT_TRUE(q.ok);
  // 90.5 has an exact binary form, so plain equality is sound here.
  EXPECT_EQ(*q.opt.monkey, 90.5);
  EXPECT_EQ(q.opt.effective_seed(), 1u);  // headless: the same run every time
}

}  // namespace
