// The engine log: info and error lines, to stdout and to any sink a test or runner attaches.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace eng {

enum class LogLevel { Info, Error };

class Log {
 public:
  using Sink = std::function<void(LogLevel, const std::string&)>;

  void info(const std::string& text) { write(LogLevel::Info, text); }
  void error(const std::string& text) { write(LogLevel::Error, text); }
  void write(LogLevel level, const std::string& text);

  // Returns an id for remove_sink.
  int add_sink(Sink sink);
  void remove_sink(int id);
  // Lines go to stdout as "log: TEXT" / "error: TEXT" unless muted (unit tests mute it).
  void set_stdout(bool on) { stdout_ = on; }

 private:
  struct Entry {
    int id;
    Sink sink;
  };
  std::vector<Entry> sinks_;
  int next_id_ = 1;
  bool stdout_ = true;
};

}  // namespace eng
