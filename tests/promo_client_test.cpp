// The promotion server client (LoadImage) against a loopback server of the test's own that
// serves the three paths, honestly or with hostile answers; and the rules a promoted link and
// the switch text must pass. Whatever the server does: no crash, frames go on, nothing is stored
// that should not be, and the popup stays away.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "game/GameManager.h"
#include "loopback_server.h"
#include "monetisation/LoadImage.h"
#include "monetisation/Promotion.h"
#include "monetisation/ShowImage.h"
#include "platform/core/app.h"
#include "platform/core/link.h"
#include "test_png.h"
#include "test_support.h"

namespace {

using namespace std::chrono_literals;

// Fixes the colour so that a test chooses a size alone. The 3x2 used below has unequal sides, so
// swapped width and height would be noticed.
std::string make_png(int w, int h) { return testing_support::make_png(w, h, 20, 120, 220); }
using testing_support::png_claiming;

// What the server answers on one path.
struct Answer {
  // Body sends the given text. Endless streams with no announced length, Drip sends one byte every
  // 50 ms, Huge announces 1 GiB, and Loop redirects to a path that redirects to itself.
  enum Kind { Body, Status500, Endless, Drip, Huge, Loop } kind = Body;
  std::string body;
};
Answer body(std::string b) { return {Answer::Body, std::move(b)}; }
// For the kinds whose handler ignores the body, which is therefore left empty.
Answer of(Answer::Kind k) { return {k, {}}; }

// Names a package other than com.tidyhome.game, so the rule against self-promotion does not hide
// the popup in cases that test something else.
const std::string kOther = "https://play.google.com/store/apps/details?id=com.maker.other";

// The handlers run on the server's threads and capture this, so the object has to stay where it
// was built for as long as the server runs.
class PromoServer {
 public:
  // Routes are registered before start(), so the first request already finds all of them.
  PromoServer(Answer image, Answer link, Answer status) {
    serve(promo::kImagePath, std::move(image), "image/png");
    serve(promo::kLinkPath, std::move(link), "text/plain");
    serve(promo::kStatusPath, std::move(status), "text/plain");
    // Redirects to itself without end, so it is the client's limit of three redirects that stops
    // the request.
    svr_.http.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    svr_.start();
  }
  std::string base() const { return svr_.base(); }
  int hits() const { return hits_; }

 private:
  void serve(const std::string& path_and_query, Answer a, const char* type) {
    // The path constants may carry a query, but the server matches a route on the path alone:
    // "/a?id=11" is registered as "/a". Without a '?', find gives npos and substr keeps the whole
    // string.
    const std::string path = path_and_query.substr(0, path_and_query.find('?'));
    svr_.http.Get(path, [this, a = std::move(a), type](const httplib::Request& req, httplib::Response& res) {
      // Counted before the id check, so a request with a wrong id is seen too. That lets the
      // offline test read zero as no request on these three paths.
      ++hits_;
      // A request without id=11 gets a 404 whatever the case prescribes, so the cases that expect
      // stored values also prove that the client sends the id.
      if (req.get_param_value("id") != "11") {
        res.status = 404;
        return;
      }
      switch (a.kind) {
        case Answer::Body:
          res.set_content(a.body, type);
          break;
        case Answer::Status500:
          res.status = 500;
          res.set_content("server trouble", "text/plain");
          break;
        case Answer::Endless:
          // The provider never calls done(), so the stream ends when the client hangs up or the
          // server stops. With chunks of 8192 bytes, the 16384-byte text cap is passed by the
          // third chunk and the 4194304-byte picture cap by the 513th.
          res.set_chunked_content_provider(type, [this](size_t, httplib::DataSink& sink) {
            // Returning false cancels the response. Without this check a handler could keep its
            // thread busy while the server is trying to stop.
            if (svr_.stopping) return false;
            const std::string chunk(8192, 'e');
            sink.write(chunk.data(), chunk.size());
            return true;
          });
          break;
        case Answer::Drip:
          res.set_chunked_content_provider(type, [this](size_t, httplib::DataSink& sink) {
            if (svr_.stopping) return false;
            // At one byte per 50 ms, about 20 bytes arrive within the default limit of 1000 ms. No
            // size cap is reached and the connection is never idle for long, so the total timeout
            // has to end the download.
            std::this_thread::sleep_for(50ms);
            sink.write("t", 1);
            return true;
          });
          break;
        case Answer::Huge:
          // The length is announced up front, unlike Endless, so a client may refuse on the header
          // or while reading. The offset and length arguments can be ignored because 1 GiB is
          // exactly 131072 chunks of 8192 bytes.
          res.set_content_provider(size_t{1} << 30, type, [this](size_t, size_t, httplib::DataSink& sink) {
            if (svr_.stopping) return false;
            const std::string chunk(8192, 'h');
            sink.write(chunk.data(), chunk.size());
            return true;
          });
          break;
        case Answer::Loop:
          res.set_redirect("/loop");
          break;
      }
    });
  }

