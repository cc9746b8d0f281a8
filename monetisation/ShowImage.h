// The cross-promotion popup: offered by `showimage` (from a button, or by scene data after
// `offerDelay` seconds), closed by `crossbutton` or the back key, followed to the promoted app
// by `addbutton` once a grown-up has passed the parental gate. While it is shown the game
// stands still (time scale 0).
//
// How it works: the popup is either away (panel far off screen) or shown. `showimage` slides
// the panel in (local x to 0) and, when the slide ends and the popup is still shown, sets the
// time scale to 0. Closing cancels a slide-in still running, slides the panel away and sets the
// time scale back to 1 at once. The slides run in real time, so they finish with the game
// stopped. When this behaviour is disabled or destroyed (its scene unloads) with the popup
// shown, the time scale goes back to 1: a stopped game never leaks into the next scene.
#pragma once
#include <string>

#include "platform/core/engine.h"

class ShowImage : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "ShowImage";
  static void reflect(eng::Reflect<ShowImage>& r);

  static constexpr float kSlideSeconds = 0.7f;
  static constexpr float kSlideDelay = 0.2f;
  static constexpr eng::Vec3 kAway{-11112.95f, -1.66f, 1.0f};

  eng::ObjectRef imageToDisplay;  // the popup panel; its first child shows the picture
  std::string mygamelink;         // this app's own store web address
  float offerDelay = -1;          // seconds after start to offer the popup; < 0: only when called

  // Where the popup takes the back key among the things that cover the game.
  static constexpr int kBackOrder = 500;

  ~ShowImage() override;
  void start() override;
  void on_disable() override;

  void showimage();
  void crossbutton();
  void addbutton();

  bool shown() const { return shown_; }

 private:
  void slide_away();
  bool shown_ = false;
  int back_handler_ = 0;
};
