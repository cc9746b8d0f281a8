/*
 * Holds back an action, such as opening a store page, until someone taps the number that is
 * written out in words. ask creates the panel object with its gate, stores the action, and has
 * build lay out the cards for a question drawn by question_for. The buttons send answer, listen or
 * close to the panel by name, and the back handler also closes it. Both answer and close end in
 * finish, which accepts one result, removes the panel, and runs the action if the right card was
 * tapped and the asker still exists.
 */
#include "monetisation/ParentGate.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "platform/core/random.h"

TIDY_REGISTER(ParentGate);

namespace {

// The numbers the gate asks for: each has its spoken clip "gate_N.ogg" (tools/make_sounds.sh).
constexpr std::array<int, 12> kSpoken = {23, 27, 34, 38, 42, 46, 53, 57, 64, 69, 75, 86};

// The first name goes to the right card, wherever it lies; the others go to the wrong cards from
// left to right.
const char* const kCardNames[4] = {"gateok", "gatewrong", "gatewrong2", "gatewrong3"};

// A two-digit number without a zero digit: its look-alikes are two-digit numbers too.
bool plain_two_digits(int n) { return n >= 11 && n <= 99 && n % 10 != 0; }

eng::Object& child(eng::Engine& engine, eng::Object& parent, const char* name, eng::Vec2 at) {
  eng::Object& o = engine.create(name, &parent);
  // Local to the parent, so the positions in build are offsets from the centre of the view.
  o.set_local_position({at.x, at.y, 0});
  return o;
}

void sprite(eng::Object& o, const char* image, eng::Vec2 size, int order) {
  eng::Sprite s;
  s.image = image;
  s.size = size;
  s.order = order;
  o.sprite = s;
}

void text(eng::Object& o, std::string t, float size, int order, bool bold) {
  eng::Text x;
  x.text = std::move(t);
  x.size = size;
  x.order = order;
  x.bold = bold;
  o.text = x;
}

void button(eng::Object& o, eng::Vec2 size, const char* message, std::optional<int> arg = std::nullopt) {
  eng::Collider c;
  c.size = size;
  o.add_box(c);
  // A tap sends the message to the object named kPanelName, so the text must match a method name
  // registered in reflect.
  o.button = eng::SpriteButton{true, message, ParentGate::kPanelName, arg};
}

}  // namespace

void ParentGate::reflect(eng::Reflect<ParentGate>& r) {
  r.method("answer", &ParentGate::answer);
  r.method("listen", &ParentGate::listen);
  r.method("close", &ParentGate::close);
}

