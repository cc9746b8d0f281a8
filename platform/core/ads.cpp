#include "platform/core/ads.h"

#include <map>

namespace eng::ads {
namespace {

// One SDK per engine; all on the main thread.
std::map<const Engine*, AdsSdk*>& installed() {
  static std::map<const Engine*, AdsSdk*> m;
  return m;
}

}  // namespace

AdsSdk* AdsSdk::of(const Engine& engine) {
  auto it = installed().find(&engine);
  return it == installed().end() ? nullptr : it->second;
}

void AdsSdk::install(const Engine& engine, AdsSdk* sdk) {
  if (sdk) installed()[&engine] = sdk;
  else installed().erase(&engine);
}

}  // namespace eng::ads
