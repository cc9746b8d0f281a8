// The SDL front end: what the renderer puts on screen (software renderer on a surface, checked at
// the pixels that matter), its caches, the store-address mapping and the mixer's sources.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_mixer.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/sdl/contact_sheet.h"
#include "platform/sdl/headless_render.h"
#include "platform/sdl/lib_loader.h"
#include "platform/sdl/mixer_audio.h"
#include "platform/sdl/png_write.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/url_opener.h"

namespace {

const std::string kRoot = TIDY_SOURCE_DIR "/tests/fixtures/render";

struct Rgb {
  int r, g, b;
};

std::ostream& operator<<(std::ostream& os, Rgb c) { return os << "(" << c.r << "," << c.g << "," << c.b << ")"; }

constexpr Rgb kWhite{255, 255, 255}, kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0}, kBlack{0, 0, 0};
constexpr Rgb kBar{0x2b, 0x22, 0x33}, kMagenta{255, 0, 255};

bool near(Rgb a, Rgb b, int tol = 4) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// A hand-built world on a white view, drawn by the software renderer.
struct View {
  std::vector<std::string> errors;
  eng::Engine engine;
  sdl::SurfaceRenderer out;

  explicit View(int w = 1280, int h = 720, std::string root = kRoot)
      : engine(eng::EngineConfig{std::move(root), "", {}, 1, true}) {
    engine.log().set_stdout(false);
    engine.log().add_sink([this](eng::LogLevel l, const std::string& t) {
      if (l == eng::LogLevel::Error) errors.push_back(t);
    });
    engine.camera().set_screen(w, h);
    engine.camera().background = {1, 1, 1, 1};
  }

  eng::Object& sprite(const std::string& name, eng::Vec2 pos, eng::Vec2 size, eng::Color c = {}, int order = 0,
                      const std::string& image = "white.svg") {
    eng::Object& o = engine.create(name);
    o.set_local_position({pos.x, pos.y, 0});
    eng::Sprite s;
    s.image = image;
    s.size = size;
    s.color = c;
    s.order = order;
    o.sprite = s;
    return o;
  }

  void draw() {
    std::string error;
    ASSERT_TRUE(out.draw(engine, error)) << error;
  }
  // Runs a frame of the engine (its clock moves on) and draws it.
  void frame(double dt = 1.0 / 60) {
    engine.frame(dt);
    draw();
  }
  Rgb px(int x, int y) const {
    const SDL_Surface* s = out.surface();
    const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2]};
  }
  Rgb world(float x, float y) {
    const eng::Vec3 s = engine.camera().world_to_screen({x, y, 0});
    return px(static_cast<int>(std::floor(s.x)), static_cast<int>(std::floor(s.y)));
  }
  const sdl::Renderer& renderer() const { return *out.renderer(); }
};

// --- what is drawn where ---

TEST(Render, HigherSortingOrderDrawsOnTopAndTiesGoByCreation) {
  struct Case {
    int first_order, second_order;
    Rgb expect;
  } cases[] = {
      {5, 1, kRed},   // the first (red) has the higher order
      {1, 5, kBlue},  // the second (blue) has
      {3, 3, kBlue},  // a tie: the later one is on top
      {-2, -7, kRed},
  };
  for (const Case& c : cases) {
    View v;
    v.sprite("red", {0, 0}, {2, 2}, {1, 0, 0, 1}, c.first_order);
    v.sprite("blue", {0, 0}, {2, 2}, {0, 0, 1, 1}, c.second_order);
    v.draw();
    EXPECT_TRUE(near(v.world(0, 0), c.expect)) << c.first_order << " vs " << c.second_order << ": " << v.world(0, 0);
  }
}

TEST(Render, ManyEqualOrdersDrawInCreationOrder) {
  View v;
  constexpr int kCount = 60;
  for (int i = 0; i < kCount; ++i) {
    const float k = static_cast<float>(i) / (kCount - 1);
    v.sprite("s" + std::to_string(i), {0, 0}, {2, 2}, {k, 0, 1 - k, 1}, 4);
  }
  v.sprite("under", {0, 0}, {3, 3}, {0, 1, 0, 1}, 3);  // created last, drawn first
  v.draw();
  EXPECT_TRUE(near(v.world(0, 0), kRed)) << v.world(0, 0);
  EXPECT_TRUE(near(v.world(1.3f, 0), kGreen)) << v.world(1.3f, 0);
}

TEST(Render, TextAndParticlesSortWithSprites) {
  View v;
  v.sprite("cover", {0, 0}, {3, 3}, {0, 0, 1, 1}, 10);
  eng::Object& label = v.engine.create("label");
  label.text = eng::Text{"WWW", 1.0f, {0, 0, 0, 1}, 5, true};  // under the cover
  eng::Object& sparks = v.engine.create("sparks");
  sparks.set_local_position({2.5f, 0, 0});
  sparks.emitter = std::make_unique<eng::ParticleEmitter>();
  sparks.emitter->image = "white.svg";
  sparks.emitter->color = {0, 1, 0, 1};
  sparks.emitter->burst = 1;
  sparks.emitter->speed = 0;
  sparks.emitter->size = 0.5f;
  sparks.emitter->order = 20;
  sparks.emitter->play();
  eng::Random rng(1);
  sparks.emitter->simulate(0, {2.5f, 0, 0}, rng);
  ASSERT_EQ(sparks.emitter->particles().size(), 1u);
  v.draw();
  EXPECT_TRUE(near(v.world(0, 0), kBlue)) << v.world(0, 0);  // text is beneath
  EXPECT_TRUE(near(v.world(2.5f, 0), kGreen)) << v.world(2.5f, 0);

  label.text->order = 11;  // now above the cover: some dark text pixels show through
  v.draw();
  int dark = 0;
  for (float x = -1.2f; x <= 1.2f; x += 0.02f)
    for (float y = -0.4f; y <= 0.4f; y += 0.05f) dark += v.world(x, y).b < 80;
  EXPECT_GT(dark, 40);
}

TEST(Render, TintAndAlphaAreClampedAndBlended) {
  struct Case {
    eng::Color color;
    Rgb expect;
  } cases[] = {
      {{1, 0, 0, 0.5f}, {255, 128, 128}},  // half-alpha red over white
      {{1.5f, -0.5f, 0, 1}, kRed},         // out of range: clamped
      {{0, 0, 1, 3}, kBlue},
      {{0, 0, 0, -0.5f}, kWhite},  // below 0: nothing shows (dirt levels keep such values)
      {{0.5f, 0.5f, 0.5f, 1}, {128, 128, 128}},
  };
  for (const Case& c : cases) {
    View v;
    v.sprite("s", {0, 0}, {2, 2}, c.color);
    v.draw();
    EXPECT_TRUE(near(v.world(0, 0), c.expect)) << c.color.r << "," << c.color.a << ": " << v.world(0, 0);
  }
}

