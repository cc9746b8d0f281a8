// The rate-us prompt's two buttons. The bedroom decides when the panel is offered; "Yes" asks
// the parental gate first, and once a grown-up has passed it records "rated", opens the app's
// store page and closes the panel; "No" only closes the panel. Either way the bedroom's next
// button works again. A gate closed unanswered leaves the panel up and writes nothing.
//
// The store page is that of the ad manager's PackageName (one setting for the whole game; the
// app's identifier stands in when there is no ad manager or no name).
#pragma once
#include <string>

#include "platform/core/engine.h"

class RateUs : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "RateUs";
  static void reflect(eng::Reflect<RateUs>& r);

  eng::ObjectRef rateUsBox;  // the question panel
  eng::ObjectRef nextBtn;    // the bedroom's "next_level" button

  // The app's store package name.
  std::string rateUsLink() const;

  void BtnYes();
  void BtnNo();

 private:
  void rate();
};
