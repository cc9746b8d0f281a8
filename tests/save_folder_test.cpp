// The save folder of a run: a player's start never stops for want of one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/save_folder.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one test and puts the old value back.
class EnvVar {
 public:
  // Passing nullopt unsets the variable, which is not the same as setting it to "". The old value
  // is copied into a string first, because the pointer from getenv may no longer hold after setenv
  // or unsetenv.
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  // A variable that was not set before is unset again, not left behind as an empty one.
  ~EnvVar() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests here pass string
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

// The process id keeps test processes running side by side apart. Within one process every call
// gives the same path, so each test removes the folder at its end; one left over does not make the
// next call fail.
fs::path scratch() {
  fs::path d = fs::temp_directory_path() / ("tidyhome-savefolder-" + std::to_string(::getpid()));
  fs::create_directories(d);
  std::ofstream(d / "a-file") << "x";  // a folder cannot be made under a file, not even by root
  return d;
}

}  // namespace

struct NoFolderCase {
  const char* name;
  std::optional<std::string> xdg_data_home;  // relative to the scratch folder; "" stays empty
  std::optional<std::string> home;
  const char* named;  // what the warning names
};

class SaveFolderMissing : public ::testing::TestWithParam<NoFolderCase> {};

TEST_P(SaveFolderMissing, APlayersStartGoesOnInMemoryWithOneWarning) {
  const fs::path d = scratch();
  const auto& c = GetParam();
  // Nullopt and "" pass through unchanged, so a row can tell an unset variable from an empty one;
  // "a-file/share" becomes that path inside the scratch folder.
  auto under = [&](const std::optional<std::string>& v) -> std::optional<std::string> {
    if (!v || v->empty()) return v;
    return (d / *v).string();
  };
  // Both variables are set before the call, so the machine's real data and home folders play no
  // part.
  EnvVar xdg("XDG_DATA_HOME", under(c.xdg_data_home));
  EnvVar home("HOME", under(c.home));
  app::SaveFolder out;
  std::string error;
  // Success with an empty dir is how a run kept in memory is reported; only the warning tells it
  // from a normal start.
  ASSERT_TRUE(app::choose_save_folder("", false, out, error)) << error;
  EXPECT_TRUE(out.dir.empty());
  // Only the end of the path is looked for, since the scratch folder's name changes with the
  // process.
  EXPECT_NE(out.warning.find(c.named), std::string::npos) << out.warning;
  EXPECT_NE(out.warning.find("progress is kept for this session only"), std::string::npos) << out.warning;
  fs::remove_all(d);
}

// The first row leaves HOME unset, so XDG_DATA_HOME alone decides; the other two fall back to
// .local/share under HOME. The lambda turns each row's name into the test's name, so names must be
// unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, SaveFolderMissing,
    ::testing::Values(NoFolderCase{"XdgUnderAFile", "a-file/share", std::nullopt, "a-file/share/TidyHome/tidyhome"},
                      // An empty variable counts as unset: the home folder's default, never "/".
                      NoFolderCase{"XdgEmptyHomeUnderAFile", "", "a-file/home", "a-file/home/.local/share"},
                      NoFolderCase{"NoXdgHomeIsAFile", std::nullopt, "a-file", "a-file/.local/share"}),
    [](const ::testing::TestParamInfo<NoFolderCase>& p) { return std::string(p.param.name); });

TEST(SaveFolder, AFolderThatCanBeMadeIsUsedWithoutAWord) {
  const fs::path d = scratch();
  EnvVar xdg("XDG_DATA_HOME", (d / "share").string());
  app::SaveFolder out;
  std::string error;
  ASSERT_TRUE(app::choose_save_folder("", false, out, error));
  EXPECT_EQ(out.dir, (d / "share/TidyHome/tidyhome").string());
  EXPECT_TRUE(out.warning.empty());
  // scratch() made none of share/TidyHome/tidyhome, so the call itself has to create all three
  // levels.
  EXPECT_TRUE(fs::is_directory(out.dir));
  fs::remove_all(d);
}

TEST(SaveFolder, AnExplicitFolderMustWorkAndHeadlessKeepsMemory) {
  const fs::path d = scratch();
  app::SaveFolder out;
  std::string error;
  // The same blocked path that only warns as a default is a failure when named outright, with the
  // reason in error and not in warning.
  EXPECT_FALSE(app::choose_save_folder((d / "a-file/data").string(), false, out, error));
  EXPECT_NE(error.find("cannot use data folder"), std::string::npos) << error;
  // With the flag true, a folder named outright is still used; only the empty name below means
  // memory.
  ASSERT_TRUE(app::choose_save_folder((d / "data").string(), true, out, error));
  EXPECT_EQ(out.dir, (d / "data").string());
  // The same out still holds the folder of the call before, so an empty dir here also shows that
  // the call resets it.
  ASSERT_TRUE(app::choose_save_folder("", true, out, error));
  EXPECT_TRUE(out.dir.empty());
  EXPECT_TRUE(out.warning.empty());
  fs::remove_all(d);
}
