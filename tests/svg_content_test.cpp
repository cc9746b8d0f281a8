// SVG sprites: --check-content draws each once and refuses broken or too costly ones, and the
// game refuses a sprite too costly to draw instead of stalling its window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/content_tools.h"
#include "platform/sdl/svg_size.h"

namespace fs = std::filesystem;

namespace {

// A whole document that also holds awkward but legal parts: an XML declaration, a comment, a
// self-closing tag with '>' inside an attribute value, and nested elements. The cut cases below
// are made from this one text, so changing its tags moves their cuts.
const std::string kGood =
    "<?xml version=\"1.0\"?>\n<!-- a cup -->\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 80\">"
    // Two stops: SDL2_image 2.6.3's rasteriser reads 255 stops past a gradient that has one.
    "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#fff\"/>"
    "<stop offset=\"1\" stop-color=\"#eee\"/></linearGradient></defs>"
    "<g><rect x=\"5\" y=\"5\" width=\"90\" height=\"70\" rx=\"8\" fill=\"url(#g)\" data-note=\"a > b\"/>"
    "<path d=\"M10 10 L90 70\" stroke=\"#3d3047\" stroke-width=\"3\"/></g></svg>\n";

// The number of shapes is exactly the argument, so busy(20001) is one over the limit of 20000
// while still being well formed.
std::string busy(size_t shapes) {
  std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">";
  for (size_t i = 0; i < shapes; ++i) s += "<rect width=\"1\" height=\"1\"/>";
  return s + "</svg>";
}

}  // namespace

TEST(Svg, AWholeDocumentAndWhatIsNot) {
  EXPECT_EQ(sdl::svg_incomplete(kGood), "");
  struct Case {
    std::string text;
    const char* why;
  } cases[] = {
      {kGood.substr(0, kGood.size() / 2), "is cut off"},
      {kGood.substr(0, kGood.find("</g>")), "<g> is not closed (the file ends early)"},
      {kGood.substr(0, kGood.rfind("</svg>")), "<svg> is not closed"},
      {"<html><svg></svg></html>", "the root element is <html>"},
      {"<svg></g></svg>", "</g> closes no open element"},
      {"<svg/><svg/>", "<svg> after the end of the document"},
      {"<!-- nothing -->", "no <svg> element"},
      {"<svg><!-- open", "a comment is not closed"},
      {"<svg>< rect/></svg>", "a '<' that starts no element"},
  };
  // Only part of the message is compared, so it may say more. Cutting before "</g>" leaves both
  // <svg> and <g> open, and the inner one is expected to be named.
  for (const Case& c : cases) EXPECT_NE(sdl::svg_incomplete(c.text).find(c.why), std::string::npos) << c.text;
}

// The limit itself is still allowed: 20000 shapes pass and 20001 are refused.
TEST(Svg, BudgetCountsShapesAndBytes) {
  EXPECT_EQ(sdl::svg_over_budget(kGood), "");
  EXPECT_EQ(sdl::svg_over_budget(busy(20000)), "");
  EXPECT_EQ(sdl::svg_over_budget(busy(20001)), "20001 shapes, more than 20000");
  // Gradients are not shapes; lines, circles and polygons are.
  EXPECT_EQ(sdl::svg_over_budget("<svg><linearGradient/><line/><circle/><polygon/></svg>", {1 << 20, 2}),
            "3 shapes, more than 2");
  // Blanks hold no shapes, so only the byte limit, the first number in the braces, can refuse this
  // text.
  EXPECT_EQ(sdl::svg_over_budget(std::string(100, ' '), {50, 10}), "100 bytes, more than 50");
}

// The scene uses only good.svg, yet the other two must be reported as well: sprites are checked
// whether or not a scene names them.
TEST(CheckContent, DrawsEverySvgOnceAndRefusesCutAndCostlyOnes) {
  // The process id keeps test processes running side by side out of each other's folder; a
  // leftover folder of the same name is cleared first.
  const fs::path root = fs::temp_directory_path() / ("tidyhome-check-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "scenes");
  fs::create_directories(root / "assets/sprites/room");
  std::ofstream(root / "scenes/main menu.json")
      << R"({"name": "main menu", "objects": [{"name": "cup", "sprite": {"image": "room/good.svg"}}]})";
  std::ofstream(root / "assets/sprites/room/good.svg") << kGood;
  std::ofstream(root / "assets/sprites/room/cut.svg") << kGood.substr(0, kGood.find("<path"));
  std::ofstream(root / "assets/sprites/room/busy.svg") << busy(25000);
  const std::vector<std::string> errors = app::content_errors(root.string());
  // Stops the test on a wrong count, because both entries are read below. The order expected is by
  // file name, busy before cut.
  ASSERT_EQ(errors.size(), 2u) << (errors.empty() ? "" : errors[0]);
  const std::string sprites = (root / "assets/sprites/room").string();
  EXPECT_EQ(errors[0], sprites + "/busy.svg: refused, too costly to draw: 25000 shapes, more than 20000");
  // rfind from position 0 tests for a prefix, which leaves the exact reason open.
  EXPECT_EQ(errors[1].rfind(sprites + "/cut.svg: not a whole SVG document: ", 0), 0u) << errors[1];
  fs::remove_all(root);
}

// The game's own art passes.
TEST(CheckContent, TheGamesArtIsWholeAndWithinTheBudget) {
  std::vector<std::string> bad;
  for (const auto& e : fs::recursive_directory_iterator(TIDY_SOURCE_DIR "/assets/sprites")) {
    if (e.path().extension() != ".svg") continue;
    std::ifstream in(e.path(), std::ios::binary);
    const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why = sdl::svg_incomplete(svg);
    // A file that is not whole is not measured, so it gives one reason and not two.
    if (why.empty()) why = sdl::svg_over_budget(svg);
    if (!why.empty()) bad.push_back(e.path().string() + ": " + why);
  }
  // The message is evaluated only on failure, so bad[0] is not read from an empty list.
  EXPECT_TRUE(bad.empty()) << bad[0];
}
