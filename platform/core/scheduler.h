// Delayed calls by method name and routines, owned by behaviours. Both run in the
// "delayed calls and routines" phase; what is added while the phase runs waits for the next.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/routine.h"

namespace eng {

class World;
class Log;

class Scheduler {
 public:
  Scheduler(World& world, Log& log) : world_(world), log_(log) {}
  ~Scheduler();

  void invoke(uint64_t behaviour, std::string method, double due_game_time);
  void start(uint64_t behaviour, Routine r, uint64_t frame, double game_time, double real_time);
  void cancel(uint64_t behaviour);
  void clear();
  // Runs due calls and resumable routines.
  void run(double game_time, double real_time, uint64_t frame);
  size_t pending() const { return calls_.size() + routines_.size(); }

 private:
  struct Call {
    uint64_t behaviour;
    std::string method;
    double due;
    uint64_t seq;
  };
  struct Running {
    uint64_t behaviour;
    Routine::Handle h;
    bool cancelled = false;  // destroyed at the next sweep, never while it runs
  };
  static bool ready(const WaitState& w, double game_time, double real_time, uint64_t frame);

  World& world_;
  Log& log_;
  std::vector<Call> calls_;
  std::vector<Running> routines_;
  uint64_t seq_ = 0;
};

}  // namespace eng