  // Atomic because server threads add to it while the test's thread reads it through hits().
  std::atomic<int> hits_{0};
  // Last, so it goes first: the server stops before what its answers use.
  testing_support::LoopbackServer svr_;
};

// Members in this order so the engine goes first, then the client, then the server.
struct PromoRig {
  PromoServer server;
  eng::HttpClient client;
  testing_support::Rig rig;

  // The settings are written once the engine exists and before load_fixture(), because LoadImage
  // starts in the first frame of the scene and needs the address, client and limits by then.
  // server.base() is usable here since the server was started in the initializer list.
  PromoRig(Answer image, Answer link, Answer status, long timeout_ms = 1000, bool headless = true)
      : server(std::move(image), std::move(link), std::move(status)),
        rig(eng::EngineConfig{TIDY_SOURCE_DIR, "", {TIDY_SOURCE_DIR "/tests/fixtures/scenes"}, 1, headless}) {
    PromoSettings& s = promo_settings(rig.engine);
    s.server = server.base();
    s.client = &client;
    // One value serves as both connect and total limit. The default of 1000 ms ends a dripping
    // answer well inside the 10 s that finish() allows.
    s.textLimits.connect_timeout_ms = s.textLimits.total_timeout_ms = timeout_ms;
    s.imageLimits.connect_timeout_ms = s.imageLimits.total_timeout_ms = timeout_ms;
  }

