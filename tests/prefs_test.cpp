// Preferences: durable at once, and a bad file is set aside rather than crashing or lost.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/prefs.h"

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
  if (GetParam().content) std::ofstream(file) << GetParam().content;
  else fs::create_directories(file / "inside");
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
  EXPECT_FALSE(parse_prefs("{\"a\": 18446744073709551615}", out, why));
  EXPECT_FALSE(parse_prefs("", out, why));
}

namespace {
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct QuietLog {
  Log log;
  std::vector<std::string> errors;
  QuietLog() {
    log.set_stdout(false);
    log.add_sink([this](LogLevel l, const std::string& t) {
      if (l == LogLevel::Error) errors.push_back(t);
    });
  }
};
}  // namespace

// Two copies of the game (a double click on the icon) each save hundreds of times while a third
// reads the file: every read is a whole saved file, and neither copy undoes the other's keys.
TEST(Prefs, TwoCopiesSavingAtOnceNeverLeaveAPartFileOrLoseTheOthersKeys) {
  auto dir = fresh_dir("twocopies");
  const fs::path file = dir / "prefs.json";
  {
    Prefs first(file, nullptr);
    first.set_int("level2_saves", 1);
  }
  constexpr int kSaves = 300;
  pid_t kids[2];
  for (int c = 0; c < 2; ++c) {
    kids[c] = ::fork();
    ASSERT_GE(kids[c], 0);
    if (kids[c] == 0) {
      Prefs p(file, nullptr);
      const std::string mine = c == 0 ? "copy_a" : "copy_b";
      for (int i = 1; i <= kSaves; ++i) {
        p.set_int(mine, i);
        if (i == kSaves / 2) p.set_int(c == 0 ? "level3_saves" : "level4_saves", 1);
      }
      ::_exit(0);
    }
  }
  int reads = 0, bad = 0, running = 2;
  std::string last_bad;
  while (running > 0) {
    std::string text, why;
    bool absent = false;
    std::map<std::string, int> v;
    ++reads;
    if (!read_prefs_text(file, Prefs::kMaxFileBytes, text, why, absent) || !parse_prefs(text, v, why) ||
        v.count("level2_saves") == 0) {
      ++bad;
      last_bad = why + ": " + text;
    }
    for (auto& k : kids) {
      int status = 0;
      if (k > 0 && ::waitpid(k, &status, WNOHANG) == k) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        k = 0;
        --running;
      }
    }
  }
  EXPECT_GT(reads, 100);
  EXPECT_EQ(bad, 0) << "of " << reads << " reads; the last: " << last_bad;
  QuietLog l;
  Prefs after(file, &l.log);
  EXPECT_TRUE(l.errors.empty());
  const std::map<std::string, int> want{
      {"copy_a", kSaves}, {"copy_b", kSaves}, {"level2_saves", 1}, {"level3_saves", 1}, {"level4_saves", 1}};
  EXPECT_EQ(after.values(), want);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"prefs.json", "prefs.json.lock"}));
  fs::remove_all(dir);
}

// A copy that loaded before another saved keeps the other's keys when it saves its own.
TEST(Prefs, ASaveAppliesOnlyTheKeysThisCopyChanged) {
  auto dir = fresh_dir("merge");
  const fs::path file = dir / "prefs.json";
  Prefs a(file, nullptr), b(file, nullptr);
  a.set_int("level2_saves", 1);
  b.set_int("rateUsCheck", 3);
  EXPECT_EQ(b.get_int("level2_saves"), 1);
  a.set_int("rateUsCheck", 4);  // the same key: the last save wins
  Prefs c(file, nullptr);
  EXPECT_EQ(c.values(), (std::map<std::string, int>{{"level2_saves", 1}, {"rateUsCheck", 4}}));
  fs::remove_all(dir);
}

// Links planted in the data folder, where the temporary file used to be or as the file itself,
// are never written through, and the saved file is a regular file.
TEST(Prefs, PlantedLinksAreNotWrittenThrough) {
  auto dir = fresh_dir("links");
  const fs::path outside = dir / "outside.txt";
  std::ofstream(outside) << "precious";
  fs::create_directories(dir / "data");
  const fs::path file = dir / "data" / "prefs.json";
  fs::create_symlink(outside, dir / "data" / "prefs.json.tmp");
  {
    Prefs p(file, nullptr);
    p.set_int("level2_saves", 1);
  }
  EXPECT_EQ(slurp(outside), "precious");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));

  // The file itself replaced by a link: set aside (the link, not what it points at), and the
  // next save makes a regular file again.
  fs::remove(file);
  fs::create_symlink(outside, file);
  QuietLog l;
  Prefs q(file, &l.log);
  EXPECT_EQ(l.errors.size(), 1u);
  EXPECT_TRUE(q.values().empty());
  q.set_int("level3_saves", 1);
  EXPECT_EQ(slurp(outside), "precious");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "data" / "prefs.json.corrupt-1")));
  fs::remove_all(dir);
}