std::string ParentGate::words_for(int n) {
  static const char* const ones[] = {"", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  static const char* const teens[] = {"ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                      "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
  static const char* const tens[] = {"",      "",      "twenty",  "thirty", "forty",
                                     "fifty", "sixty", "seventy", "eighty", "ninety"};
  if (n < 0 || n > 99) return std::to_string(n);
  if (n < 10) return n == 0 ? "zero" : ones[n];
  if (n < 20) return teens[n - 10];
  // 46 gives "forty", then "-" and "six"; 40 has no unit and stays "forty". Numbers below 20 have
  // returned already, so the two empty entries are not reached.
  std::string w = tens[n / 10];
  if (n % 10) w += std::string("-") + ones[n % 10];
  return w;
}

ParentGate::Question ParentGate::question_for(uint64_t seed) {
  eng::Random rng(seed);
  Question q;
  // The upper bound of range_int must be exclusive, as the result is used directly as an index.
  q.answer = kSpoken[static_cast<size_t>(rng.range_int(0, static_cast<int>(kSpoken.size())))];
  // For 46, t is 4 and o is 6, so the swapped number is 64. A number added to kSpoken needs two
  // different digits: 44 swapped is 44 again, and two cards would be right.
  const int t = q.answer / 10, o = q.answer % 10;
  // The swapped digits always: the number a child who knows digits would pick from the words.
  std::vector<int> look = {o * 10 + t};
  // One step away in either digit: 46 gives 47, 45, 56 and 36. For 69 the first would be 70, which
  // is dropped for its zero, leaving 68, 79 and 59.
  std::vector<int> near = {t * 10 + o + 1, t * 10 + o - 1, (t + 1) * 10 + o, (t - 1) * 10 + o};
  std::erase_if(near, [&](int n) { return !plain_two_digits(n) || n == q.answer || n == look[0]; });
  while (look.size() < 3 && !near.empty()) {
    const size_t i = static_cast<size_t>(rng.range_int(0, static_cast<int>(near.size())));
    look.push_back(near[i]);
    near.erase(near.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Reads three look-alikes, so at least two neighbours must survive the filter; each number in
  // kSpoken leaves three or four.
  int cards[4] = {q.answer, look[0], look[1], look[2]};
  // Shuffles from the last card down, so the right one can land in any of the four places.
  for (int i = 3; i > 0; --i) std::swap(cards[i], cards[rng.range_int(0, i + 1)]);
  std::copy(std::begin(cards), std::end(cards), q.cards);
  return q;
}

ParentGate* ParentGate::shown(eng::Engine& engine) {
  eng::Object* o = engine.find(kPanelName);
  // A gate that has finished can still be found until its object is gone. It must not count as
  // shown, or a new request would be ignored.
  if (!o || o->destroy_pending()) return nullptr;
  ParentGate* g = o->get<ParentGate>();
  return g && g->live() && !g->done_ ? g : nullptr;
}

void ParentGate::ask(eng::Behaviour& asker, std::function<void()> then) {
  eng::Engine& engine = asker.engine();
  if (shown(engine)) return;  // a second tap on the button that asked
  eng::Object& root = engine.create(kPanelName);
  ParentGate* gate = root.add<ParentGate>();
  gate->then_ = std::move(then);
  // The serial is kept instead of a pointer, because the asker may be destroyed while the gate is
  // up.
  gate->asker_ = asker.serial();
  // The seed and the frame: the same script gets the same gate, the next asking another.
  gate->build(question_for(engine.config().seed * 0x9E3779B97F4A7C15ull + engine.frame_count()));
}

void ParentGate::open_url(eng::Behaviour& asker, const std::string& url) {
  eng::Engine& engine = asker.engine();
  // The address is captured by value, since the action runs after this call has returned.
  ask(asker, [&engine, url] { engine.app().open_url(url); });
}

ParentGate::~ParentGate() {
  // Done in the destructor so the handler goes however the panel is removed, not only through
  // finish. Zero means none was added.
  if (back_handler_) engine().remove_back_handler(back_handler_);
}

void ParentGate::build(const Question& q) {
  question_ = q;
  eng::Engine& e = engine();
  eng::Object& root = object();
  const eng::Camera& cam = e.camera();
  const float view_h = 2 * cam.half_height, view_w = view_h * cam.aspect;
  root.set_position({cam.center.x, cam.center.y, 0});
  // The veil over the whole view takes the taps meant for the game beneath.
  sprite(root, "gate/dim.svg", {view_w, view_h}, kOrder);
  eng::Collider veil;
  veil.size = {view_w, view_h};
  root.add_box(veil);

  sprite(child(e, root, "gatecard", {0, 0}), "shared/panel.svg", {7.0f, 4.7f}, kOrder + 1);
  sprite(child(e, root, "gatebadge", {-2.75f, 1.45f}), "gate/grownup.svg", {1.1f, 1.1f}, kOrder + 2);
  text(child(e, root, "gatequestion", {0, 1.72f}), "Grown-ups, please tap", 0.3f, kOrder + 2, true);
  text(child(e, root, "gateword", {0, 1.12f}), words_for(q.answer), 0.5f, kOrder + 2, true);
  eng::Object& listen_btn = child(e, root, "gatelisten", {2.75f, 1.45f});
  sprite(listen_btn, "gate/listen.svg", {1.0f, 1.0f}, kOrder + 2);
  button(listen_btn, {1.0f, 1.0f}, "listen");
  eng::Object& close_btn = child(e, root, "gateclose", {3.25f, 2.1f});
  sprite(close_btn, "shared/btn_close.svg", {0.8f, 0.8f}, kOrder + 3);
  button(close_btn, {0.8f, 0.8f}, "close");

  int wrong = 1;
  for (int i = 0; i < 4; ++i) {
    const bool right = q.cards[i] == q.answer;
    // With cards 64, 46, 47, 56 and answer 46, the names run gatewrong, gateok, gatewrong2,
    // gatewrong3, at x = -2.4, -0.8, 0.8 and 2.4.
    eng::Object& card = child(e, root, kCardNames[right ? 0 : wrong++], {-2.4f + 1.6f * static_cast<float>(i), -0.5f});
    sprite(card, "gate/tile.svg", {1.35f, 1.35f}, kOrder + 3);
    // The argument is the card's position, not its number; answer looks the number up in
    // question_.
    button(card, {1.35f, 1.35f}, "answer", i);
    text(child(e, root, "gatenumber", {-2.4f + 1.6f * static_cast<float>(i), -0.45f}), std::to_string(q.cards[i]),
         0.62f, kOrder + 4, true);
  }
  text(child(e, root, "gatenote", {0, -1.75f}), "A wrong number closes this and nothing opens.", 0.2f, kOrder + 2,
       false);

  root.audio = std::make_unique<eng::AudioSource>();
  root.audio->clip = "gate_" + std::to_string(q.answer) + ".ogg";
  root.audio->bind(&e.audio(), e.world().next_serial());
  root.audio->play();

  eng::World& world = e.world();
  const uint64_t me = serial();
  // The gate is looked up by serial at each press, so the handler holds no pointer to it. It
  // returns true only when it has closed the gate.
  back_handler_ = e.add_back_handler(kOrder, [&world, me] {
    auto* self = dynamic_cast<ParentGate*>(world.behaviour(me));
    if (!self || !self->live() || self->done_) return false;
    self->close();
    return true;
  });
  e.log().info("parental gate shown");
}

void ParentGate::answer(int n) {
  // A position outside the four cards is ignored and the gate stays open.
  if (n < 0 || n > 3) return;
  finish(question_.cards[n] == question_.answer);
}

void ParentGate::listen() {
  if (object().audio) object().audio->play();
}

void ParentGate::close() { finish(false); }

void ParentGate::finish(bool passed) {
  // The first result stands: a second tap or a back press before the object is gone changes
  // nothing.
  if (done_) return;
  done_ = true;
  if (object().audio) object().audio->stop();
  engine().destroy(object());
  engine().log().info(passed ? "parental gate passed" : "parental gate closed");
  if (!passed) return;
  // If the asker has gone in the meantime, the action is dropped even though the gate was passed.
  eng::Behaviour* asker = engine().world().behaviour(asker_);
  // The exchange empties then_ before the action is called, so the gate no longer holds it while
  // it runs.
  if (asker && asker->live() && then_) std::exchange(then_, {})();
}
