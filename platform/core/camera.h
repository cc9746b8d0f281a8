// The main camera: orthographic, y up, a fixed view of `aspect` letterboxed into the screen.
#pragma once
#include "platform/core/math.h"

namespace eng {

struct Viewport {
  float x = 0, y = 0, w = 0, h = 0;  // pixels, inside the screen
};

class Camera {
 public:
  Vec2 center{0, 0};
  float half_height = 3.2f;  // world units from the centre to the top of the view
  float aspect = 1.5f;       // width / height of the view
  Color background{0.98f, 0.94f, 0.86f, 1};

  void set_screen(int w, int h) {
    screen_w_ = w;
    screen_h_ = h;
  }
  int screen_w() const { return screen_w_; }
  int screen_h() const { return screen_h_; }
  // The letterboxed area of the screen that shows the view.
  Viewport viewport() const;
  // Screen pixels (y down) to world units (y up). Depth does not matter: z is kept.
  Vec3 screen_to_world(Vec3 screen) const;
  Vec3 world_to_screen(Vec3 world) const;
  float pixels_per_unit() const;

 private:
  int screen_w_ = 1280, screen_h_ = 720;
};

}  // namespace eng