// What is not a small regular file is refused at once: a link to an endless device, a pipe with
// no writer, a file past the size cap.
struct NotAFile {
  const char* name;
  void (*make)(const fs::path& file);
  const char* reason;
};

class PrefsNotAFile : public ::testing::TestWithParam<NotAFile> {};

TEST_P(PrefsNotAFile, IsSetAsideWithItsReasonWithoutReadingIt) {
  auto dir = fresh_dir(GetParam().name);
  const fs::path file = dir / "prefs.json";
  GetParam().make(file);
  QuietLog l;
  Prefs p(file, &l.log);
  ASSERT_EQ(l.errors.size(), 1u);
  EXPECT_NE(l.errors[0].find(GetParam().reason), std::string::npos) << l.errors[0];
  EXPECT_TRUE(p.values().empty());
  EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
  p.set_int("level2_saves", 1);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrefsNotAFile,
    ::testing::Values(NotAFile{"devzero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, "a link"},
                      NotAFile{"fifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); },
                               "not a regular file"},
                      NotAFile{"oversize",
                               [](const fs::path& f) {
                                 std::ofstream out(f);
                                 out << "{\"level2_saves\": 1" << std::string(Prefs::kMaxFileBytes, ' ') << "}";
                               },
                               "larger than 1048576 bytes"}),
    [](const ::testing::TestParamInfo<NotAFile>& p) { return std::string(p.param.name); });

TEST(Prefs, ASetAsideFileNeverOverwritesAnOlderOne) {
  auto dir = fresh_dir("aside");
  const fs::path file = dir / "prefs.json";
  for (int n = 1; n <= 999; ++n) std::ofstream(dir / ("prefs.json.corrupt-" + std::to_string(n))) << "old " << n;
  std::ofstream(file) << "torn {";
  QuietLog l;
  Prefs p(file, &l.log);
  ASSERT_EQ(l.errors.size(), 1u);
  EXPECT_NE(l.errors[0].find("prefs.json.corrupt-1000"), std::string::npos) << l.errors[0];
  EXPECT_EQ(slurp(dir / "prefs.json.corrupt-1000"), "torn {");
  EXPECT_EQ(slurp(dir / "prefs.json.corrupt-999"), "old 999");
  EXPECT_EQ(slurp(dir / "prefs.json.corrupt-1"), "old 1");
  fs::remove_all(dir);
}

// One bad value still sets the file aside and says so, but every other key is kept, so a
// single bad value no longer locks the rooms again.
TEST(Prefs, OneBadValueKeepsEveryValidKey) {
  auto dir = fresh_dir("onebad");
  const fs::path file = dir / "prefs.json";
  const std::string text = "{\"level2_saves\": 1, \"rateUsCheck\": 1.5, \"level3_saves\": 1, \"size\": 99999999999}";
  std::ofstream(file) << text;
  const std::map<std::string, int> kept{{"level2_saves", 1}, {"level3_saves", 1}};
  {
    QuietLog l;
    Prefs p(file, &l.log);
    ASSERT_EQ(l.errors.size(), 1u);
    EXPECT_NE(l.errors[0].find("\"rateUsCheck\""), std::string::npos) << l.errors[0];
    EXPECT_EQ(p.values(), kept);
    EXPECT_EQ(slurp(dir / "prefs.json.corrupt-1"), text);
  }
  QuietLog again;
  Prefs q(file, &again.log);
  EXPECT_TRUE(again.errors.empty());
  EXPECT_EQ(q.values(), kept);
  fs::remove_all(dir);
}

// A copy killed between creating its temporary file and renaming it leaves the file behind; the
// next start clears it away.
TEST(Prefs, TemporaryFilesOfAKilledSaveAreClearedAtStart) {
  auto dir = fresh_dir("stale");
  const fs::path file = dir / "prefs.json";
  std::ofstream(dir / "prefs.json.tmp-123-00000000deadbeef") << "{\"level2_";
  std::ofstream(dir / "other.txt") << "not ours";
  Prefs p(file, nullptr);
  EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp-123-00000000deadbeef"));
  EXPECT_TRUE(fs::exists(dir / "other.txt"));
  fs::remove_all(dir);
}