TEST(Render, RotationTurnsTheSprite) {
  // A tall thin bar: a point to the side is covered only once it is turned by 90 degrees.
  struct Case {
    float z;
    bool covers_side, covers_top;
  } cases[] = {{0, false, true}, {90, true, false}, {-90, true, false}, {180, false, true}, {450, true, false}};
  for (const Case& c : cases) {
    View v;
    eng::Object& bar = v.sprite("bar", {0, 0}, {0.2f, 2.4f}, {0, 0, 0, 1});
    bar.set_local_euler({0, 0, c.z});
    v.draw();
    EXPECT_EQ(near(v.world(0.9f, 0), kBlack), c.covers_side) << c.z;
    EXPECT_EQ(near(v.world(0, 0.9f), kBlack), c.covers_top) << c.z;
    EXPECT_TRUE(near(v.world(0.9f, 0.9f), kWhite)) << c.z;
  }
}

TEST(Render, RotationIsCounterClockwiseAboutThePivot) {
  // A bar growing right from its pivot, turned 90 degrees, points up (world y is up).
  View v;
  eng::Object& bar = v.sprite("bar", {0, 0}, {2, 0.2f}, {0, 0, 0, 1});
  bar.sprite->pivot = {0, 0.5f};
  bar.set_local_euler({0, 0, 90});
  v.draw();
  EXPECT_TRUE(near(v.world(0, 1.5f), kBlack)) << v.world(0, 1.5f);
  EXPECT_TRUE(near(v.world(0, -1.5f), kWhite)) << v.world(0, -1.5f);
}

TEST(Render, FlipsMirrorTheImageAboutThePivot) {
  // halves.svg: red left half, blue right half, 2 x 1 units; pivot at its bottom-left corner.
  // Mirrored, it extends to the left of the pivot with the red half still next to it.
  struct Case {
    const char* what;
    bool flip_x, flip_y;
    eng::Vec3 scale, euler;
    float x_red, x_blue;  // where each half lands
    bool upside_down;
  } cases[] = {
      {"plain", false, false, {1, 1, 1}, {}, 0.5f, 1.5f, false},
      {"flip_x", true, false, {1, 1, 1}, {}, -0.5f, -1.5f, false},
      {"scale -1", false, false, {-1, 1, 1}, {}, -0.5f, -1.5f, false},
      {"turned y 180", false, false, {1, 1, 1}, {0, 180, 0}, -0.5f, -1.5f, false},
      {"flip_x twice", true, false, {-1, 1, 1}, {}, 0.5f, 1.5f, false},
      {"turned x 180", false, false, {1, 1, 1}, {180, 0, 0}, 0.5f, 1.5f, true},
      {"flip_y", false, true, {1, 1, 1}, {}, 0.5f, 1.5f, true},
  };
  for (const Case& c : cases) {
    View v;
    eng::Object& o = v.sprite("h", {0, 0}, {2, 1}, {}, 0, "halves.svg");
    o.sprite->pivot = {0, 0};  // bottom-left corner
    o.sprite->flip_x = c.flip_x;
    o.sprite->flip_y = c.flip_y;
    o.set_local_scale(c.scale);
    o.set_local_euler(c.euler);
    v.draw();
    const float y = c.upside_down ? -0.5f : 0.5f;
    EXPECT_TRUE(near(v.world(c.x_red, y), kRed)) << c.what << ": " << v.world(c.x_red, y);
    EXPECT_TRUE(near(v.world(c.x_blue, y), kBlue)) << c.what << ": " << v.world(c.x_blue, y);
    EXPECT_TRUE(near(v.world(c.x_red, -y), kWhite)) << c.what << ": " << v.world(c.x_red, -y);
  }
}

TEST(Render, UpsideDownImageWhenFlippedVertically) {
  // top_bottom.svg: green on top, black below; flip_y swaps them in place.
  View v;
  eng::Object& o = v.sprite("tb", {0, 0}, {2, 2}, {}, 0, "top_bottom.svg");
  v.draw();
  EXPECT_TRUE(near(v.world(0, 0.5f), kGreen));
  EXPECT_TRUE(near(v.world(0, -0.5f), kBlack));
  o.sprite->flip_y = true;
  v.draw();
  EXPECT_TRUE(near(v.world(0, 0.5f), kBlack));
  EXPECT_TRUE(near(v.world(0, -0.5f), kGreen));
}

TEST(Render, ParentsScaleAndMoveChildren) {
  View v;
  eng::Object& parent = v.engine.create("parent");
  parent.set_local_position({1, 0, 0});
  parent.set_local_scale({2, 2, 1});
  eng::Object& child = v.sprite("child", {0.5f, 0}, {1, 1}, {1, 0, 0, 1});
  child.set_parent(&parent, false);  // world: at x 2, 2 x 2 units
  v.draw();
  EXPECT_TRUE(near(v.world(2.9f, 0), kRed)) << v.world(2.9f, 0);
  EXPECT_TRUE(near(v.world(1.1f, 0), kRed)) << v.world(1.1f, 0);
  EXPECT_TRUE(near(v.world(0.9f, 0), kWhite)) << v.world(0.9f, 0);
}

TEST(Render, LetterboxBarsAroundTheView) {
  struct Case {
    int w, h;
    int bar_x, bar_y;    // a pixel in a bar
    int view_x, view_y;  // a pixel just inside the view
  } cases[] = {
      {1600, 720, 10, 360, 270, 360},  // wider than 3:2: bars left and right (view 1080 wide at 260)
      {1600, 720, 1590, 360, 1330, 360},
      {900, 1200, 450, 5, 450, 305},  // taller: bars top and bottom (view 600 high at 300)
      {900, 1200, 450, 1195, 450, 895},
  };
  for (const Case& c : cases) {
    View v(c.w, c.h);
    v.engine.camera().background = {0, 1, 0, 1};
    v.draw();
    EXPECT_TRUE(near(v.px(c.bar_x, c.bar_y), kBar, 0)) << c.w << "x" << c.h << " at " << c.bar_x << "," << c.bar_y;
    EXPECT_TRUE(near(v.px(c.view_x, c.view_y), kGreen, 0)) << c.w << "x" << c.h << " at " << c.view_x;
  }
}

TEST(Render, NothingIsDrawnOverTheBars) {
  View v(1600, 720);
  v.sprite("wide", {0, 0}, {20, 20}, {1, 0, 0, 1});
  v.draw();
  EXPECT_TRUE(near(v.px(100, 360), kBar, 0));
  EXPECT_TRUE(near(v.px(800, 360), kRed));
}

TEST(Render, HiddenAndInactiveObjectsDrawNothing) {
  struct Case {
    bool visible, active, parent_active;
    bool drawn;
  } cases[] = {
      {true, true, true, true},
      {false, true, true, false},
      {true, false, true, false},
      {true, true, false, false},
  };
  for (const Case& c : cases) {
    View v;
    eng::Object& parent = v.engine.create("parent");
    eng::Object& o = v.sprite("s", {0, 0}, {2, 2}, {1, 0, 0, 1});
    o.text = eng::Text{"HHH", 1, {0, 0, 0, 1}, 1, false};
    o.set_parent(&parent);
    o.visible = c.visible;
    o.set_active(c.active);
    parent.set_active(c.parent_active);
    v.draw();
    int painted = 0;
    for (float x = -0.9f; x <= 0.9f; x += 0.1f) painted += !near(v.world(x, 0), kWhite);
    EXPECT_EQ(painted > 0, c.drawn) << c.visible << c.active << c.parent_active;
  }
}

