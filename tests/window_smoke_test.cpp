// The window back end in a real window: events pushed into SDL's queue reach the game as taps,
// touches, the back key and quit; the frame read back from the window shows the world.
// Runs under Xvfb from window_smoke_test.sh (TIDY_WINDOW_SMOKE=1); skipped in the plain unit-test
// run, where there is no display.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/sdl_backend.h"

namespace {

// Counts the messages a button sends. The engine reaches tapped through the name given in reflect,
// so that string has to stay the same as the one the tests put into SpriteButton.
class WindowSmokeProbe : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "WindowSmokeProbe";
  static void reflect(eng::Reflect<WindowSmokeProbe>& r) { r.method("tapped", &WindowSmokeProbe::tapped); }
  void tapped() { ++taps; }
  int taps = 0;
};
TIDY_REGISTER(WindowSmokeProbe);

// Ints rather than bytes, so that a failed check prints numbers; a uint8_t would be streamed as a
// character.
struct Rgb {
  int r, g, b;
};

// RGBA32 lies in memory as r, g, b, a on either byte order, so bytes 0 to 2 are the colour. Rows
// are stepped by pitch, which counts bytes and may include padding: x = 2 starts at byte 8 of its
// row. The point must be inside the surface. The converted copy is freed here; s stays the
// caller's.
Rgb pixel(SDL_Surface* s, int x, int y) {
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  const auto* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
  const Rgb c{p[0], p[1], p[2]};
  SDL_FreeSurface(rgba);
  return c;
}

class WindowSmoke : public testing::Test {
 protected:
  void SetUp() override {
    // A skip or a failed assertion in SetUp keeps the test body from running, but GoogleTest still
    // calls TearDown, so backend may be empty there.
    if (!std::getenv("TIDY_WINDOW_SMOKE")) GTEST_SKIP() << "needs a display; run by tests/window_smoke_test.sh";
    engine.log().set_stdout(false);
    sdl::WindowOptions opt;
    opt.width = 640;
    opt.height = 360;
    opt.vsync = false;
    opt.sound = false;
    backend = std::make_unique<sdl::SdlBackend>(opt);
    std::string error;
    ASSERT_TRUE(backend->init(engine, error)) << error;
    engine.set_backend(backend.get());
  }
  void TearDown() override {
    // The engine holds a raw pointer, so it lets go of the backend before the backend is
    // destroyed.
    engine.set_backend(nullptr);
    backend.reset();
  }
  void frames(int n) {
    // Pushed events wait in SDL's queue until a frame polls them, so a push shows no effect before
    // the next call.
    for (int i = 0; i < n; ++i) engine.frame(1.0 / 60);
  }
  // Window coordinates (points) of a world point.
  SDL_Point window_point(eng::Vec2 w) {
    // The camera answers in pixels while mouse events carry window points: at a pixel scale of 2,
    // pixel 960 is point 480.
    const eng::Vec3 s = engine.camera().world_to_screen({w.x, w.y, 0});
    return {static_cast<int>(s.x / backend->pixel_scale_x()), static_cast<int>(s.y / backend->pixel_scale_y())};
  }
  // SDL copies the event into its queue, so the local may go out of scope. Passing
  // SDL_TOUCH_MOUSEID as which marks the event as one SDL made from a touch.
  void push_mouse(Uint32 type, SDL_Point p, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = SDL_GetWindowID(backend->window());
    e.button.which = which;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = p.x;
    e.button.y = p.y;
    SDL_PushEvent(&e);
  }
  void push_finger(Uint32 type, eng::Vec2 w, SDL_FingerID id) {
    const eng::Vec3 s = engine.camera().world_to_screen({w.x, w.y, 0});
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    // Finger positions are fractions of the window, so pixel 320 of 640 becomes 0.5 and no pixel
    // scale is needed.
    e.tfinger.x = s.x / static_cast<float>(engine.camera().screen_w());
    e.tfinger.y = s.y / static_cast<float>(engine.camera().screen_h());
    SDL_PushEvent(&e);
  }
  void push_key(Uint32 type, SDL_Scancode sc, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = sc;
    e.key.repeat = repeat;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  }

  // GoogleTest builds a new fixture for each test, so objects and input state don't carry over.
  // The engine is built before SetUp runs, even for a test that is then skipped.
  eng::Engine engine{eng::EngineConfig{TIDY_SOURCE_DIR "/tests/fixtures/render", "", {}, 1, false}};
  std::unique_ptr<sdl::SdlBackend> backend;
};

