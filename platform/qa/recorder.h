// Session recording: what the player did, written as a play script (platform/qa/play_script.h)
// that `tidyhome --play FILE` replays frame for frame.
//
// What is written:
// - `press-at X Y`, `move X Y 0` (one a frame while the pointer is held and moves), `release`,
//   `key back`, and `frames N` for the frames between them (a wait counted in frames, so it is
//   exact at any frame rate). Points are world points, chosen among the floats next to the
//   camera's inverse so that the replay's camera gives back the very same screen point (always
//   for a point that came from a world point, as a play script's do; a mouse's or a finger's
//   comes back within a thousandth of a pixel).
// - What a play script did between frames, when a session that is itself a play script is
//   recorded: `scene NAME` (a load asked for between frames), `online on|off` (a change of
//   reachability) and `set-pref KEY N` (a preference written between frames).
// - `focus off` / `focus on` when the game paused in the background or went on (a minimised
//   window, or a script's own `focus` command), before the input of the frame it came in.
// - A header of comments (the replay command, saved progress at the start) and a closing note
//   of what could not be written.
//
// Timing: frame 0 is the first scene's first frame, which a replay runs before its script
// starts. Each command takes the frames the runner gives it (press-at, move and release one,
// key back and scene two, the others none), starting on the frame its event came in. When a
// command still runs on the frame of the next event (a press and a release in the same frame,
// a key back with a pointer event in the next frame), that event is replayed as many frames
// later and the closing note counts it; idle frames after it absorb the difference.
//
// What a play script cannot hold: a second finger (scripts have one pointer; its events are
// counted, not written), a move in the same frame as a release (the release is replayed where
// the pointer was in the frame before, where the game saw it last), a back-key release on its
// own (a recorded `key back` releases in its second frame; the game reads only the press).
//
// The file is written as the session goes, flushed after every frame that wrote something and
// at least every kIdleChunk frames, so a crash leaves the input up to it on disk.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/input.h"
#include "platform/core/math.h"

namespace eng {

class Camera;

// One frame's input as the recorder saw it, points in world units.
struct RecordedFrame {
  struct Pointer {
    PointerEvent::Type type = PointerEvent::Down;
    int finger = 0;
    Vec2 at{};
  };
  std::optional<std::string> scene;                // loaded after a request from between frames
  std::optional<bool> online;                      // reachability changed between frames
  std::vector<std::pair<std::string, int>> prefs;  // written between frames, in key order
  std::vector<Pointer> pointers;                   // in arrival order
  bool back = false;                               // the back key went down
  std::optional<bool> focus;                       // the pause in the background ended (true) or began
  bool empty() const { return !scene && !online && !focus && prefs.empty() && pointers.empty() && !back; }
};

// Turns recorded frames into play-script lines (no engine needed: the unit tests feed it).
class PlayScriptWriter {
 public:
  static constexpr uint64_t kIdleChunk = 300;  // frames of idling written at the latest

  // `out` receives text to append to the file.
  explicit PlayScriptWriter(std::function<void(const std::string&)> out) : out_(std::move(out)) {}

  // The input of frame `n` (frames come in order, 1 and up; frame 0 runs before the script).
  void add(uint64_t n, const RecordedFrame& f);
  // Called after frame `n` ran: writes a `frames` line once kIdleChunk frames have idled.
  void ran(uint64_t n);
  // The session ran `frames` frames in all (0 .. frames-1): writes the idle frames up to the
  // end and the closing note.
  void finish(uint64_t frames);

  struct Counts {
    uint64_t commands = 0;       // lines with a command
    uint64_t other_fingers = 0;  // events of fingers other than the first, not written
    uint64_t late = 0;           // events replayed later than they came
    uint64_t most_late = 0;      // the most frames one came late
  };
  const Counts& counts() const { return counts_; }

  // A name or text as a play script quotes it ("main menu", with \" and \\ escaped).
  static std::string quote(const std::string& s);

 private:
  void emit(const std::string& line, uint64_t cost);
  void idle_to(uint64_t n);

  std::function<void(const std::string&)> out_;
  uint64_t cursor_ = 1;            // the frame the replay's next command starts on
  std::optional<uint64_t> frame_;  // the input frame being written, until its first command
  bool held_ = false;              // the first finger is held, as the script has it
  bool finished_ = false;
  Counts counts_;
};

// The world point whose screen point under `cam` is exactly `screen` when a float near the
// camera's inverse gives it (else the inverse itself), so that replays hit the same pixel.
Vec2 exact_world_point(const Camera& cam, Vec2 screen);

// A back end that records: it wraps the real one (window or headless), hands every call on, and
// at each frame's input phase reads the events queued for the frame, leaving them queued.
class SessionRecorder final : public Backend {
 public:
  SessionRecorder(Backend& inner, Engine& engine);
  ~SessionRecorder() override;
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  // Creates the file and writes `header` (comment lines, without the "# "); false with a reason.
  bool open(const std::string& path, const std::vector<std::string>& header, std::string& error);
  // Writes the end of the session; the file is complete and closed afterwards.
  void finish();

  void poll(Engine& engine) override;
  void present(Engine& engine) override;
  bool screenshot(Engine& engine, const std::string& path, std::string& error) override;
  AudioOut* audio_out() override { return inner_.audio_out(); }

  const PlayScriptWriter::Counts& counts() const { return writer_.counts(); }
  uint64_t frames() const { return frame_; }

 private:
  void write(const std::string& text);
  void snapshot(Engine& engine);

  Backend& inner_;
  std::FILE* file_ = nullptr;
  bool dirty_ = false;
  PlayScriptWriter writer_;
  uint64_t frame_ = 0;  // frames presented so far
  RecordedFrame cur_;
  bool scene_asked_ = false;
  int reach_ = 0;
  bool paused_ = false;
  std::map<std::string, int> prefs_;
};

}  // namespace eng