TEST(Render, MaterialOffsetScrollsTheTextureAndWraps) {
  // halves.svg over 2 x 1 units at the origin: red on [-1, 0], blue on [0, 1].
  struct Case {
    eng::Vec2 offset;
    Rgb at[4];  // at x = -0.75, -0.25, 0.25, 0.75
  } cases[] = {
      {{0, 0}, {kRed, kRed, kBlue, kBlue}},
      {{0.5f, 0}, {kBlue, kBlue, kRed, kRed}},
      {{1.5f, 0}, {kBlue, kBlue, kRed, kRed}},
      {{0.25f, 0}, {kRed, kBlue, kBlue, kRed}},
      {{-0.25f, 0}, {kBlue, kRed, kRed, kBlue}},
      {{0, 0.5f}, {kRed, kRed, kBlue, kBlue}},  // a vertical offset of a side-by-side image
  };
  for (const Case& c : cases) {
    View v;
    eng::Object& o = v.sprite("bg", {0, 0}, {2, 1}, {}, 0, "halves.svg");
    o.material = "scroll";
    v.engine.world().material_offsets["scroll"] = c.offset;
    v.draw();
    const float xs[4] = {-0.75f, -0.25f, 0.25f, 0.75f};
    for (int i = 0; i < 4; ++i)
      EXPECT_TRUE(near(v.world(xs[i], 0.2f), c.at[i])) << c.offset.x << " at " << xs[i] << ": " << v.world(xs[i], 0.2f);
  }
}

TEST(Render, VerticalMaterialOffsetMovesTheImageDown) {
  // A texture offset moves the sampling point up, so the image moves down: with a 0.5 offset the
  // green top half shows at the bottom.
  View v;
  eng::Object& o = v.sprite("bg", {0, 0}, {2, 2}, {}, 0, "top_bottom.svg");
  o.material = "m";
  v.engine.world().material_offsets["m"] = {0, 0.25f};
  v.draw();
  EXPECT_TRUE(near(v.world(0, 0.75f), kBlack)) << v.world(0, 0.75f);
  EXPECT_TRUE(near(v.world(0, 0.25f), kGreen)) << v.world(0, 0.25f);
  EXPECT_TRUE(near(v.world(0, -0.25f), kGreen)) << v.world(0, -0.25f);
  EXPECT_TRUE(near(v.world(0, -0.75f), kBlack)) << v.world(0, -0.75f);
}

TEST(Render, TiledSpriteRepeatsItsImageCentred) {
  View v;
  eng::Object& o = v.engine.create("floor");
  o.tiled = eng::TiledSprite{"halves.svg", {4, 1}, {2, 1}, {}, 0};
  v.draw();
  // Two tiles over [-2, 2]: red, blue, red, blue.
  const float xs[] = {-1.5f, -0.5f, 0.5f, 1.5f};
  const Rgb want[] = {kRed, kBlue, kRed, kBlue};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(near(v.world(xs[i], 0), want[i])) << xs[i] << ": " << v.world(xs[i], 0);
  EXPECT_TRUE(near(v.world(2.2f, 0), kWhite));

  // Over 3 units the two tiles [-2, 0] and [0, 2] are cut at -1.5 and 1.5 (from the left edge
  // the pattern would start red at -1.5 and -0.75 would be red too).
  o.tiled->size = {3, 1};
  v.draw();
  const float xs3[] = {-1.25f, -0.75f, 0.25f, 1.25f};
  const Rgb want3[] = {kRed, kBlue, kRed, kBlue};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(near(v.world(xs3[i], 0), want3[i])) << xs3[i] << ": " << v.world(xs3[i], 0);
  EXPECT_TRUE(near(v.world(1.6f, 0), kWhite));
}

TEST(Render, RunTimeTextureIsDrawnAndDroppedWhenReleased) {
  View v;
  std::vector<uint8_t> green(4 * 4 * 4);
  for (size_t i = 0; i < green.size(); i += 4) green[i + 1] = green[i + 3] = 255;
  const eng::TextureId id = v.engine.textures().create(4, 4, green);
  eng::Object& o = v.sprite("pic", {0, 0}, {2, 2});
  o.sprite->texture = id;
  v.draw();
  EXPECT_TRUE(near(v.world(0, 0), kGreen)) << v.world(0, 0);
  v.engine.textures().release(id);
  v.draw();
  EXPECT_TRUE(near(v.world(0, 0), kWhite)) << v.world(0, 0);
}

TEST(Render, ArtFromTheGameRasterises) {
  View v(1280, 720, TIDY_SOURCE_DIR);
  v.sprite("play", {0, 0}, {2, 2}, {}, 0, "shared/btn_play.svg");
  v.draw();
  EXPECT_TRUE(v.errors.empty()) << v.errors.front();
  int painted = 0;
  for (float x = -0.9f; x <= 0.9f; x += 0.1f) painted += !near(v.world(x, 0), kWhite);
  EXPECT_GT(painted, 10);
}

// --- bad input ---

TEST(Render, MissingOrBrokenImageIsReportedOnceAndTheRestIsDrawn) {
  for (const char* image : {"nowhere.svg", "broken.svg", "nowhere.png"}) {
    View v;
    v.sprite("bad", {-1.5f, 0}, {1, 1}, {0, 0, 1, 1}, 0, image);
    v.sprite("bad2", {1.5f, 0}, {1, 1}, {0, 0, 1, 1}, 0, image);
    v.sprite("good", {0, 0}, {1, 1}, {1, 0, 0, 1});
    for (int i = 0; i < 3; ++i) v.draw();
    ASSERT_EQ(v.errors.size(), 1u) << image;
    EXPECT_NE(v.errors[0].find(image), std::string::npos) << v.errors[0];
    EXPECT_TRUE(near(v.world(0, 0), kRed));
#ifdef NDEBUG
    EXPECT_TRUE(near(v.world(-1.5f, 0), kWhite)) << image;
#else
    EXPECT_TRUE(near(v.world(-1.5f, 0), kMagenta)) << image << ": " << v.world(-1.5f, 0);
#endif
  }
}

// --- caches ---

TEST(Render, RasterSizesRoundUpInSmallSteps) {
  EXPECT_EQ(sdl::Renderer::raster_size(1), 16);
  EXPECT_EQ(sdl::Renderer::raster_size(16), 16);
  int last = 16;
  for (float px = 17; px < 4000; px *= 1.07f) {
    const int s = sdl::Renderer::raster_size(px);
    EXPECT_GE(s, px);
    EXPECT_LE(s, px * 1.1f + 1) << px;
    EXPECT_GE(s, last);
    last = s;
  }
  EXPECT_EQ(sdl::Renderer::raster_size(100000), 4096);
}

TEST(Render, AnImageIsRasterisedOnceNotEveryFrame) {
  View v;
  for (int i = 0; i < 30; ++i) v.sprite("s" + std::to_string(i), {0, 0}, {1, 1}, {1, 0, 0, 0.5f});
  for (int i = 0; i < 20; ++i) v.frame();
  EXPECT_EQ(v.renderer().stats().rasterised, 1);
  EXPECT_EQ(v.renderer().cached_textures(), 1u);
}

