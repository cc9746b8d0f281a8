// What an installed game relies on: the per-user folders (the XDG variables, their empty and
// relative values, the home fallback), where its data is found, and its version.
#include "platform/core/user_dirs.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/data_folders.h"
#include "app/options.h"

namespace {

// Sets (or, with nullopt, unsets) an environment variable for one test and puts it back after.
class EnvVar {
 public:
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    // Copied into a string before the change, because setenv or unsetenv may invalidate the
    // pointer that getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    // An empty string sets the variable to an empty value, while nullopt removes it; the folder
    // cases rely on the two being different.
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  // A variable that did not exist before is removed again rather than left empty. As this runs in
  // the destructor, it also happens when a test returns early.
  ~EnvVar() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }
  // A copy would restore the variable a second time, perhaps in the middle of another test.
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  // Just the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

struct DirCase {
  const char* what;
  std::optional<std::string> data_home, cache_home, home;
  std::string data, cache;  // expected; "<pw>" stands for the account's home from the password database
};

// Asks the password database and ignores HOME, as the cases without a usable HOME need. The entry
// lives in storage that a later call may overwrite, so the path is returned as a string of its
// own; no entry gives an empty one.
std::string account_home() {
  const passwd* pw = getpwuid(getuid());
  return pw && pw->pw_dir ? pw->pw_dir : "";
}

// With an account home of /home/kid, "<pw>/.cache" becomes "/home/kid/.cache". Text without the
// mark at its start is returned unchanged.
std::string expand(std::string s) {
  if (s.rfind("<pw>", 0) == 0) s = account_home() + s.substr(4);
  return s;
}

class UserDirs : public ::testing::TestWithParam<DirCase> {};

TEST_P(UserDirs, FollowTheXdgRules) {
  const DirCase& c = GetParam();
  // All three variables are fixed for every case, so the settings of whoever runs the tests cannot
  // change the outcome.
  EnvVar d("XDG_DATA_HOME", c.data_home), k("XDG_CACHE_HOME", c.cache_home), h("HOME", c.home);
  EXPECT_EQ(eng::user_data_dir(), expand(c.data));
  EXPECT_EQ(eng::user_cache_dir(), expand(c.cache));
}

// An absolute XDG value wins; an unset, empty or relative one falls back to HOME, and an unset or
// empty HOME to the account's home. Trailing slashes are dropped, and "/" must not produce a
// double slash.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserDirs,
    ::testing::Values(DirCase{"set", "/x/data", "/x/cache", "/home/kid", "/x/data/TidyHome/tidyhome",
                              "/x/cache/TidyHome/tidyhome"},
                      DirCase{"unset", std::nullopt, std::nullopt, "/home/kid",
                              "/home/kid/.local/share/TidyHome/tidyhome", "/home/kid/.cache/TidyHome/tidyhome"},
                      // An empty value once put the save folder at the filesystem root.
                      DirCase{"empty", "", "", "/home/kid", "/home/kid/.local/share/TidyHome/tidyhome",
                              "/home/kid/.cache/TidyHome/tidyhome"},
                      DirCase{"relative", "data", "./cache", "/home/kid", "/home/kid/.local/share/TidyHome/tidyhome",
                              "/home/kid/.cache/TidyHome/tidyhome"},
                      DirCase{"trailing slashes", "/x/data//", "/x/cache/", "/home/kid/", "/x/data/TidyHome/tidyhome",
                              "/x/cache/TidyHome/tidyhome"},
                      DirCase{"root", "/", "/", "/", "/TidyHome/tidyhome", "/TidyHome/tidyhome"},
                      DirCase{"no HOME", std::nullopt, "", std::nullopt, "<pw>/.local/share/TidyHome/tidyhome",
                              "<pw>/.cache/TidyHome/tidyhome"},
                      DirCase{"empty HOME", "", std::nullopt, "", "<pw>/.local/share/TidyHome/tidyhome",
                              "<pw>/.cache/TidyHome/tidyhome"}),
    [](const auto& p) {
      std::string n = p.param.what;
      // GoogleTest does not accept spaces in case names, so "no HOME" becomes "no_HOME". The names
      // must still differ after this replacement.
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(RasterCacheDir, InsideAGivenDataFolderElseInTheCacheFolder) {
  EnvVar d("XDG_DATA_HOME", "/x/data"), k("XDG_CACHE_HOME", "/x/cache");
  app::Options given;
  // With a data folder given, the cache must stay inside it even though XDG_CACHE_HOME is set.
  given.data_dir = "/tmp/portable";
  EXPECT_EQ(app::raster_cache_dir(given), "/tmp/portable/raster-cache");
  EXPECT_EQ(app::raster_cache_dir(app::Options{}), "/x/cache/TidyHome/tidyhome/raster-cache");
}

}  // namespace

namespace {

TEST(DataRoot, TidyRootOverridesElseTheErrorSaysWhereItLooked) {
  {
    // The inner block ends this setting before the next one begins. The folder need not exist: the
    // value is expected back as given.
    EnvVar r("TIDY_ROOT", "/somewhere/tidyhome");
    std::string error;
    EXPECT_EQ(app::find_data_root(error), "/somewhere/tidyhome");
  }
  // The test program lives in neither an installed tree nor the game's own build folder.
  EnvVar r("TIDY_ROOT", "");
  std::string error;
  // An empty result means failure, and an empty TIDY_ROOT counts as not set. The message must name
  // both the installed location and the variable that overrides it.
  EXPECT_EQ(app::find_data_root(error), "");
  EXPECT_NE(error.find("share/tidyhome"), std::string::npos) << error;
  EXPECT_NE(error.find("TIDY_ROOT"), std::string::npos) << error;
}

}  // namespace

namespace {

TEST(Version, FromTheBuildOnItsOwnLineAndInTheHelp) {
  app::Options o;
  std::string error;
  const char* argv[] = {"tidyhome", "--version"};
  ASSERT_TRUE(app::parse_options(2, argv, o, error)) << error;
  EXPECT_TRUE(o.version);
  EXPECT_EQ(app::version_line(), std::string("tidyhome ") + TIDY_VERSION);
  EXPECT_NE(app::help_text().find(std::string("Tidy Home ") + TIDY_VERSION), std::string::npos);
  // The option is a plain switch, so a value attached to it is an error rather than being ignored.
  const char* bad[] = {"tidyhome", "--version=2"};
  EXPECT_FALSE(app::parse_options(2, bad, o, error));
  EXPECT_EQ(error, "--version takes no value");
}

}  // namespace
