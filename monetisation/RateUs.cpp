/*
 * Handles the prompt's two answers: No acts at once, while Yes hands rate() to the parental gate
 * as its callback, so the stored flag, the store page and the panel change only after a pass.
 */
#include "monetisation/RateUs.h"

#include "game/GameManager.h"
#include "monetisation/MobAdsNetwork.h"
#include "monetisation/ParentGate.h"

TIDY_REGISTER(RateUs);

void RateUs::reflect(eng::Reflect<RateUs>& r) {
  r.method("BtnYes", &RateUs::BtnYes);
  r.method("BtnNo", &RateUs::BtnNo);
  r.field("rateUsBox", &RateUs::rateUsBox);
  r.field("nextBtn", &RateUs::nextBtn);
}

std::string RateUs::rateUsLink() const { return MobAdsNetwork::StorePackageName(engine()); }

void RateUs::BtnYes() {
  ParentGate::ask(*this, [this] { rate(); });
}

void RateUs::rate() {
  engine().prefs().set_int(PrefKeys::rated, 1);
  engine().app().open_url("market://details?id=" + rateUsLink());
  // An object without a button component is skipped.
  if (nextBtn && nextBtn->button) nextBtn->button->enabled = true;
  if (rateUsBox) rateUsBox->set_active(false);
}

void RateUs::BtnNo() {
  if (rateUsBox) rateUsBox->set_active(false);
  if (nextBtn) {
    nextBtn->set_active(true);
    if (nextBtn->button) nextBtn->button->enabled = true;
  }
}