TEST(Render, AScaleTweenUsesCachedSizesUntilASizeHolds) {
  View v;
  eng::Object& o = v.sprite("pop", {0, 0}, {2, 2});
  v.frame();
  ASSERT_EQ(v.renderer().stats().rasterised, 1);
  // Growing over 20 frames passes many raster sizes; none is made while it moves.
  for (int i = 1; i <= 20; ++i) {
    const float s = 1 + 0.05f * static_cast<float>(i);
    o.set_local_scale({s, s, 1});
    v.frame();
  }
  EXPECT_EQ(v.renderer().stats().rasterised, 1);
  // Held at the new size, it is rasterised there once.
  for (int i = 0; i < 60; ++i) v.frame();
  EXPECT_EQ(v.renderer().stats().rasterised, 2);
  EXPECT_EQ(v.renderer().cached_textures(), 2u);
  // The old size goes once it has not been used for 5 seconds.
  for (int i = 0; i < 7 * 60; ++i) v.frame();
  EXPECT_EQ(v.renderer().cached_textures(), 1u);
  EXPECT_EQ(v.renderer().stats().rasterised, 2);
}

TEST(Render, TextIsRenderedOncePerStringAndSizeWhateverItsColour) {
  View v;
  eng::Object& o = v.engine.create("label");
  o.text = eng::Text{"Hello", 0.5f, {0, 0, 0, 1}, 0, false};
  v.frame();
  for (int i = 0; i < 10; ++i) {
    o.text->color = {0.1f * static_cast<float>(i), 0, 0, 1 - 0.05f * static_cast<float>(i)};
    v.frame();
  }
  EXPECT_EQ(v.renderer().stats().rasterised, 1);
  o.text->text = "World";
  v.frame();
  EXPECT_EQ(v.renderer().stats().rasterised, 2);
  // Unused for 5 seconds, the old string goes.
  for (int i = 0; i < 7 * 60; ++i) v.frame();
  EXPECT_EQ(v.renderer().cached_textures(), 1u);
}

TEST(Render, HeadlessScreenshotWritesAPng) {
  View v;
  v.sprite("s", {0, 0}, {2, 2}, {1, 0, 0, 1});
  const std::string path = testing::TempDir() + "render_test_shot.png";
  std::string error;
  ASSERT_TRUE(sdl::render_to_png(v.engine, path, error)) << error;
  std::ifstream in(path, std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  EXPECT_FALSE(sdl::render_to_png(v.engine, "/nonexistent-dir/x.png", error));
  EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos) << error;
}

// Screenshots written on the queue's worker read back as the frames drawn, the last one to a
// path winning; a path that cannot be opened fails at once, one that fails later at finish().
TEST(Render, QueuedScreenshotsAreTheFramesDrawn) {
  View v;
  eng::Object& a = v.sprite("a", {-1, 0}, {2, 1.5f}, {1, 0.5f, 0.2f, 1}, 0, "halves.svg");
  const std::string dir = testing::TempDir() + "render_test_queue";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir + "/a-folder.png");
  std::vector<std::vector<uint8_t>> want;
  sdl::PngQueue queue;
  std::string error;
  for (int i = 0; i < 6; ++i) {
    a.set_local_position({-1.0f + 0.3f * static_cast<float>(i), 0, 0});
    sdl::SurfaceRenderer fresh;
    ASSERT_TRUE(fresh.draw(v.engine, error)) << error;
    const SDL_Surface* s = fresh.surface();
    want.emplace_back(static_cast<const uint8_t*>(s->pixels),
                      static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(s->pitch) * s->h);
    ASSERT_TRUE(sdl::render_to_png(v.engine, dir + "/" + std::to_string(i % 5) + ".png", queue, error)) << error;
  }
  EXPECT_FALSE(sdl::render_to_png(v.engine, "/nonexistent-dir/x.png", queue, error));
  EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos) << error;
  ASSERT_TRUE(queue.finish(error)) << error;
  for (int i = 1; i < 6; ++i) {  // 0.png holds the sixth frame
    SDL_Surface* back = IMG_Load((dir + "/" + std::to_string(i % 5) + ".png").c_str());
    ASSERT_NE(back, nullptr) << IMG_GetError();
    SDL_Surface* c = SDL_ConvertSurfaceFormat(back, SDL_PIXELFORMAT_RGBA32, 0);
    const std::vector<uint8_t> got(static_cast<const uint8_t*>(c->pixels),
                                   static_cast<const uint8_t*>(c->pixels) + static_cast<size_t>(c->pitch) * c->h);
    EXPECT_TRUE(got == want[static_cast<size_t>(i)]) << "frame " << i;
    SDL_FreeSurface(c);
    SDL_FreeSurface(back);
  }
  // A folder in the file's place: the temporary file opens, the rename at the end cannot be done.
  ASSERT_TRUE(sdl::render_to_png(v.engine, dir + "/a-folder.png", queue, error)) << error;
  EXPECT_FALSE(queue.finish(error));
  EXPECT_NE(error.find("a-folder.png"), std::string::npos) << error;
  EXPECT_TRUE(queue.finish(error)) << "a failure is told once";
  size_t left = 0;
  for (const auto& f : std::filesystem::directory_iterator(dir)) left += f.path().extension() == ".tmp";
  EXPECT_EQ(left, 0u) << "temporary files left behind";
  std::filesystem::remove_all(dir);
}

// A screenshot reads back as the frame drawn, and a later one (its rasters from the memo of the
// earlier ones) is the picture a fresh renderer draws.
TEST(Render, LaterScreenshotsAreThePictureAFreshRendererDraws) {
  View v;
  v.sprite("a", {-1, 0}, {2, 1.5f}, {1, 0.5f, 0.2f, 1}, 0, "halves.svg");
  v.sprite("b", {1, 0.5f}, {1.3f, 1.3f}, {0.2f, 0.4f, 1, 0.8f}, 1, "top_bottom.svg");
  v.engine.find("b")->set_local_euler({0, 0, 30});
  auto pixels = [](SDL_Surface* s) {
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    std::vector<uint8_t> out;
    for (int y = 0; y < c->h; ++y) {
      const auto* row = static_cast<const uint8_t*>(c->pixels) + y * c->pitch;
      out.insert(out.end(), row, row + c->w * 4);
    }
    SDL_FreeSurface(c);
    return out;
  };
  std::vector<std::vector<uint8_t>> shots;
  for (int i = 0; i < 2; ++i) {
    const std::string path = testing::TempDir() + "render_test_memo_" + std::to_string(i) + ".png";
    std::string error;
    ASSERT_TRUE(sdl::render_to_png(v.engine, path, error)) << error;
    SDL_Surface* back = IMG_Load(path.c_str());
    ASSERT_NE(back, nullptr) << IMG_GetError();
    shots.push_back(pixels(back));
    SDL_FreeSurface(back);
  }
  v.draw();  // a renderer of its own, no memo
  const std::vector<uint8_t> fresh = pixels(v.out.surface());
  EXPECT_TRUE(shots[0] == fresh);
  EXPECT_TRUE(shots[1] == fresh);
}

TEST(Render, ContactSheetOfAFolder) {
  const std::string path = testing::TempDir() + "render_test_sheet.png";
  std::string error;
  ASSERT_TRUE(sdl::contact_sheet(kRoot + "/assets/sprites", path, error));
  EXPECT_NE(error.find("broken.svg"), std::string::npos) << error;  // listed, the rest is drawn
  EXPECT_TRUE(std::filesystem::file_size(path) > 1000);
  EXPECT_FALSE(sdl::contact_sheet(kRoot, path, error));  // no SVG there
  EXPECT_NE(error.find("no SVG"), std::string::npos) << error;
}

