/*
 * Carries a behaviour's requests to its engine, runs its methods by name through its class, and
 * keeps the table of those classes. A call by name looks the method up in the class, tells the
 * live siblings, then runs it.
 */
#include "platform/core/behaviour.h"

#include "platform/core/engine.h"
#include "platform/core/registry.h"

namespace eng {

const std::string& Contact::tag() const { return collider.tag; }

const std::string& Behaviour::class_name() const { return class_->name; }

bool Behaviour::live() const { return enabled_ && !removed_ && object_->active(); }

void Behaviour::set_enabled(bool on) {
  if (on == enabled_ || removed_) return;
  // Set before the engine is told, so a nested call with the same value returns early. On an
  // inactive object only the flag changes.
  enabled_ = on;
  if (!object_->active()) return;
  if (on) engine_->behaviour_enabled(*this);
  else engine_->behaviour_disabled(*this);
}

Object* Behaviour::find(std::string_view name) const { return engine_->find(name); }

void Behaviour::invoke(std::string_view method, float delay) { engine_->invoke(*this, method, delay); }

void Behaviour::start_routine(Routine r) { engine_->start_routine(*this, std::move(r)); }

bool Behaviour::call(std::string_view method, const int* arg) {
  const MethodFn* fn = class_->method(method);
  if (!fn) return false;
  // The count is taken once, so a sibling added by a callback is not told of this call; indexing
  // still works if the list grows. An unknown method has already returned, with no sibling told.
  for (size_t i = 0, n = object_->behaviours().size(); i < n; ++i) {
    Behaviour& other = *object_->behaviours()[i];
    if (&other != this && other.live()) other.sibling_called(method);
  }
  (*fn)(*this, arg);
  return true;
}

Object* ObjectRef::get() const { return world ? world->get(id) : nullptr; }

const char* field_type_name(FieldType t) {
  switch (t) {
    case FieldType::Float:
      return "a number";
    case FieldType::Int:
      return "an integer";
    case FieldType::Bool:
      return "true or false";
    case FieldType::String:
      return "a string";
    case FieldType::StringList:
      return "a list of strings";
    case FieldType::Vec2:
      return "[x, y]";
    case FieldType::Vec3:
      return "[x, y, z]";
    case FieldType::Color:
      return "[r, g, b, a]";
    case FieldType::Ref:
      return "an object name";
  }
  return "?";
}

const BehaviourClass* Registry::find(std::string_view name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : it->second.get();
}

BehaviourClass& Registry::add(std::string name) {
  auto& slot = classes_[name];
  // A name added again gets the same BehaviourClass object back, so pointers from find stay good.
  if (!slot) slot = std::make_unique<BehaviourClass>();
  slot->name = std::move(name);
  return *slot;
}

std::vector<std::string> Registry::names() const {
  std::vector<std::string> out;
  for (auto& [k, v] : classes_) out.push_back(k);
  return out;
}

Registry& registry() {
  // Built on the first call, so it is ready even for static initialisers in other files.
  static Registry r;
  return r;
}

}  // namespace eng
