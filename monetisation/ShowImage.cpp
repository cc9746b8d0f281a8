/*
 * Runs the promotion popup around one flag, shown_, which the slide-in, the back key and
 * on_disable all consult before touching the time scale or closing anything. showimage checks the
 * stored offer and sets the flag; slide_away clears it and restarts time, whether the popup is
 * dismissed or followed. Callbacks that may run later hold the behaviour's serial instead of a
 * pointer and look it up again.
 */
#include "monetisation/ShowImage.h"

#include "game/GameManager.h"
#include "monetisation/ParentGate.h"
#include "monetisation/Promotion.h"

TIDY_REGISTER(ShowImage);

void ShowImage::reflect(eng::Reflect<ShowImage>& r) {
  r.method("showimage", &ShowImage::showimage);
  r.method("crossbutton", &ShowImage::crossbutton);
  r.method("addbutton", &ShowImage::addbutton);
  r.field("imageToDisplay", &ShowImage::imageToDisplay);
  r.field("offerDelay", &ShowImage::offerDelay);
}

void ShowImage::start() {
  if (offerDelay >= 0) invoke("showimage", offerDelay);
  // The back key closes the popup, as its cross does, and nothing else (not the exit dialog).
  eng::World& world = engine().world();
  const uint64_t me = serial();
  back_handler_ = engine().add_back_handler(kBackOrder, [&world, me] {
    auto* self = dynamic_cast<ShowImage*>(world.behaviour(me));
    // False leaves the key to whatever else handles it while the popup is away.
    if (!self || !self->live() || !self->shown_) return false;
    self->crossbutton();
    return true;
  });
}

ShowImage::~ShowImage() {
  // Zero means start() never registered a handler.
  if (back_handler_) engine().remove_back_handler(back_handler_);
}

void ShowImage::on_disable() {
  // With the popup away the time scale is left alone, so a pause set by something else is not
  // ended here.
  if (!shown_) return;
  shown_ = false;
  engine().set_time_scale(1);
}

void ShowImage::showimage() {
  engine().log().info("inside the function");
  const std::string& id = engine().app().identifier;
  mygamelink = promo::own_store_address(promo_settings(engine()).storeWebHost, id);
  const GameManager& gm = GameManager::Instance(engine());
  const eng::TextureData* picture = gm.texture ? engine().textures().get(gm.texture) : nullptr;
  if (gm.boolyesno != "true" || !promo::accept_link(gm.link) || !picture ||
      promo::promotes_self(gm.link, mygamelink, id))
    return;
  eng::Object* panel = imageToDisplay.get();
  // The checks all come before shown_ is set, so an offer that cannot be displayed never stops the
  // game.
  if (!panel || panel->children().empty() || !panel->children().front()->sprite) return;
  panel->children().front()->sprite->texture = gm.texture;

  shown_ = true;
  eng::World& world = engine().world();
  const uint64_t me = serial();
  // Ends a slide-away still running from an earlier close, which would otherwise pull the panel
  // against the slide-in.
  engine().chain().cancel(panel->id());
  engine()
      .chain()
      .local_move_x(*panel, 0.0f, kSlideSeconds)
      .set_delay(kSlideDelay)
      .set_ease(eng::Ease::OutBack)
      .set_real_time()
      .on_complete([&world, me] {
        // Only if the popup is still shown: a close during the slide-in keeps the game going.
        auto* self = dynamic_cast<ShowImage*>(world.behaviour(me));
        if (self && self->live() && self->shown_) self->engine().set_time_scale(0);
      });
}

void ShowImage::slide_away() {
  // Cleared first, so a slide-in completion that still runs finds the popup closed and does not
  // stop time.
  shown_ = false;
  if (eng::Object* panel = imageToDisplay.get()) {
    engine().chain().cancel(panel->id());
    engine()
        .chain()
        .local_move(*panel, kAway, kSlideSeconds)
        .set_delay(kSlideDelay)
        .set_ease(eng::Ease::OutBack)
        .set_real_time();
  }
  // Outside the panel check, so time restarts even when the panel is gone.
  engine().set_time_scale(1);
}

void ShowImage::crossbutton() { slide_away(); }

void ShowImage::addbutton() {
  ParentGate::ask(*this, [this] {
    // Runs only after the gate is passed; until then the popup stays up.
    slide_away();
    // The link was checked when it was stored; the address layer refuses anything but http,
    // https and market addresses all the same.
    engine().app().open_url(GameManager::Instance(engine()).link);
  });
}