// A sprite too costly to rasterise is refused with its reason instead of stalling the window.
TEST(Render, ASpriteOverTheRasterBudgetIsRefusedNotDrawn) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("tidyhome-busy-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "assets/sprites");
  {
    std::ofstream out(root / "assets/sprites/busy.svg");
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">";
    for (int i = 0; i < 30000; ++i) out << "<circle r=\"40\"/>";
    out << "</svg>";
  }
  View v(320, 180, root.string());
  v.sprite("busy", {0, 0}, {4, 4}, {1, 1, 1, 1}, 0, "busy.svg");
  v.frame();
  v.frame();
  ASSERT_EQ(v.errors.size(), 1u);
  EXPECT_NE(v.errors[0].find("sprite image \"busy.svg\" is refused, too costly to draw"), std::string::npos)
      << v.errors[0];
  EXPECT_NE(v.errors[0].find("30000 shapes, more than 20000"), std::string::npos) << v.errors[0];
  std::filesystem::remove_all(root);
}

// --- opening addresses ---

TEST(UrlOpener, DesktopAddresses) {
  struct Case {
    const char* url;
    const char* opened;  // empty: refused
  } cases[] = {
      {"https://example.com/privacy", "https://example.com/privacy"},
      {"http://example.com", "http://example.com"},
      {"HTTPS://example.com", "HTTPS://example.com"},
      {"market://details?id=com.tidyhome.game", "https://play.google.com/store/apps/details?id=com.tidyhome.game"},
      {"market://details?id=com.x.y&referrer=a", "https://play.google.com/store/apps/details?id=com.x.y"},
      {"market://details?id=", ""},
      {"market://details?id=a;rm -rf", ""},
      {"market://search?q=x", ""},
      {"https://", ""},
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"https://example.com/a b", ""},
      {"https://example.com/\"x", ""},
      {"https://example.com/\n", ""},
      {"https://example.com/`id`", ""},
      {"https://exa$mple.com/", ""},
      {"market://details?id=com", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(sdl::desktop_url(c.url), c.opened) << c.url;
  EXPECT_FALSE(sdl::open_url("file:///etc/passwd"));
}

// --- sound ---

// A PCM WAV of `seconds` of a quiet tone.
std::string write_wav(const std::string& name, float seconds) {
  std::string path = testing::TempDir() + name;
  const uint32_t rate = 22050, n = static_cast<uint32_t>(seconds * rate);
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF", 4);
  u32(36 + n * 2);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(n * 2);
  for (uint32_t i = 0; i < n; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(800 * std::sin(i * 0.1))));
  return path;
}

// Sets an environment variable for one scope.
struct ScopedEnv {
  std::string name, saved;
  bool had;
  ScopedEnv(const char* n, const char* value) : name(n) {
    const char* old = std::getenv(n);
    had = old != nullptr;
    if (had) saved = old;
    setenv(n, value, 1);
  }
  ~ScopedEnv() {
    if (had) setenv(name.c_str(), saved.c_str(), 1);
    else unsetenv(name.c_str());
  }
};

struct Lines {
  std::vector<std::string> info, errors;
  eng::Log log;
  Lines() {
    log.set_stdout(false);
    log.add_sink(
        [this](eng::LogLevel l, const std::string& t) { (l == eng::LogLevel::Error ? errors : info).push_back(t); });
  }
};

TEST(MixerAudio, EachSourceOwnsItsChannel) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");  // a device that plays nothing
  Lines l;
  sdl::MixerAudio mix(l.log);
  if (!mix.open()) GTEST_SKIP() << "no audio driver: " << (l.info.empty() ? "" : l.info[0]);
  const std::string clip = write_wav("mixer_long.wav", 30);
  mix.play(1, clip, 1, false, false);
  mix.play(2, clip, 0.5f, true, false);
  const int ch1 = mix.channel_of(1), ch2 = mix.channel_of(2);
  ASSERT_GE(ch1, 0);
  ASSERT_GE(ch2, 0);
  EXPECT_NE(ch1, ch2);
  EXPECT_EQ(Mix_Volume(ch2, -1), 64);
  mix.set_volume(2, 0.25f);
  EXPECT_EQ(Mix_Volume(ch2, -1), 32);
  mix.stop(1);  // only its own channel
  EXPECT_FALSE(mix.playing(1));
  EXPECT_TRUE(mix.playing(2));
  mix.play(2, clip, 1, true, false);  // play restarts: still one channel for the source
  EXPECT_TRUE(mix.playing(2));
  int busy = 0;
  for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch) busy += Mix_Playing(ch) != 0;
  EXPECT_EQ(busy, 1);
  // A stopped source's old channel, taken by another, does not answer to it.
  mix.stop(2);
  mix.play(3, clip, 1, false, false);
  mix.stop(2);
  EXPECT_TRUE(mix.playing(3));
  // More sources than channels: more channels are made.
  for (uint64_t k = 10; k < 70; ++k) mix.play(k, clip, 1, false, false);
  for (uint64_t k = 10; k < 70; ++k) EXPECT_TRUE(mix.playing(k)) << k;
  // Music streams under its own key.
  mix.play(100, clip, 1, true, true);
  EXPECT_TRUE(mix.playing(100));
  EXPECT_EQ(Mix_VolumeMusic(-1), 128);
  mix.stop(100);
  EXPECT_FALSE(mix.playing(100));
  EXPECT_TRUE(l.errors.empty());
}

TEST(MixerAudio, UndecodableFileIsReportedOnceAndSkipped) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  Lines l;
  sdl::MixerAudio mix(l.log);
  if (!mix.open()) GTEST_SKIP() << "no audio driver";
  // A WAV header the engine reads a length from, with data SDL_mixer cannot decode.
  const std::string path = testing::TempDir() + "mixer_bad.wav";
  {
    std::string good;
    std::ifstream in(write_wav("mixer_tmp.wav", 0.1f), std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    good[20] = 99;  // format tag: not PCM
    std::ofstream(path, std::ios::binary) << good;
  }
  ASSERT_GT(eng::sound_file_length(path), 0);
  mix.play(1, path, 1, false, false);
  mix.play(1, path, 1, false, false);
  EXPECT_FALSE(mix.playing(1));
  ASSERT_EQ(l.errors.size(), 1u);
  EXPECT_NE(l.errors[0].find(path), std::string::npos);
  // A missing file: the engine's audio system reports it; the mixer stays quiet.
  mix.play(2, testing::TempDir() + "no-such.ogg", 1, false, false);
  EXPECT_EQ(l.errors.size(), 1u);
}

TEST(MixerAudio, NoDeviceMeansOneInfoLineAndSilence) {
  Lines l;
  {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    sdl::MixerAudio mix(l.log);
    EXPECT_FALSE(mix.open());
    mix.play(1, write_wav("mixer_short.wav", 0.1f), 1, false, false);
    mix.set_volume(1, 0.5f);
    mix.stop(1);
    EXPECT_FALSE(mix.playing(1));
  }
  ASSERT_EQ(l.info.size(), 1u);
  EXPECT_EQ(l.info[0].rfind("audio: no sound device (", 0), 0u) << l.info[0];
  EXPECT_NE(l.info[0].find("), running silently"), std::string::npos) << l.info[0];
  EXPECT_TRUE(l.errors.empty());
}

