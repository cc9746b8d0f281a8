// The behaviour registry: one table per behaviour class, beside the class, naming the class,
// the methods that may be called by name (button messages, tween completions, delayed calls)
// and the fields that scene data may set.
//
//   class main_menu : public eng::Behaviour {
//    public:
//     static constexpr const char* kClassName = "main_menu";
//     static void reflect(eng::Reflect<main_menu>& r) {
//       r.method("PlayB", &main_menu::PlayB);
//       r.field("privacyBtnCheck", &main_menu::privacyBtnCheck);
//     }
//     ...
//   };
//   TIDY_REGISTER(main_menu);   // in the .cpp
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace eng {

class World;

// A reference to a scene object, set in scene data by the object's name.
struct ObjectRef {
  World* world = nullptr;
  ObjectId id{};
  Object* get() const;
  Object* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
};

enum class FieldType { Float, Int, Bool, String, StringList, Vec2, Vec3, Color, Ref };
const char* field_type_name(FieldType t);

struct FieldInfo {
  FieldType type;
  std::function<void*(Behaviour&)> address;
};

using MethodFn = std::function<void(Behaviour&, const int* arg)>;

struct BehaviourClass {
  std::string name;
  std::function<std::unique_ptr<Behaviour>()> make;
  std::map<std::string, MethodFn, std::less<>> methods;
  std::map<std::string, FieldInfo, std::less<>> fields;
  const MethodFn* method(std::string_view m) const {
    auto it = methods.find(m);
    return it == methods.end() ? nullptr : &it->second;
  }
};

class Registry {
 public:
  const BehaviourClass* find(std::string_view name) const;
  BehaviourClass& add(std::string name);
  std::vector<std::string> names() const;

 private:
  std::map<std::string, std::unique_ptr<BehaviourClass>, std::less<>> classes_;
};

Registry& registry();

template <class T>
struct FieldTypeOf;
template <>
struct FieldTypeOf<float> {
  static constexpr FieldType value = FieldType::Float;
};
template <>
struct FieldTypeOf<int> {
  static constexpr FieldType value = FieldType::Int;
};
template <>
struct FieldTypeOf<bool> {
  static constexpr FieldType value = FieldType::Bool;
};
template <>
struct FieldTypeOf<std::string> {
  static constexpr FieldType value = FieldType::String;
};
template <>
struct FieldTypeOf<std::vector<std::string>> {
  static constexpr FieldType value = FieldType::StringList;
};
template <>
struct FieldTypeOf<Vec2> {
  static constexpr FieldType value = FieldType::Vec2;
};
template <>
struct FieldTypeOf<Vec3> {
  static constexpr FieldType value = FieldType::Vec3;
};
template <>
struct FieldTypeOf<Color> {
  static constexpr FieldType value = FieldType::Color;
};
template <>
struct FieldTypeOf<ObjectRef> {
  static constexpr FieldType value = FieldType::Ref;
};

template <class T>
class Reflect {
 public:
  explicit Reflect(BehaviourClass& c) : c_(c) {}
  void method(const std::string& name, void (T::*fn)()) {
    c_.methods[name] = [fn](Behaviour& b, const int*) { (static_cast<T&>(b).*fn)(); };
  }
  void method(const std::string& name, void (T::*fn)(int)) {
    c_.methods[name] = [fn](Behaviour& b, const int* a) { (static_cast<T&>(b).*fn)(a ? *a : 0); };
  }
  template <class F>
  void field(const std::string& name, F T::*member) {
    c_.fields[name] =
        FieldInfo{FieldTypeOf<F>::value, [member](Behaviour& b) -> void* { return &(static_cast<T&>(b).*member); }};
  }

 private:
  BehaviourClass& c_;
};

template <class T>
struct Registrar {
  explicit Registrar(const char* name) {
    BehaviourClass& c = registry().add(name);
    c.make = [] { return std::make_unique<T>(); };
    Reflect<T> r(c);
    T::reflect(r);
  }
};

#define TIDY_REGISTER(T) static const ::eng::Registrar<T> tidy_registrar_##T(T::kClassName)

}  // namespace eng
