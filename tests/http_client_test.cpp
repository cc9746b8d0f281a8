// The HTTP client and the picture download against a loopback server of the test's own:
// ordinary answers, and hostile ones (endless and dripping bodies, a huge announced length,
// redirect loops, other protocols, broken and oversized pictures). Every wait is bounded.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>

#include "loopback_server.h"
#include "platform/net/http.h"
#include "platform/net/http_image.h"
#include "platform/net/image_decode.h"
#include "test_png.h"

namespace {

using namespace std::chrono_literals;

// A PNG of w x h pixels, made with SDL2_image.
std::string make_png(int w, int h) { return testing_support::make_png(w, h, 200, 100, 50); }
using testing_support::png_claiming;

// The handlers run on the server's own threads while the test thread reads the counters, so what
// they share is either filled in before start() or atomic. Several handlers capture `this`, so the
// object has to stay at one address for as long as the server runs.
class Server {
 public:
  Server() {
    // Made before start(), so handlers on other threads can read it without a lock.
    png_ = make_png(3, 2);
    svr_.http.Get("/text",
                  [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    svr_.http.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("broken", "text/plain");
    });
    // 16385 bytes, one more than the cap the text cases expect, while /exact sends 16384. Together
    // they pin the cap as inclusive: a body of just that size is still accepted.
    svr_.http.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(16 * 1024 + 1, 'x'), "text/plain");
    });
    svr_.http.Get("/exact", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(16 * 1024, 'x'), "text/plain");
    });
    // A chunked answer announces no length, so the client can find it too large only by counting
    // what arrives. Returning false once the server is stopping cancels the transfer, so this
    // handler does not go on feeding a client during shutdown.
    svr_.http.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        if (svr_.stopping) return false;
        const std::string chunk(1024, 'y');
        sink.write(chunk.data(), chunk.size());
        return true;
      });
    });
    // One byte every 50 ms comes to about 20 bytes in the second that quick() allows. That is far
    // below any size cap, and data keeps arriving, so it takes the limit on the total time to end
    // this transfer.
    svr_.http.Get("/drip", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        if (svr_.stopping) return false;
        std::this_thread::sleep_for(50ms);
        sink.write("z", 1);
        return true;
      });
    });
    // The announced length is 1 << 30, or 1073741824 bytes, though the body is made in blocks of
    // 4096 and never held whole. A client may refuse it on the announcement alone or when the
    // received bytes pass its cap; the test accepts either, since both must give the same error
    // text.
    svr_.http.Get("/huge", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(size_t{1} << 30, "application/octet-stream",
                               [this](size_t, size_t, httplib::DataSink& sink) {
                                 if (svr_.stopping) return false;
                                 const std::string chunk(4096, 'h');
                                 sink.write(chunk.data(), chunk.size());
                                 return true;
                               });
    });
    svr_.http.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    // The hops form a chain, hop4 to hop3 to hop2 to hop1 to /text. Entering at /hop3 takes three
    // redirects and must succeed; entering at /hop4 takes four and must fail, which fixes the
    // limit at three.
    svr_.http.Get("/hop3", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hop2"); });
    svr_.http.Get("/hop2", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hop1"); });
    svr_.http.Get("/hop1", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/text"); });
    svr_.http.Get("/hop4", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hop3"); });
    // The first request is plain HTTP, so a check of the address given to get() would not catch
    // this one; the protocol has to be restricted for redirect targets too.
    svr_.http.Get("/tofile",
                  [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/hostname"); });
    // Holds each request until three have been inside at once, or for about 100 x 10 ms. If the
    // client sent its requests one after another, each would wait out that second alone and the
    // maximum would stay at 1.
    svr_.http.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      const int now = ++in_flight_;
      // Raises the maximum without a lock. A failed exchange reloads `seen`, and the loop ends
      // once this thread has stored its value or another has stored one at least as high: with 3
      // already recorded, a thread holding 2 leaves it alone.
      for (int seen = max_in_flight_; now > seen && !max_in_flight_.compare_exchange_weak(seen, now);) {
      }
      for (int i = 0; i < 100 && max_in_flight_ < 3 && !svr_.stopping; ++i) std::this_thread::sleep_for(10ms);
      --in_flight_;
      res.set_content("slow", "text/plain");
    });
    svr_.http.Get("/png",
                  [this](const httplib::Request&, httplib::Response& res) { res.set_content(png_, "image/png"); });
    svr_.http.Get("/notimage", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html>not a picture</html>", "text/html");
    });
    // The size is only claimed in the header. Decoded to four bytes a pixel it would need 30000 x
    // 30000 x 4 bytes, 3.6 GB, so the refusal has to come before any pixel memory is set aside.
    svr_.http.Get("/hugepng", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(png_claiming(30000, 30000), "image/png");
    });
    svr_.http.Get("/badpng", [this](const httplib::Request&, httplib::Response& res) {
      // The signature and the IHDR chunk take 8 + 25 = 33 bytes, so the cut leaves 7 bytes of the
      // next chunk, less than its 8-byte length and type.
      std::string p = png_.substr(0, 40);  // the header, then nothing
      res.set_content(p, "image/png");
    });
    // Comes last, so every route is registered before a request can arrive.
    svr_.start();
  }
  std::string url(const std::string& path) const { return svr_.base() + path; }
  int max_in_flight() const { return max_in_flight_; }

 private:
  std::string png_;
  std::atomic<int> in_flight_{0}, max_in_flight_{0};
  // Last, so it goes first: the server stops before what its answers use.
  testing_support::LoopbackServer svr_;
};