  // ASSERT_TRUE needs a function returning void, and on failure it leaves this helper but not the
  // calling test. Values a test wants in place beforehand, such as a prior link, must be set
  // before this call.
  void load_fixture() {
    std::string error;
    ASSERT_TRUE(rig.engine.load_scene_now("promo_fixture", error)) << error;
    rig.frames(1);  // LoadImage starts
  }
  // Looked up afresh on every call, so after a scene is loaded again it gives the new object. The
  // result of find() is not checked: call it only while a scene holding "promo" is loaded.
  LoadImage* loader() const { return rig.engine.find("promo")->get<LoadImage>(); }
  ShowImage* popup() const { return rig.engine.find("promo")->get<ShowImage>(); }
  // Frames until the three downloads have ended, for at most 10 s of wall time.
  bool finish() {
    // A steady clock keeps the deadline right even if the system time is changed during the wait.
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (loader()->running() > 0) {
      if (std::chrono::steady_clock::now() > end) return false;
      // Answers are taken in as frames run, so waiting without running frames would never bring
      // running() down to zero.
      rig.frames(1);
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  // Asks for the popup the way the game does, by message, and returns true only if it is shown and
  // the game is paused as well. It can leave the time scale at 0, so check other state first.
  bool offer() {
    rig.engine.send("promo", "showimage");
    // At 60 frames a second the 0.9 s of delay and slide take 54 frames; 70 leaves 16 to spare.
    rig.frames(70);  // the slide-in: 0.2 s delay and 0.7 s
    return popup()->shown() && rig.engine.time_scale() == 0;
  }
};

struct ClientCase {
  const char* name;
  Answer image, link, status;
  bool picture;             // a texture is stored
  std::string stored_link;  // GameManager.link afterwards ("prior" stands for the one set before)
  // GameManager.boolyesno afterwards. Here "prior" is the very text set before the load, so it is
  // compared without translation.
  std::string stored_switch;
  // Empty skips the check, as in the dripping cases.
  std::string logged;  // a line the client logs, or empty
  // What offer() must return. In this table it is true just where a picture is stored, the link is
  // not empty and the switch is "true"; a kept prior link is enough.
  bool shown;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name; otherwise it would
// dump the raw bytes of the struct.
void PrintTo(const ClientCase& c, std::ostream* os) { *os << c.name; }

// A link that passes the rules and is not the game's own, so the popup can still show when a
// failed request leaves it in place.
const std::string kPriorLink = "market://details?id=com.prior.game";

class PromoClient : public ::testing::TestWithParam<ClientCase> {};

TEST_P(PromoClient, StoresOnlyWhatPassesAndThePopupFollows) {
  const ClientCase& c = GetParam();
  PromoRig r(c.image, c.link, c.status);
  // Set before the load to tell two outcomes apart: a failed request leaves these values alone,
  // while a link that arrives but is refused replaces the old one with an empty string.
  GameManager::Instance(r.rig.engine).link = kPriorLink;
  GameManager::Instance(r.rig.engine).boolyesno = "prior";
  r.load_fixture();
  ASSERT_TRUE(r.finish());
  const GameManager& gm = GameManager::Instance(r.rig.engine);
  EXPECT_EQ(gm.texture != 0, c.picture);
  if (c.picture) {
    const eng::TextureData* t = r.rig.engine.textures().get(gm.texture);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 3);
    EXPECT_EQ(t->height, 2);
  }
  EXPECT_EQ(gm.link, c.stored_link == "prior" ? kPriorLink : c.stored_link);
  EXPECT_EQ(gm.boolyesno, c.stored_switch);
  if (!c.logged.empty()) {
    EXPECT_TRUE(r.rig.logged(c.logged)) << c.logged;
  }
  EXPECT_EQ(r.offer(), c.shown);
  // Expected whether or not the popup shows, so this line must not depend on the decision to show
  // it.
  EXPECT_TRUE(r.rig.logged("inside the function"));
  // offer() also returns false for a popup that is hidden while the game stands still, so the
  // running time scale is checked separately.
  if (!c.shown) {
    EXPECT_EQ(r.rig.engine.time_scale(), 1);
  }
}

// 4 MiB, that is 4 * 1024 * 1024. Endless and Huge share the message: the refusal reads the same
// whether or not the server announced a length.
const std::string kTooLargeImage = "promotion picture not stored: response larger than 4194304 bytes";

// Apart from AllGood, each case spoils one of the three answers and leaves the other two good,
// which shows that the downloads do not affect each other. LinkJavascript and Link500KeepsThePrior
// mark the difference between a refused link, which ends as "", and a failed request, which keeps
// the prior one.
INSTANTIATE_TEST_SUITE_P(
    Cases, PromoClient,
    ::testing::Values(
        ClientCase{"AllGood", body(make_png(3, 2)), body(kOther), body("true"), true, kOther, "true", kOther, true},
        ClientCase{"ImageEndless", of(Answer::Endless), body(kOther), body("true"), false, kOther, "true",
                   kTooLargeImage, false},
        ClientCase{"ImageOfAGigabyte", of(Answer::Huge), body(kOther), body("true"), false, kOther, "true",
                   kTooLargeImage, false},
        ClientCase{"ImageDripping", of(Answer::Drip), body(kOther), body("true"), false, kOther, "true", "", false},
        ClientCase{"ImageNotAPicture", body("<html>hello</html>"), body(kOther), body("true"), false, kOther, "true",
                   "promotion picture not stored: not a PNG, JPEG, GIF, BMP or WebP image", false},
        ClientCase{"ImageHugeHeader", body(png_claiming(30000, 30000)), body(kOther), body("true"), false, kOther,
                   "true", "promotion picture not stored: PNG image of 30000x30000 is larger than 2048 px a side",
                   false},
        ClientCase{
            "ImageRedirectLoop", of(Answer::Loop), body(kOther), body("true"), false, kOther, "true",
            "promotion picture not stored: Number of redirects hit maximum amount: Maximum (3) redirects followed",
            false},
        ClientCase{"Image500", of(Answer::Status500), body(kOther), body("true"), false, kOther, "true",
                   "promotion picture not stored: HTTP error 500", false},
        ClientCase{"LinkJavascript", body(make_png(3, 2)), body("javascript:alert(1)"), body("true"), true, "", "true",
                   "promotion link refused: \"javascript:alert(1)\"", false},
        ClientCase{"LinkShellCommand", body(make_png(3, 2)), body("http://x.org/;rm -rf ~"), body("true"), true, "",
                   "true", "", false},
        ClientCase{"LinkTrimmed", body(make_png(3, 2)), body("  market://details?id=com.maker.other\r\n"), body("true"),
                   true, "market://details?id=com.maker.other", "true", "market://details?id=com.maker.other", true},
        ClientCase{"Link500KeepsThePrior", body(make_png(3, 2)), of(Answer::Status500), body("true"), true, "prior",
                   "true", "promotion link request failed: HTTP error 500", true},
        ClientCase{"LinkEndlessKeepsThePrior", body(make_png(3, 2)), of(Answer::Endless), body("true"), true, "prior",
                   "true", "promotion link request failed: response larger than 16384 bytes", true},
        ClientCase{"SwitchDrippingKeepsThePrior", body(make_png(3, 2)), body(kOther), of(Answer::Drip), true, kOther,
                   "prior", "", false},
        ClientCase{"SwitchOfAGigabyte", body(make_png(3, 2)), body(kOther), of(Answer::Huge), true, kOther, "prior",
                   "promotion switch request failed: response larger than 16384 bytes", false},
        ClientCase{"Switch500KeepsThePrior", body(make_png(3, 2)), body(kOther), of(Answer::Status500), true, kOther,
                   "prior", "promotion switch request failed: HTTP error 500", false}),
    [](const auto& p) { return std::string(p.param.name); });

struct SwitchCase {
  const char* name;
  std::string text;
  // The text after trimming, kept even when it does not turn the promotion on: "True" is stored as
  // "True".
  std::string stored;
  bool shown;
};
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class PromoSwitch : public ::testing::TestWithParam<SwitchCase> {};

// Picture and link are good in every case, so the switch text alone decides. "\n\ttrue\r\n" is
// trimmed to "true" and shows the popup; "True" fails because case counts, and "true false"
// because the whole text must match.
TEST_P(PromoSwitch, OnlyTrueAfterTrimmingTurnsThePromotionOn) {
  const SwitchCase& c = GetParam();
  PromoRig r(body(make_png(3, 2)), body(kOther), body(c.text));
  r.load_fixture();
  ASSERT_TRUE(r.finish());
  EXPECT_EQ(GameManager::Instance(r.rig.engine).boolyesno, c.stored);
  EXPECT_EQ(r.offer(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, PromoSwitch,
                         ::testing::Values(SwitchCase{"Exact", "true", "true", true},
                                           SwitchCase{"Capital", "True", "True", false},
                                           SwitchCase{"TrailingBlank", "true ", "true", true},
                                           SwitchCase{"LinesAround", "\n\ttrue\r\n", "true", true},
                                           SwitchCase{"Empty", "", "", false},
                                           SwitchCase{"False", "false", "false", false},
                                           SwitchCase{"TrueAndMore", "true false", "true false", false}),
                         [](const auto& p) { return std::string(p.param.name); });

struct SelfCase {
  const char* name;
  std::string link;
  bool shown;
};
void PrintTo(const SelfCase& c, std::ostream* os) { *os << c.name; }

class PromoSelf : public ::testing::TestWithParam<SelfCase> {};

// Picture and switch are good throughout, so a popup that stays away is due to the link.
TEST_P(PromoSelf, TheGameNeverPromotesItself) {
  const SelfCase& c = GetParam();
  PromoRig r(body(make_png(3, 2)), body(c.link), body("true"));
  r.load_fixture();
  ASSERT_TRUE(r.finish());
  EXPECT_EQ(r.offer(), c.shown);
}

// The package decides, not the host or the position of the parameter: example.com with
// id=com.tidyhome.game as its second parameter is still the game itself. A page without any id has
// no package to match and is shown.
INSTANTIATE_TEST_SUITE_P(
    Cases, PromoSelf,
    ::testing::Values(SelfCase{"OwnStoreWebAddress", "https://play.google.com/store/apps/details?id=com.tidyhome.game",
                               false},
                      SelfCase{"OwnMarketAddress", "market://details?id=com.tidyhome.game", false},
                      SelfCase{"OwnAddressWithBlanks", " market://details?id=com.tidyhome.game\n", false},
                      SelfCase{"OwnPackageOnAnotherHost", "https://example.com/app?hl=en&id=com.tidyhome.game", false},
                      SelfCase{"AnotherPackage", "market://details?id=com.maker.other", true},
                      SelfCase{"AnotherWebPage", "https://example.com/games", true}),
    [](const auto& p) { return std::string(p.param.name); });

// The limit of 30000 ms is far longer than 30 frames take, so no download can time out during the
// test. It runs in a window because headless answers are tied to virtual time.
TEST(PromoClientRuns, InAWindowFramesGoOnWhileTheServerDrips) {
  PromoRig r(of(Answer::Drip), of(Answer::Drip), of(Answer::Drip), 30000, /*headless=*/false);
  r.load_fixture();
  const uint64_t before = r.rig.engine.frame_count();
  r.rig.frames(30);
  EXPECT_EQ(r.rig.engine.frame_count(), before + 30);
  EXPECT_EQ(r.loader()->running(), 3);  // every download still waits for the server
  // Leaving the scene abandons them; the client ends them without waiting for the server.
  std::string error;
  // The scene is left while all three downloads are open. From here on loader() must not be used,
  // since its object belonged to the old scene.
  ASSERT_TRUE(r.rig.engine.load_scene_now("fixture_other", error)) << error;
  // Frames after the change give a late answer the chance to be stored by mistake before the
  // texture is checked.
  r.rig.frames(2);
  EXPECT_EQ(GameManager::Instance(r.rig.engine).texture, 0u);
}

// Counts frames by hand instead of calling finish(), which would run an unknown number of them and
// hide the exact frame of arrival.
TEST(PromoClientRuns, HeadlessTheAnswersComeAtAFixedVirtualTime) {
  PromoRig r(body(make_png(3, 2)), body(kOther), body("true"));
  r.load_fixture();  // one frame: the requests go out
  r.rig.frames(5);   // 5/60 s later: not yet, however fast the server was
  EXPECT_EQ(r.loader()->running(), 3);
  // No prior link was set in this test, so an empty one means that nothing has been stored yet.
  EXPECT_TRUE(GameManager::Instance(r.rig.engine).link.empty());
  r.rig.frames(1);  // 6/60 s = 0.1 s later: all three, on this very frame
  EXPECT_EQ(r.loader()->running(), 0);
  EXPECT_EQ(GameManager::Instance(r.rig.engine).link, kOther);
  EXPECT_NE(GameManager::Instance(r.rig.engine).texture, 0u);
}

TEST(PromoClientRuns, OfflineNothingIsAskedAndNothingStored) {
  PromoRig r(body(make_png(3, 2)), body(kOther), body("true"));
  // Must come before load_fixture(): LoadImage starts in that call's single frame, and running()
  // is expected to be 0 straight after it.
  r.rig.engine.app().set_reachability(0);
  r.load_fixture();
  EXPECT_EQ(r.loader()->running(), 0);
  // Answers arrive six frames after the request in a headless run, so ten frames would bring to
  // light a request sent in spite of being offline.
  r.rig.frames(10);
  EXPECT_EQ(r.server.hits(), 0);
  EXPECT_EQ(GameManager::Instance(r.rig.engine).texture, 0u);
  EXPECT_FALSE(r.offer());
}

TEST(PromoClientRuns, NoServerAddressMeansNoPromotion) {
  // Uses the plain Rig because PromoRig would fill in a server address.
  testing_support::Rig rig;  // a new run: no server address
  std::string error;
  ASSERT_TRUE(rig.engine.load_scene_now("promo_fixture", error)) << error;
  rig.frames(2);
  EXPECT_TRUE(rig.logged("promotion off: no promotion server address set"));
  EXPECT_EQ(rig.engine.find("promo")->get<LoadImage>()->running(), 0);
}

TEST(PromoClientRuns, ASecondPictureReplacesAndFreesTheFirst) {
  PromoRig r(body(make_png(3, 2)), body(kOther), body("true"));
  r.load_fixture();
  ASSERT_TRUE(r.finish());
  // The id is kept as a plain number, so it can still be looked up after the texture behind it has
  // been replaced.
  const eng::TextureId first = GameManager::Instance(r.rig.engine).texture;
  ASSERT_NE(first, 0u);
  std::string error;
  ASSERT_TRUE(r.rig.engine.load_scene_now("promo_fixture", error)) << error;
  // LoadImage starts in this frame. Without it finish() could find nothing running yet and return
  // at once, before the second picture was requested.
  r.rig.frames(1);
  ASSERT_TRUE(r.finish());
  EXPECT_NE(GameManager::Instance(r.rig.engine).texture, first);
  // The old id must lead to nothing, which proves that the first texture was released and not
  // merely replaced in GameManager.
  EXPECT_EQ(r.rig.engine.textures().get(first), nullptr);
}

// --- the rules, on their own ---

struct LinkCase {
  const char* name;
  std::string text;
  // The link as it is to be stored, with surrounding blanks removed, or nullopt if it is refused.
  std::optional<std::string> accepted;
  std::optional<std::string> package;
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class PromoLinkRules : public ::testing::TestWithParam<LinkCase> {};

TEST_P(PromoLinkRules, AcceptAndPackage) {
  const LinkCase& c = GetParam();
  // The result is compared as an optional, so a refusal is nullopt and not an empty string.
  const auto got = promo::accept_link(c.text);
  EXPECT_EQ(got, c.accepted);
  if (got) {
    // The button opens what the popup offers.
    EXPECT_TRUE(eng::link_opens(*got));
    EXPECT_TRUE(eng::App::url_allowed(*got));
    EXPECT_EQ(promo::package_of(*got), c.package);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PromoLinkRules,
    ::testing::Values(LinkCase{"Market", "market://details?id=com.a.b", "market://details?id=com.a.b", "com.a.b"},
                      LinkCase{"MarketTrimmed", " \tmarket://details?id=com.a_1.b2\n", "market://details?id=com.a_1.b2",
                               "com.a_1.b2"},
                      LinkCase{"MarketOnePart", "market://details?id=game", std::nullopt, std::nullopt},
                      LinkCase{"MarketEmpty", "market://details?id=", std::nullopt, std::nullopt},
                      LinkCase{"MarketExtra", "market://details?id=com.a.b&referrer=x", std::nullopt, std::nullopt},
                      LinkCase{"MarketSearch", "market://search?q=com.a.b", std::nullopt, std::nullopt},
                      LinkCase{"MarketDigitFirst", "market://details?id=com.1a.b", std::nullopt, std::nullopt},
                      LinkCase{"Https", "https://play.google.com/store/apps/details?id=com.a.b&hl=en",
                               "https://play.google.com/store/apps/details?id=com.a.b&hl=en", "com.a.b"},
                      LinkCase{"HttpWithPort", "http://127.0.0.1:8080/x", "http://127.0.0.1:8080/x", std::nullopt},
                      LinkCase{"HttpIpv6", "http://[::1]:80/", "http://[::1]:80/", std::nullopt},
                      LinkCase{"HttpNoHost", "http://", std::nullopt, std::nullopt},
                      LinkCase{"HttpBlank", "https://exa mple.com/", std::nullopt, std::nullopt},
                      LinkCase{"HttpControl", std::string("https://example.com/\x01"), std::nullopt, std::nullopt},
                      LinkCase{"HttpBadHost", "https://ex$ample.com/", std::nullopt, std::nullopt},
                      LinkCase{"HttpNonAscii", "https://example.com/\xc3\xa9", std::nullopt, std::nullopt},
                      LinkCase{"Javascript", "javascript:alert(1)", std::nullopt, std::nullopt},
                      LinkCase{"File", "file:///etc/passwd", std::nullopt, std::nullopt},
                      LinkCase{"Intent", "intent://details?id=com.a.b#Intent;end", std::nullopt, std::nullopt},
                      LinkCase{"UpperScheme", "HTTPS://example.com/", std::nullopt, std::nullopt},
                      // What the opener refuses is never offered.
                      LinkCase{"TooLong", "https://example.com/" + std::string(2030, 'a'), std::nullopt, std::nullopt},
                      LinkCase{"LongestThatOpens", "https://example.com/" + std::string(2028, 'a'),
                               "https://example.com/" + std::string(2028, 'a'), std::nullopt},
                      LinkCase{"DoubleQuote", "https://example.com/\"x", std::nullopt, std::nullopt},
                      LinkCase{"SingleQuote", "https://example.com/'x", std::nullopt, std::nullopt},
                      LinkCase{"Backslash", "https://example.com/\\x", std::nullopt, std::nullopt},
                      LinkCase{"AngleBrackets", "https://example.com/<x>", std::nullopt, std::nullopt},
                      LinkCase{"Backtick", "https://example.com/`x`", std::nullopt, std::nullopt},
                      LinkCase{"JunkAfterIpv6", "http://[::1]x/", std::nullopt, std::nullopt},
                      LinkCase{"Empty", "", std::nullopt, std::nullopt}),
    [](const auto& p) { return std::string(p.param.name); });

// The market link differs from the store address as text, so the match must be made on the
// package. "game2" shows that the whole package name is compared and not a prefix, and "idx" that
// the parameter has to be called exactly id.
TEST(PromoRules, OwnStoreAddressAndSelfTest) {
  const std::string own = promo::own_store_address("https://play.google.com", "com.tidyhome.game");
  EXPECT_EQ(own, "https://play.google.com/store/apps/details?id=com.tidyhome.game");
  EXPECT_TRUE(promo::promotes_self(own, own, "com.tidyhome.game"));
  EXPECT_TRUE(promo::promotes_self("market://details?id=com.tidyhome.game", own, "com.tidyhome.game"));
  EXPECT_FALSE(promo::promotes_self("market://details?id=com.tidyhome.game2", own, "com.tidyhome.game"));
  EXPECT_FALSE(promo::promotes_self("https://example.com/?idx=com.tidyhome.game", own, "com.tidyhome.game"));
}

// Text from the server ends up in the log, where a line break could pass for a new entry. The
// newline and the escape character each become one '?', while the printable "[31m" stays; 500
// characters are cut to 200 with nothing appended.
TEST(PromoRules, LogTextIsOneSafeLine) {
  EXPECT_EQ(promo::for_log("a\nb\x1b[31m"), "a?b?[31m");
  EXPECT_EQ(promo::for_log(std::string(500, 'x')).size(), 200u);
}

}  // namespace