// The window opens its sound device after the first frame: what was asked before is done then.
TEST(MixerAudio, OpenedLaterItDoesWhatWasAskedMeanwhileInOrder) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  Lines l;
  sdl::MixerAudio mix(l.log, false);
  EXPECT_FALSE(mix.open());
  const std::string clip = write_wav("mixer_later_" + std::to_string(::getpid()) + ".wav", 30);
  mix.play(1, clip, 1, true, false);
  mix.play(2, clip, 1, true, false);
  mix.stop(2);  // stopped before the device opened: it never sounds
  mix.set_volume(1, 0.25f);
  mix.play(3, clip, 0.5f, true, true);
  EXPECT_FALSE(mix.playing(1));
  EXPECT_TRUE(l.info.empty());
  mix.open_device();
  if (!mix.open()) GTEST_SKIP() << "no audio driver: " << (l.info.empty() ? "" : l.info[0]);
  ASSERT_GE(mix.channel_of(1), 0);
  EXPECT_EQ(Mix_Volume(mix.channel_of(1), -1), 32);
  EXPECT_FALSE(mix.playing(2));
  EXPECT_TRUE(mix.playing(3));
  EXPECT_EQ(Mix_VolumeMusic(-1), 64);
  int busy = 0;
  for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch) busy += Mix_Playing(ch) != 0;
  EXPECT_EQ(busy, 1);
  mix.open_device();  // once only: nothing is played again
  busy = 0;
  for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch) busy += Mix_Playing(ch) != 0;
  EXPECT_EQ(busy, 1);
  EXPECT_TRUE(l.errors.empty());
}

TEST(MixerAudio, OpenedLaterWithNoDeviceSaysSoOnceThenAndStaysSilent) {
  Lines l;
  {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    sdl::MixerAudio mix(l.log, false);
    mix.play(1, write_wav("mixer_later_short_" + std::to_string(::getpid()) + ".wav", 0.1f), 1, false, false);
    EXPECT_TRUE(l.info.empty());
    mix.open_device();
    EXPECT_FALSE(mix.open());
    EXPECT_FALSE(mix.playing(1));
    mix.play(2, write_wav("mixer_later_short_" + std::to_string(::getpid()) + ".wav", 0.1f), 1, false, false);
    mix.open_device();
  }
  ASSERT_EQ(l.info.size(), 1u);
  EXPECT_EQ(l.info[0].rfind("audio: no sound device (", 0), 0u) << l.info[0];
  EXPECT_TRUE(l.errors.empty());
}

// SDL_mixer and SDL_ttf are reached through tables opened on first use; in a process that links
// them (this one), the tables point into that same copy, so both see one mixer and one FreeType.
TEST(LibLoader, TablesPointIntoTheLinkedLibraries) {
  std::string error;
  const sdl::MixerApi* mix = sdl::mixer_api(&error);
  ASSERT_NE(mix, nullptr) << error;
  EXPECT_EQ(mix->Mix_Volume, &Mix_Volume);
  EXPECT_EQ(mix->Mix_OpenAudio, &Mix_OpenAudio);
  EXPECT_EQ(sdl::mixer_api(), mix);  // opened once
  const sdl::TtfApi* ttf = sdl::ttf_api(&error);
  ASSERT_NE(ttf, nullptr) << error;
  EXPECT_EQ(ttf->TTF_RenderUTF8_Blended, &TTF_RenderUTF8_Blended);
  EXPECT_EQ(ttf->TTF_Init, &TTF_Init);
}

// SDL's dummy video driver gives a window with a software renderer, enough for the back end.
TEST(SdlBackend, TheSoundDeviceOpensOnceTheFirstFrameIsUp) {
  ScopedEnv video("SDL_VIDEODRIVER", "dummy");
  ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
  eng::Engine engine(eng::EngineConfig{kRoot, "", {}, 1, false});
  engine.log().set_stdout(false);
  sdl::WindowOptions opt;
  opt.width = 320;
  opt.height = 180;
  opt.vsync = false;
  auto backend = std::make_unique<sdl::SdlBackend>(opt);
  std::string error;
  if (!backend->init(engine, error)) GTEST_SKIP() << "no dummy window: " << error;
  engine.set_backend(backend.get());
  ASSERT_NE(backend->mixer(), nullptr);
  EXPECT_FALSE(backend->mixer()->open());
  engine.frame(1.0 / 60);  // the first frame: drawn and presented before any sound device
  EXPECT_FALSE(backend->mixer()->open());
  engine.frame(1.0 / 60);
  const bool opened = backend->mixer()->open();
  engine.set_backend(nullptr);
  backend.reset();
  if (!opened) GTEST_SKIP() << "no audio driver";
}

}  // namespace

// The first frame of a scene makes only what it shows, so the first picture comes up early;
// what is hidden (a closed panel) is made over the next frames, before anyone opens it.
TEST(Render, FirstFrameMakesOnlyWhatItShowsTheRestFollows) {
  View v;
  v.sprite("shown", {0, 0}, {2, 2});
  eng::Object& panel = v.engine.create("panel");
  panel.set_active(false);
  eng::Object& inside = v.sprite("inside", {0, 0}, {3, 3}, {}, 0, "halves.svg");
  inside.set_parent(&panel, false);
  v.frame();
  EXPECT_EQ(v.renderer().stats().rasterised, 1);
  for (int i = 0; i < 5; ++i) v.frame();
  EXPECT_EQ(v.renderer().stats().rasterised, 2);
  panel.set_active(true);
  v.frame();
  EXPECT_EQ(v.renderer().stats().rasterised, 2);  // ready when the panel opens
}

// What lies wholly outside the view is not made for the first frame; it follows with the rest.
TEST(Render, OffTheViewIsNotMadeForTheFirstFrame) {
  View v;
  v.sprite("shown", {0, 0}, {2, 2});
  v.sprite("right", {8, 0}, {2, 2}, {}, 0, "halves.svg");
  v.sprite("below", {0, -5}, {2, 2}, {}, 0, "top_bottom.svg");
  v.frame();
  EXPECT_EQ(v.renderer().stats().rasterised, 1);
  EXPECT_EQ(v.renderer().stats().culled, 2);
  for (int i = 0; i < 5; ++i) v.frame();
  EXPECT_EQ(v.renderer().stats().rasterised, 3);
}

// A turned sprite whose pivot is above the view but which reaches down into it is drawn; turned
// the other way it points up, misses the view and is not.
TEST(Render, ATurnedSpriteReachingIntoTheViewIsDrawn) {
  for (const float angle : {-30.0f, 30.0f}) {
    View v;
    eng::Object& bar = v.sprite("bar", {0, 3.5f}, {4, 0.4f}, {1, 0, 0, 1});
    bar.sprite->pivot = {0, 0.5f};
    bar.set_local_euler({0, 0, angle});
    v.frame();
    const float rad = angle * eng::kDegToRad;
    const float x = 3 * std::cos(rad), y = 3.5f + 3 * std::sin(rad);  // 3 units along the bar
    if (angle < 0) {
      EXPECT_TRUE(near(v.world(x, y), kRed)) << v.world(x, y);
      EXPECT_EQ(v.renderer().stats().draws, 1);
    } else {
      EXPECT_EQ(v.renderer().stats().draws, 0);
      EXPECT_EQ(v.renderer().stats().rasterised, 0);
    }
  }
}