TEST_F(WindowSmoke, TapsTouchesKeysAndQuitReachTheGame) {
  eng::Object& probe_obj = engine.create("probe");
  auto* probe = static_cast<WindowSmokeProbe*>(engine.attach(probe_obj, WindowSmokeProbe::kClassName));
  ASSERT_NE(probe, nullptr);
  eng::Object& button = engine.create("button");
  button.set_local_position({1, 0.5f, 0});
  eng::Sprite s;
  s.image = "white.svg";
  s.size = {1.2f, 1.2f};
  s.color = {0, 1, 0, 1};
  button.sprite = s;
  // "probe" is the name of the object created above and "tapped" the method its behaviour
  // registered; both must match for the tap to be counted.
  button.button = eng::SpriteButton{true, "tapped", "probe", {}};
  button.add_box();
  frames(3);
  EXPECT_EQ(engine.camera().screen_w(), 640 * backend->pixel_scale_x());

  const SDL_Point at = window_point({1, 0.5f});
  // Press and release go into separate frames. The count is never reset, so later checks build on
  // it: 1, 1, 2, 2.
  push_mouse(SDL_MOUSEBUTTONDOWN, at);
  frames(1);
  push_mouse(SDL_MOUSEBUTTONUP, at);
  frames(1);
  EXPECT_EQ(probe->taps, 1) << "a left click on the button";

  push_mouse(SDL_MOUSEBUTTONDOWN, at, 0, SDL_BUTTON_RIGHT);
  push_mouse(SDL_MOUSEBUTTONUP, at, 0, SDL_BUTTON_RIGHT);
  frames(2);
  EXPECT_EQ(probe->taps, 1) << "the right button does nothing";

  push_finger(SDL_FINGERDOWN, {1, 0.5f}, 77);
  frames(1);
  push_finger(SDL_FINGERUP, {1, 0.5f}, 77);
  frames(1);
  // The mouse click SDL makes up from that touch.
  push_mouse(SDL_MOUSEBUTTONDOWN, at, SDL_TOUCH_MOUSEID);
  frames(1);
  push_mouse(SDL_MOUSEBUTTONUP, at, SDL_TOUCH_MOUSEID);
  frames(1);
  EXPECT_EQ(probe->taps, 2) << "a touch taps once";

  // 3 units left of the button and 1.5 below it, well beyond its sprite of 1.2 by 1.2.
  const SDL_Point away = window_point({-2, -1});
  push_mouse(SDL_MOUSEBUTTONDOWN, away);
  frames(1);
  push_mouse(SDL_MOUSEBUTTONUP, away);
  frames(1);
  EXPECT_EQ(probe->taps, 2) << "a click beside the button";

  push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
  frames(1);
  // True just in the frame that sees the press, which is why the next frame, with the key still
  // held, expects false.
  EXPECT_TRUE(engine.input().back_down());
  push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, true);  // held: repeats are not new presses
  frames(1);
  EXPECT_FALSE(engine.input().back_down());
  push_key(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
  frames(1);
  EXPECT_TRUE(engine.input().back_up());
  push_key(SDL_KEYDOWN, SDL_SCANCODE_AC_BACK);
  frames(1);
  EXPECT_TRUE(engine.input().back_down());

  // The frame read back from the window: the button and the bars of a 16:9 window.
  const std::string shot = testing::TempDir() + "window_smoke.png";
  std::string error;
  ASSERT_TRUE(backend->screenshot(engine, shot, error)) << error;
  SDL_Surface* img = IMG_Load(shot.c_str());
  ASSERT_NE(img, nullptr) << IMG_GetError();
  EXPECT_EQ(img->w, engine.camera().screen_w());
  const eng::Vec3 bp = engine.camera().world_to_screen({1, 0.5f, 0});
  // The image is in pixels like the camera's result, so the point is used without the pixel scale.
  const Rgb green = pixel(img, static_cast<int>(bp.x), static_cast<int>(bp.y));
  EXPECT_TRUE(green.g > 240 && green.r < 16 && green.b < 16) << green.r << "," << green.g << "," << green.b;
  const Rgb bar = pixel(img, 2, img->h / 2);
  EXPECT_TRUE(bar.r == 0x2b && bar.g == 0x22 && bar.b == 0x33) << bar.r << "," << bar.g << "," << bar.b;
  SDL_FreeSurface(img);

  // A resized window resizes the camera's screen.
  SDL_SetWindowSize(backend->window(), 500, 500);
  // The window system may deliver the new size late. Each round pumps events with a frame, for up
  // to 200 rounds of 5 ms, about a second, and stops as soon as the width fits.
  for (int i = 0; i < 200 && engine.camera().screen_w() != static_cast<int>(500 * backend->pixel_scale_x()); ++i) {
    SDL_Delay(5);
    frames(1);
  }
  EXPECT_EQ(engine.camera().screen_w(), static_cast<int>(500 * backend->pixel_scale_x()));
  EXPECT_EQ(engine.camera().screen_h(), static_cast<int>(500 * backend->pixel_scale_y()));

  EXPECT_FALSE(engine.app().quit_requested());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  frames(1);
  EXPECT_TRUE(engine.app().quit_requested());
}

