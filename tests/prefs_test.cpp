// Preferences: durable at once, and a bad file is set aside rather than crashing or lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/log.h"
#include "platform/prefs.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {
fs::path fresh_dir(const std::string& name) {
  fs::path d = fs::temp_directory_path() / ("tidyhome-prefs-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}
}  // namespace

TEST(Prefs, AbsentKeyReadsZeroAndSetIsDurableAtOnce) {
  auto dir = fresh_dir("basic");
  Log log;
  log.set_stdout(false);
  {
    Prefs p(dir / "prefs.json", &log);
    EXPECT_EQ(p.get_int("level2_saves"), 0);
    p.set_int("level2_saves", 1);
    p.set_int("rateUsCheck", -3);
    EXPECT_EQ(p.get_int("level2_saves"), 1);
    // Already on disk, without any flush.
    Prefs again(dir / "prefs.json", &log);
    EXPECT_EQ(again.get_int("level2_saves"), 1);
    EXPECT_EQ(again.get_int("rateUsCheck"), -3);
  }
  EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));
  fs::remove_all(dir);
}

struct Corrupt {
  const char* name;
  const char* content;  // null: a directory in the file's place
};

class PrefsCorrupt : public ::testing::TestWithParam<Corrupt> {};

TEST_P(PrefsCorrupt, IsSetAsideLoggedOnceAndDefaultsUsed) {
  auto dir = fresh_dir(GetParam().name);
  const fs::path file = dir / "prefs.json";
  if (GetParam().content)
    std::ofstream(file) << GetParam().content;
  else
    fs::create_directories(file / "inside");
  Log log;
  log.set_stdout(false);
  int errors = 0;
  log.add_sink([&](LogLevel l, const std::string&) { errors += l == LogLevel::Error; });
  Prefs p(file, &log);
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(p.get_int("level2_saves"), 0);
  EXPECT_TRUE(fs::exists(dir / "prefs.json.corrupt-1"));
  // The game goes on saving normally.
  p.set_int("level3_saves", 1);
  Prefs again(file, &log);
  EXPECT_EQ(again.get_int("level3_saves"), 1);
  EXPECT_EQ(errors, 1);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Table, PrefsCorrupt,
                         ::testing::Values(Corrupt{"truncated", "{\"level2_saves\": 1, \"lev"},
                                           Corrupt{"garbage", "\x7f\x45\x4c\x46 garbage \x01\x02"},
                                           Corrupt{"notobject", "[1, 2, 3]"},
                                           Corrupt{"notint", "{\"level2_saves\": \"yes\"}"},
                                           Corrupt{"huge", "{\"level2_saves\": 99999999999}"},
                                           Corrupt{"directory", nullptr}),
                         [](const ::testing::TestParamInfo<Corrupt>& p) { return std::string(p.param.name); });

TEST(Prefs, ParserAcceptsOnlyAnObjectOfIntegers) {
  std::map<std::string, int> out;
  std::string why;
  EXPECT_TRUE(parse_prefs("{}", out, why));
  EXPECT_TRUE(parse_prefs("{\"a\": 1, \"b\": -2}", out, why));
  EXPECT_EQ(out.at("b"), -2);
  EXPECT_FALSE(parse_prefs("{\"a\": 1.5}", out, why));
  EXPECT_FALSE(parse_prefs("", out, why));
}