// A fully transparent sprite (one about to fade in) is made after the first frame, ready when it shows.
TEST(Render, AFullyTransparentSpriteIsMadeAfterTheFirstFrame) {
  View v;
  v.sprite("shown", {-2, 0}, {2, 2}, {0, 0, 1, 1});
  eng::Object& fade = v.sprite("fade", {2, 0}, {2, 2}, {1, 1, 1, 0}, 0, "halves.svg");
  v.frame();
  EXPECT_EQ(v.renderer().stats().rasterised, 1);
  EXPECT_TRUE(near(v.world(2.5f, 0), kWhite)) << v.world(2.5f, 0);
  for (int i = 0; i < 5; ++i) v.frame();
  EXPECT_EQ(v.renderer().stats().rasterised, 2);
  fade.sprite->color.a = 1;
  v.frame();
  EXPECT_EQ(v.renderer().stats().rasterised, 2);
  EXPECT_TRUE(near(v.world(2.5f, 0), kBlue)) << v.world(2.5f, 0);  // the right half of halves.svg
}

// Text wholly outside the view is not rendered for a scene's first frame (it comes with the
// next); a long line whose middle is outside but whose start reaches in is.
TEST(Render, TextOffTheViewWaitsForTheSecondFrame) {
  View v;
  eng::Object& far = v.engine.create("far");
  far.set_local_position({12, 0, 0});
  far.text = eng::Text{"Leave the game?", 0.36f, {0, 0, 0, 1}, 0, true};
  eng::Object& reaching = v.engine.create("reaching");
  reaching.set_local_position({8, 0, 0});
  reaching.text = eng::Text{"A long line of words that starts well inside the view", 0.5f, {0, 0, 0, 1}, 0, false};
  v.frame();
  EXPECT_EQ(v.renderer().stats().rasterised, 1);
  EXPECT_EQ(v.renderer().stats().draws, 1);
  EXPECT_EQ(v.renderer().stats().culled, 1);
  bool dark = false;  // some of its letters inside the view
  for (float x = 2.5f; x < 4.7f && !dark; x += 0.02f)
    for (float y = -0.2f; y < 0.2f && !dark; y += 0.02f) dark = v.world(x, y).r < 128;
  EXPECT_TRUE(dark);
  v.frame();
  EXPECT_EQ(v.renderer().stats().rasterised, 2);
  EXPECT_EQ(v.renderer().stats().draws, 1);
}

// What a scene's first frame puts off for an item it does not show is made at the start of the
// second, at the size the item asked for, so the frames after the first are the same as if it
// had been made at once: here the preload, finding the image made, does not make it at the size
// of a closed panel's sprite, and the item later shows sharp at its own size.
TEST(Render, WhatTheFirstFramePutsOffIsMadeAsIfMadeThen) {
  View v;
  v.sprite("shown", {0, 0}, {1, 1});
  eng::Object& panel = v.engine.create("panel");  // first in the world: the preload's first pick
  panel.set_active(false);
  v.sprite("big", {0, 0}, {4.5f, 4.5f}, {}, 0, "halves.svg").set_parent(&panel, false);
  eng::Object& aside = v.sprite("aside", {6, 0}, {1.5f, 1.5f}, {}, 0, "halves.svg");  // off the view
  v.frame();
  EXPECT_EQ(v.renderer().stats().rasterised, 1);
  v.frame();
  EXPECT_EQ(v.renderer().stats().rasterised, 2);  // "aside"'s size, before the preload
  for (int i = 0; i < 5; ++i) v.frame();
  EXPECT_EQ(v.renderer().stats().rasterised, 2);  // the preload has halves.svg already
  aside.set_local_position({2, 0, 0});
  for (int i = 0; i < 60; ++i) v.frame();
  EXPECT_EQ(v.renderer().stats().rasterised, 2);  // drawn at the size made for it
  EXPECT_TRUE(near(v.world(1.7f, 0), kRed)) << v.world(1.7f, 0);
  EXPECT_TRUE(near(v.world(2.3f, 0), kBlue)) << v.world(2.3f, 0);
}

// The first frame makes every raster it shows at once (on worker threads): each image and size
// once, and the picture is the one later frames draw from the caches.
TEST(Render, TheFirstFrameMakesWhatItShowsAtOnceAndDrawsItAll) {
  View v(640, 360);
  const char* images[] = {"halves.svg", "top_bottom.svg", "white.svg"};
  for (int i = 0; i < 12; ++i) {
    const float size = 0.5f + 0.4f * static_cast<float>(i % 4);
    v.sprite("s" + std::to_string(i), {-4.0f + 0.7f * static_cast<float>(i), 1.5f - 0.25f * static_cast<float>(i)},
             {size, size}, {1, 1, 1, 1}, i, images[i % 3]);
  }
  v.sprite("twin", {3.7f, -1.25f}, {0.5f, 0.5f}, {1, 1, 1, 1}, 20, "halves.svg");  // s0's image and size
  v.frame();
  // One size of each image: the other sprites of an image are drawn from it until their own
  // sizes have been asked for a while (see AScaleTweenUsesCachedSizesUntilASizeHolds).
  const int made = v.renderer().stats().rasterised;
  EXPECT_EQ(made, 3);
  EXPECT_EQ(v.renderer().stats().draws, 13);
  EXPECT_TRUE(v.errors.empty());
  const SDL_Surface* s = v.out.surface();
  const std::vector<uint8_t> first(static_cast<const uint8_t*>(s->pixels),
                                   static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(s->pitch) * s->h);
  v.frame();
  EXPECT_EQ(v.renderer().stats().rasterised, made);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), static_cast<const uint8_t*>(v.out.surface()->pixels)));
}

// The view's background (a tinted texture) is exactly its colour from edge to edge, the bars
// exactly theirs.
TEST(Render, TheViewBackgroundIsExactlyItsColour) {
  View v(1280, 720);
  v.engine.camera().background = {135 / 255.0f, 204 / 255.0f, 1 / 255.0f, 1};
  v.draw();
  const eng::Viewport vp = v.engine.camera().viewport();
  const int x0 = static_cast<int>(std::lround(vp.x)), x1 = static_cast<int>(std::lround(vp.x + vp.w));
  ASSERT_GT(x0, 0);  // 1280 x 720 is wider than the view: bars left and right
  int wrong = 0;
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) {
      const Rgb c = v.px(x, y), want = x >= x0 && x < x1 ? Rgb{135, 204, 1} : kBar;
      wrong += c.r != want.r || c.g != want.g || c.b != want.b;
    }
  EXPECT_EQ(wrong, 0);
}

