#include "platform/core/log.h"

#include <cstdio>

namespace eng {

void Log::write(LogLevel level, const std::string& text) {
  if (stdout_) {
    std::fprintf(stdout, "%s: %s\n", level == LogLevel::Error ? "error" : "log", text.c_str());
    std::fflush(stdout);
  }
  // A sink may remove itself while it runs: walk a copy.
  auto sinks = sinks_;
  for (auto& e : sinks) e.sink(level, text);
}

int Log::add_sink(Sink sink) {
  sinks_.push_back({next_id_, std::move(sink)});
  return next_id_++;
}

void Log::remove_sink(int id) {
  std::erase_if(sinks_, [id](const Entry& e) { return e.id == id; });
}

}  // namespace eng