// Polls as a frame would, for at most `limit`.
bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
  // The steady clock keeps the limit right even if the system time is changed during the wait.
  const auto end = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the deadline, so something that finishes during the last sleep
  // still counts as done.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// Shortens just the two timeouts, well inside the 10 s of wait_for(), so a stuck transfer ends
// with the client's own error rather than with the test's. The size cap stays at its default,
// which the text cases expect to be 16384 bytes.
eng::HttpLimits quick() {
  eng::HttpLimits l;
  l.connect_timeout_ms = 1000;
  l.total_timeout_ms = 1000;
  return l;
}

struct TextCase {
  const char* name;
  std::string path;  // "ABS:" followed by a whole address
  bool ok;
  // Tells a failure status sent by the server (500, 404) from a transfer that failed or was
  // refused, where it must be false.
  bool http_error;
  std::string body;   // when ok
  std::string error;  // the start of the error text, when not ok
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TextCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class HttpText : public ::testing::TestWithParam<TextCase> {
 protected:
  // One server serves the whole suite, so it is started once instead of for every case. The cases
  // share no client, as each makes its own.
  static void SetUpTestSuite() { server_ = new Server; }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  static Server* server_;
};
Server* HttpText::server_ = nullptr;

TEST_P(HttpText, Answer) {
  const TextCase& c = GetParam();
  eng::HttpClient client;
  const std::string url = c.path.rfind("ABS:", 0) == 0 ? c.path.substr(4) : server_->url(c.path);
  auto req = client.get(url, quick());
  // An ASSERT, because result() is to be read only once the request is done.
  ASSERT_TRUE(wait_for([&] { return req->done(); }));
  const eng::HttpResult& r = req->result();
  EXPECT_EQ(r.ok(), c.ok) << r.error;
  EXPECT_EQ(r.http_error, c.http_error);
  if (c.ok) {
    EXPECT_EQ(r.body, c.body);
    EXPECT_TRUE(r.error.empty());
  } else {
    EXPECT_TRUE(r.body.empty());  // nothing of a refused answer is kept
    // Compares just as many characters as the case gives, so any detail after the expected start
    // does not matter.
    EXPECT_EQ(r.error.substr(0, c.error.size()), c.error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpText,
    ::testing::Values(TextCase{"Ok", "/text", true, false, "hello", ""},
                      TextCase{"AtTheCap", "/exact", true, false, std::string(16 * 1024, 'x'), ""},
                      TextCase{"Status500", "/fail", false, true, "", "HTTP error 500"},
                      TextCase{"NotFound", "/nothing-here", false, true, "", "HTTP error 404"},
                      TextCase{"OneByteOverTheCap", "/big", false, false, "", "response larger than 16384 bytes"},
                      TextCase{"EndlessBody", "/endless", false, false, "", "response larger than 16384 bytes"},
                      TextCase{"GigabyteAnnounced", "/huge", false, false, "", "response larger than 16384 bytes"},
                      TextCase{"SlowDrip", "/drip", false, false, "", "Timeout was reached"},
                      TextCase{"RedirectLoop", "/loop", false, false, "", "Number of redirects hit maximum amount"},
                      TextCase{"ThreeRedirects", "/hop3", true, false, "hello", ""},
                      TextCase{"FourRedirects", "/hop4", false, false, "", "Number of redirects hit maximum amount"},
                      TextCase{"RedirectToAFile", "/tofile", false, false, "", "Unsupported protocol"},
                      TextCase{"FileAddress", "ABS:file:///etc/hostname", false, false, "", "Unsupported protocol"},
                      TextCase{"FtpAddress", "ABS:ftp://127.0.0.1/x", false, false, "", "Unsupported protocol"},
                      TextCase{"NothingListening", "ABS:http://127.0.0.1:1/x", false, false, "", "Couldn't connect"}),
    [](const auto& p) { return std::string(p.param.name); });

// One client gets three requests before any is waited for. As /slow counts the handlers that
// overlap, a maximum of 3 shows that none was queued behind another.
TEST(Http, RequestsRunTogether) {
  Server server;
  eng::HttpClient client;
  auto a = client.get(server.url("/slow"), eng::HttpLimits::text());
  auto b = client.get(server.url("/slow"), eng::HttpLimits::text());
  auto c = client.get(server.url("/slow"), eng::HttpLimits::text());
  ASSERT_TRUE(wait_for([&] { return a->done() && b->done() && c->done(); }));
  EXPECT_EQ(server.max_in_flight(), 3);
  EXPECT_EQ(c->result().body, "slow");
}

TEST(Http, AnAbandonedRequestIsDroppedAndTheClientEndsPromptly) {
  Server server;
  auto client = std::make_unique<eng::HttpClient>();
  eng::HttpLimits l = eng::HttpLimits::text();
  l.total_timeout_ms = 60000;  // only the abandonment can end it
  std::weak_ptr<eng::HttpRequest> gone;
  {
    auto req = client->get(server.url("/drip"), l);
    // A weak pointer watches the request without keeping it alive, so expired() after the block
    // shows that the client holds no lasting reference: dropping the caller's pointer is what
    // abandons a request.
    gone = req;
    // Gives the transfer time to get under way, so that a running request is dropped and not one
    // still to be started.
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(gone.expired());
  // A request still waiting when the client goes is ended with it (the join is bounded by the
  // worker's poll, not by the transfer).
  auto waiting = client->get(server.url("/drip"), l);
  // The handle in `waiting` outlives the client and still reports not done, so code that polls
  // done() must not count on it changing once the client is gone.
  client.reset();
  EXPECT_FALSE(waiting->done());
}

struct ImageCase {
  const char* name;
  std::string path;
  bool ok;
  std::string error;  // the start of it
};
void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.name; }

class HttpImage : public ::testing::TestWithParam<ImageCase> {};

// Unlike the text cases, each picture case starts its own server. It is declared first and so
// destroyed last, after the download and the client that use it.
TEST_P(HttpImage, Picture) {
  const ImageCase& c = GetParam();
  Server server;
  eng::HttpClient client;
  eng::HttpLimits limits = eng::HttpLimits::image();
  limits.connect_timeout_ms = limits.total_timeout_ms = 1000;
  eng::ImageDownload pic(client, server.url(c.path), limits);
  ASSERT_TRUE(wait_for([&] { return pic.done(); }));
  eng::TextureStore store;
  // Called for failed downloads as well: these must yield 0, the id that stands for no texture.
  const eng::TextureId id = pic.make_texture(store);
  EXPECT_EQ(pic.ok(), c.ok) << pic.error();
  if (c.ok) {
    ASSERT_NE(id, 0u);
    const eng::TextureData* t = store.get(id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 3);
    EXPECT_EQ(t->height, 2);
    // 3 x 2 pixels at four bytes each make 24 bytes. The first byte is the 200 that make_png() was
    // given as its first colour value, and the fourth is full opacity.
    ASSERT_EQ(t->rgba.size(), 3u * 2 * 4);
    EXPECT_EQ(t->rgba[0], 200);
    EXPECT_EQ(t->rgba[3], 255);
    EXPECT_EQ(pic.make_texture(store), 0u);  // the pixels went into the store
  } else {
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(pic.error().substr(0, c.error.size()), c.error);
  }
}

// The failing rows stop at different stages: the HTTP status, the size cap during transfer, the
// recognition of the format, the side limit read from the header, and the completeness of the
// file. The cap here is 4194304 bytes, as image() sets it, not the 16384 of the text cases.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpImage,
    ::testing::Values(ImageCase{"Png", "/png", true, ""},
                      ImageCase{"NotAnImage", "/notimage", false, "not a PNG, JPEG, GIF, BMP or WebP image"},
                      ImageCase{"HugeHeader", "/hugepng", false,
                                "PNG image of 30000x30000 is larger than 2048 px a side"},
                      ImageCase{"Truncated", "/badpng", false, "damaged PNG image: it ends before its IEND chunk"},
                      ImageCase{"Status500", "/fail", false, "HTTP error 500"},
                      ImageCase{"GigabyteAnnounced", "/huge", false, "response larger than 4194304 bytes"}),
    [](const auto& p) { return std::string(p.param.name); });

struct HeaderCase {
  const char* name;
  std::string bytes;
  bool ok;
  std::string format;
  int w, h;
};
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

// Appends value by value so that zero bytes are kept; a string built from a plain literal would
// end at the first one.
std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

class ImageHeaders : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(ImageHeaders, SizeFromTheHeaderAlone) {
  const HeaderCase& c = GetParam();
  eng::ImageHeader h;
  std::string error;
  EXPECT_EQ(eng::read_image_header(c.bytes, h, error), c.ok) << error;
  if (c.ok) {
    EXPECT_EQ(h.format, c.format);
    EXPECT_EQ(h.width, c.w);
    EXPECT_EQ(h.height, c.h);
  }
}

// Most accepted rows stop soon after the size fields, so the reader must manage without pixel
// data. Byte order differs by format: in the GIF row 0x20, 0x03 is 0x0320 = 800, low byte first,
// while the JPEG row has 0x01, 0xE0 = 480 high byte first, with the height before the width. The
// BMP height is stored as -16, which marks rows running top down, and must be reported as 16.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageHeaders,
    ::testing::Values(HeaderCase{"Png", png_claiming(640, 480), true, "PNG", 640, 480},
                      HeaderCase{"PngCut", std::string("\x89PNG\r\n\x1a\n", 8), false, "", 0, 0},
                      HeaderCase{"PngZero", png_claiming(0, 5), false, "", 0, 0},
                      HeaderCase{"Gif", std::string("GIF89a") + bytes({0x20, 0x03, 0x58, 0x02}), true, "GIF", 800, 600},
                      HeaderCase{"Jpeg",
                                 bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xC0, 0x00, 0x11, 0x08,
                                        0x01, 0xE0, 0x02, 0x80}),
                                 true, "JPEG", 640, 480},
                      HeaderCase{"JpegWithoutFrame", bytes({0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x04}), false, "", 0, 0},
                      HeaderCase{"Bmp",
                                 std::string("BM") + std::string(12, '\0') +
                                     bytes({40, 0, 0, 0, 0x10, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0xFF}),
                                 true, "BMP", 16, 16},
                      HeaderCase{"WebpLossless",
                                 std::string("RIFF") + std::string(4, '\0') + "WEBPVP8L" + std::string(4, '\0') +
                                     bytes({0x2F, 0x3F, 0xC0, 0x0F, 0x00}),
                                 true, "WebP", 64, 64},
                      HeaderCase{"Svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", false, "", 0, 0},
                      HeaderCase{"Empty", "", false, "", 0, 0}),
    [](const auto& p) { return std::string(p.param.name); });