// A frame like the last one drawn is skipped (the surface keeps what it had); any change to what
// is shown, or an invalidate, draws again.
TEST(Render, AFrameLikeTheLastIsNotDrawnAgain) {
  struct Case {
    const char* what;
    void (*change)(View&);
  } cases[] = {
      {"tint",
       [](View& v) {
         v.engine.find("s")->sprite->color = {0, 0, 1, 1};
       }},
      {"place",
       [](View& v) {
         v.engine.find("s")->set_local_position({0.01f, 0, 0});
       }},
      {"size",
       [](View& v) {
         v.engine.find("s")->set_local_scale({1.01f, 1, 1});
       }},
      {"turn",
       [](View& v) {
         v.engine.find("s")->set_local_euler({0, 0, 1});
       }},
      {"background",
       [](View& v) {
         v.engine.camera().background = {0, 1, 0, 1};
       }},
      {"hidden", [](View& v) { v.engine.find("s")->visible = false; }},
      {"invalidated", [](View& v) { v.out.renderer()->invalidate(); }},
  };
  for (const Case& c : cases) {
    View v;
    v.sprite("s", {0, 0}, {2, 2}, {1, 0, 0, 1});
    v.draw();
    sdl::Renderer& r = *v.out.renderer();
    auto wipe = [&] { SDL_FillRect(v.out.surface(), nullptr, 0); };
    EXPECT_TRUE(r.draw_if_changed(v.engine)) << c.what;  // nothing drawn by it yet
    wipe();
    EXPECT_FALSE(r.draw_if_changed(v.engine)) << c.what;
    EXPECT_TRUE(near(v.world(0, 0), {0, 0, 0})) << c.what << ": the surface was drawn on";
    c.change(v);
    EXPECT_TRUE(r.draw_if_changed(v.engine)) << c.what;
    SDL_RenderFlush(r.sdl());
    EXPECT_FALSE(near(v.world(2, 2), {0, 0, 0})) << c.what << ": not drawn";
  }
}

// With partial redraw, a frame redraws only where its quads changed, and the picture is the one
// a whole redraw makes (flat colours: SDL's software renderer draws them the same under any clip
// rectangle, as a GPU draws everything).
TEST(Render, PartialRedrawDrawsWhatAWholeRedrawDraws) {
  struct Case {
    const char* what;
    void (*change)(View&);
    double most;  // share of the screen redrawn at most (1: the whole of it)
  } cases[] = {
      {"tint",
       [](View& v) {
         v.engine.find("a")->sprite->color = {1, 1, 0, 1};
       },
       0.1},
      {"move",
       [](View& v) {
         v.engine.find("a")->set_local_position({-2.5f, 0.5f, 0});
       },
       0.1},
      {"fade",
       [](View& v) {
         v.engine.find("b")->sprite->color = {0, 0, 1, 0.5f};
       },
       0.1},
      {"turn",
       [](View& v) {
         v.engine.find("c")->set_local_euler({0, 0, 35});
       },
       0.1},
      {"on top", [](View& v) { v.engine.find("a")->sprite->order = 9; }, 0.15},  // a's square
      {"first and last",  // b and c, drawn between them, stay as they were
       [](View& v) {
         v.engine.find("e")->sprite->color = {0.2f, 0.4f, 1, 1};
         v.engine.find("a")->sprite->color = {0.8f, 0, 0, 1};
       },
       0.16},  // their squares, not a's and b's
      {"hide", [](View& v) { v.engine.find("b")->visible = false; }, 0.1},
      {"appear",
       [](View& v) {
         v.sprite("d", {3, -1}, {1, 1}, {1, 0, 1, 1}, 4);
       },
       0.1},
      {"gone", [](View& v) { v.engine.find("d")->set_active(false); }, 0.1},
      {"background",
       [](View& v) {
         v.engine.camera().background = {0.5f, 0.9f, 0.2f, 1};
       },
       1},
      {"most of it",
       [](View& v) {
         v.sprite("f", {0, 0}, {8, 5}, {0.3f, 0.3f, 0.3f, 1}, 5);
       },
       1},
  };
  View v;
  v.sprite("a", {-2, 0}, {2, 2}, {1, 0, 0, 1}, 1);
  v.sprite("b", {-1, 0.5f}, {2, 2}, {0, 0, 1, 1}, 2);
  v.sprite("c", {2, 1}, {1.5f, 0.8f}, {0, 0.6f, 0, 1}, 3).set_local_euler({0, 0, 20});
  v.sprite("e", {4, 2.5f}, {0.5f, 0.5f}, {1, 0.5f, 0, 1}, 0);
  v.draw();
  sdl::Renderer& r = *v.out.renderer();
  r.set_partial_redraw(true);
  ASSERT_TRUE(r.draw_if_changed(v.engine));  // the first picture: straight to the target
  v.engine.find("e")->sprite->color = {1, 0.4f, 0, 1};
  ASSERT_TRUE(r.draw_if_changed(v.engine));  // the next starts the canvas, drawn whole
  for (const Case& c : cases) {
    c.change(v);
    ASSERT_TRUE(r.draw_if_changed(v.engine)) << c.what;
    SDL_RenderFlush(r.sdl());
    const long screen = static_cast<long>(v.out.surface()->w) * v.out.surface()->h;
    if (c.most < 1) EXPECT_LT(r.stats().redrawn, static_cast<long>(c.most * static_cast<double>(screen))) << c.what;
    else EXPECT_EQ(r.stats().redrawn, screen) << c.what;
    sdl::SurfaceRenderer whole;
    std::string error;
    ASSERT_TRUE(whole.draw(v.engine, error)) << error;
    const SDL_Surface* got = v.out.surface();
    const SDL_Surface* want = whole.surface();
    ASSERT_EQ(got->h, want->h);
    int wrong = 0;
    for (int y = 0; y < got->h; ++y)
      wrong += std::memcmp(static_cast<const uint8_t*>(got->pixels) + y * got->pitch,
                           static_cast<const uint8_t*>(want->pixels) + y * want->pitch,
                           static_cast<size_t>(got->w) * 4) != 0;
    EXPECT_EQ(wrong, 0) << c.what << ": rows unlike a whole redraw";
  }
}

// A window's renderer makes new sizes on its workers: the frames go on with the nearest size
// until the new one is ready, and a sprite drawn from a larger size gets its own size too.
TEST(Render, BackgroundRastersKeepTheFrameGoingAndGiveEachSpriteItsOwnSize) {
  struct Case {
    const char* what;
    float scale;  // held after the first frame
  } cases[] = {
      {"grown past every cached size (a resize)", 1.6f},
      {"shrunk a little: a larger size would do, its own comes later", 0.9f},
  };
  for (const Case& c : cases) {
    View v;
    eng::Object& o = v.sprite("s", {0, 0}, {2, 2});
    v.frame();
    v.out.renderer()->set_background_rasters(true);
    ASSERT_EQ(v.renderer().stats().rasterised, 1);
    o.set_local_scale({c.scale, c.scale, 1});
    // Half a second: asked for long enough. Every frame is drawn, from the stand-in until the
    // workers' raster is taken.
    for (int i = 0; i < 30; ++i) {
      v.frame();
      EXPECT_EQ(v.renderer().stats().draws, 1) << c.what;
    }
    for (int i = 0; i < 500 && v.renderer().stats().rasterised == 1; ++i) {
      SDL_Delay(10);
      v.frame();
    }
    EXPECT_EQ(v.renderer().stats().rasterised, 2) << c.what;
    EXPECT_EQ(v.renderer().stats().background, 1) << c.what << ": made on the spot";
    EXPECT_EQ(v.renderer().cached_textures(), 2u) << c.what;
  }
}
