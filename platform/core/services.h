// Services of one run: long-lived state that the game keeps beside the engine (its game state,
// the ad manager's shared objects), one object per type. The engine knows none of the types;
// each is made with its default constructor on first use and lives until the engine goes, so a
// new engine starts every service afresh and nothing needs resetting by hand.
//
//   GameManager& gm = engine.services().get<GameManager>();
#pragma once
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace eng {

class Services {
 public:
  Services() = default;
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;
  // The latest made goes first: a service made while another was being made may be used by it.
  ~Services() {
    while (!slots_.empty()) slots_.pop_back();
  }

  // The run's T, made on the first call.
  template <class T>
  T& get() {
    if (T* t = find<T>()) return *t;
    std::shared_ptr<T> made(new T());  // T may keep its constructor for Services alone
    T& t = *made;
    slots_.push_back({std::type_index(typeid(T)), std::move(made)});
    return t;
  }

  // The run's T if it has been made, else null.
  template <class T>
  T* find() const {
    for (const Slot& s : slots_)
      if (s.type == std::type_index(typeid(T))) return static_cast<T*>(s.object.get());
    return nullptr;
  }

 private:
  struct Slot {
    std::type_index type;
    std::shared_ptr<void> object;  // keeps T's own destructor
  };
  std::vector<Slot> slots_;
};

}  // namespace eng
