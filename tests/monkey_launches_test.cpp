// A monkey run's launches: the game opened again after it quits until the time is played, and a
// launch that crashes, errs or never reports ends the run with a non-zero code and says why.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/monkey_run.h"

namespace {

void say(int fd, const std::string& text) {
  if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::_Exit(3);
}

struct MonkeyRunResult {
  int code;
  std::string out;
};

MonkeyRunResult run_for(double seconds, const std::function<int(const app::MonkeyLaunch&)>& launch) {
  app::Options opt;
  opt.headless = true;
  opt.monkey = seconds;
  testing::internal::CaptureStdout();
  const int code = app::run_monkey(opt, launch);
  return {code, testing::internal::GetCapturedStdout()};
}

TEST(MonkeyLaunches, TheGameOpensAgainAfterItQuitsUntilTheTimeIsPlayed) {
  // 25 s at 60 fps: launches of 10 s that end with a quit, then the last one plays the rest.
  const MonkeyRunResult r = run_for(25, [](const app::MonkeyLaunch& l) {
    const bool quits = l.seconds > 10;
    const int frames = quits ? 600 : static_cast<int>(l.seconds * 60 + 0.5);
    say(l.report_fd, "frames " + std::to_string(frames) + "\nsteps 7\nquit " + (quits ? "1" : "0") +
                         "\nerrors 0\nscene main menu\nscene launch " + std::to_string(l.index) + "\nend\n");
    return 0;
  });
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("monkey: 25 s of play in 3 launches (the game quit 2 times), seed 1, scenes visited 4 "
                       "(main menu, launch 0, launch 1, launch 2), 21 steps logged, 0 errors\n"),
            std::string::npos)
      << r.out;
}

TEST(MonkeyLaunches, ACrashOrAnErrorEndsTheRunAndSaysWhy) {
  struct Case {
    const char* what;
    std::function<int(const app::MonkeyLaunch&)> launch;
    const char* says;
  };
  const Case cases[] = {
      {"a crash", [](const app::MonkeyLaunch&) -> int { std::abort(); }, "launch 1 was killed by signal 6"},
      {"no report", [](const app::MonkeyLaunch&) { return 0; }, "launch 1 exited with code 0 before its report"},
      {"error lines",
       [](const app::MonkeyLaunch& l) {
         say(l.report_fd,
             "frames 60\nsteps 1\nquit 0\nerrors 2\nfirst-error scene load failed: x\nscene bedroom\nend\n");
         return 1;
       },
       "2 errors (first: \"scene load failed: x\")"},
      {"no start",
       [](const app::MonkeyLaunch& l) {
         say(l.report_fd, "started 0\nframes 0\nsteps 0\nquit 0\nerrors 1\nfirst-error no scene\nend\n");
         return 1;
       },
       "launch 1 did not start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MonkeyRunResult r = run_for(1, c.launch);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
}

}  // namespace