// Minimised, hidden, out of focus or in the background, the game stands still until the last
// of them is undone; a click meanwhile reaches nothing, unless it is the one that brings the
// focus back. A poll's events count as one change.
TEST_F(WindowSmoke, BackgroundEventsPauseTheGameUntilTheLastIsUndone) {
  eng::Object& probe_obj = engine.create("probe");
  auto* probe = static_cast<WindowSmokeProbe*>(engine.attach(probe_obj, WindowSmokeProbe::kClassName));
  eng::Object& button = engine.create("button");
  eng::Sprite s;
  s.image = "white.svg";
  s.size = {1.2f, 1.2f};
  button.sprite = s;
  button.button = eng::SpriteButton{true, "tapped", "probe", {}};
  button.add_box();
  // What the window system says of a new window (shown, focus) comes first.
  for (int i = 0; i < 10; ++i) {
    // These events have to be used up before the test pushes its own, or they could change the
    // pause state and the logged lines later on.
    SDL_Delay(10);
    frames(1);
  }
  ASSERT_FALSE(engine.paused());
  std::vector<std::string> lines;
  engine.log().add_sink([&](eng::LogLevel, const std::string& t) { lines.push_back(t); });
  auto window_event = [&](Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(backend->window());
    e.window.event = what;
    SDL_PushEvent(&e);
  };
  auto app_event = [](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
  };
  const SDL_Point at = window_point({0, 0});
  auto click = [&] {
    push_mouse(SDL_MOUSEBUTTONDOWN, at);
    frames(1);
    push_mouse(SDL_MOUSEBUTTONUP, at);
    frames(1);
  };
  // Three causes in one poll make one pause, and so one "game paused" line.
  window_event(SDL_WINDOWEVENT_MINIMIZED);
  window_event(SDL_WINDOWEVENT_FOCUS_LOST);
  app_event(SDL_APP_WILLENTERBACKGROUND);
  frames(1);
  ASSERT_TRUE(engine.paused());
  // Taken once paused. The seven frames that follow must leave both clocks exactly equal to these
  // values.
  const double game = engine.time_precise(), real = engine.real_time();
  click();
  frames(5);
  EXPECT_EQ(probe->taps, 0) << "a click while minimised and in the background";
  EXPECT_EQ(engine.time_precise(), game);
  EXPECT_EQ(engine.real_time(), real);
  window_event(SDL_WINDOWEVENT_RESTORED);
  frames(1);
  EXPECT_TRUE(engine.paused()) << "still in the background";
  // One cause ends and another begins within the same poll, so the game stays paused and nothing
  // is logged.
  app_event(SDL_APP_DIDENTERFOREGROUND);
  window_event(SDL_WINDOWEVENT_HIDDEN);
  frames(1);
  EXPECT_TRUE(engine.paused()) << "hidden";
  window_event(SDL_WINDOWEVENT_SHOWN);
  frames(1);
  // No FOCUS_GAINED has been pushed yet, so the test relies on the earlier focus loss being undone
  // by the events in between.
  EXPECT_FALSE(engine.paused());
  EXPECT_GT(engine.real_time(), real);
  // Out of focus only: the click into the window brings it back, and is a tap.
  window_event(SDL_WINDOWEVENT_FOCUS_LOST);
  frames(1);
  EXPECT_TRUE(engine.paused());
  click();
  EXPECT_FALSE(engine.paused());
  // Exactly one: the click made during the first pause was dropped, not kept for later.
  EXPECT_EQ(probe->taps, 1);
  // Lost and found within one poll: nothing to say.
  window_event(SDL_WINDOWEVENT_FOCUS_LOST);
  window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  frames(1);
  EXPECT_FALSE(engine.paused());
  // The first pair comes from the combined pause, the second from the focus loss ended by the
  // click; the last poll adds no line.
  EXPECT_EQ(lines, (std::vector<std::string>{"game paused", "game resumed", "game paused", "game resumed"}));
}

TEST_F(WindowSmoke, CursorFollowsTheGame) {
  frames(1);
  // SDL_QUERY returns the cursor's state without changing it. A frame runs after each call to
  // set_cursor_visible, before SDL is asked.
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  engine.input().set_cursor_visible(false);
  frames(1);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  engine.input().set_cursor_visible(true);
  frames(1);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

}  // namespace