// A PNG's chunks must fit in the file: a tiny file declaring a huge chunk kept the system's
// decoder busy for seconds (fuzz/regressions/image_decode/png_chunk_longer_than_file.png).
TEST(ImageDecode, APngWhoseChunksDoNotFitIsRefusedBeforeDecoding) {
  const std::string good = make_png(3, 2);
  eng::DecodedImage img;
  std::string error;
  // Shows that the untouched picture decodes, so the refusals below come from the changes made to
  // it.
  ASSERT_TRUE(eng::decode_image(good, 64, img, error)) << error;
  EXPECT_EQ(img.width, 3);
  // After the IHDR chunk (8 + 25 bytes): a chunk "MMMM" that claims 1.3 GB.
  const std::string huge = good.substr(0, 33) + bytes({0x4d, 0x4d, 0x4d, 0x4d}) + "MMMM" + good.substr(33);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(eng::decode_image(huge, 64, img, error));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  // Four bytes of 0x4d read as a length give 1296911693. The insertion adds 8 bytes, the length
  // and the type, so good.size() - 33 bytes follow them; the expected figure is 4 lower, leaving
  // room for the checksum that closes a chunk.
  EXPECT_EQ(error, "damaged PNG image: its chunk \"MMMM\" claims 1296911693 bytes, " +
                       std::to_string(good.size() - 33 - 4) + " are left");
  // An IEND chunk has no data, so it is 12 bytes: length, type and checksum. Cutting them leaves
  // the chunks before it whole, and the missing end alone must cause the refusal.
  EXPECT_FALSE(eng::decode_image(good.substr(0, good.size() - 12), 64, img, error));
  EXPECT_EQ(error, "damaged PNG image: it ends before its IEND chunk");
  std::ifstream in(TIDY_SOURCE_DIR "/fuzz/regressions/image_decode/png_chunk_longer_than_file.png", std::ios::binary);
  const std::string found((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that could not be opened would read as an empty string, so the size is checked first to
  // make sure the kept case itself is being tested.
  ASSERT_EQ(found.size(), 247u);
  EXPECT_FALSE(eng::decode_image(found, 256, img, error));
  EXPECT_NE(error.find("damaged PNG image"), std::string::npos) << error;
}

}  // namespace
