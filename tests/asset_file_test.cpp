// The game's files read through SDL_RWops (platform/core/asset_file.h).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/asset_file.h"

namespace {

namespace fs = std::filesystem;

// Writes files into a scratch folder and reads them back byte for byte, then checks that a missing
// path and a folder are both refused.
TEST(AssetFile, ReadsAWholeFileAndRefusesWhatIsNotOne) {
  // The process id keeps runs at the same time out of each other's folder, which is deleted at the
  // end.
  const fs::path dir = fs::temp_directory_path() / ("asset_file_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string big(100000, 'x');
  big[0] = '\0';  // binary content comes back as it is
  // The last of the 100000 bytes differs, so a read that loses the tail fails the comparison.
  big[99999] = 'y';
  struct Case {
    const char* name;
    std::string content;
  };
  for (const Case& c : {Case{"empty", ""}, Case{"small.json", "{\"name\": \"main menu\"}"}, Case{"big.bin", big}}) {
    // The unnamed stream closes at the semicolon, so the bytes are written out before the read.
    std::ofstream(dir / c.name, std::ios::binary) << c.content;
    // Filled beforehand so that the empty file shows old text being replaced, not kept or appended
    // to.
    std::string got = "left over";
    EXPECT_TRUE(eng::read_asset((dir / c.name).string(), got)) << c.name;
    EXPECT_EQ(got, c.content) << c.name;
    EXPECT_TRUE(eng::asset_exists((dir / c.name).string())) << c.name;
  }
  std::string got = "left over";
  EXPECT_FALSE(eng::read_asset((dir / "missing.svg").string(), got));
  // A failed read must also clear what the string held.
  EXPECT_EQ(got, "");
  EXPECT_FALSE(eng::asset_exists((dir / "missing.svg").string()));
  fs::create_directories(dir / "a_folder");
  EXPECT_FALSE(eng::read_asset((dir / "a_folder").string(), got));
  fs::remove_all(dir);
}

}  // namespace
