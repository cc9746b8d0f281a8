#include "platform/core/ads.h"

#include "platform/core/engine.h"

namespace eng::ads {
namespace {

// The SDK of one run, a service of its engine: a new engine starts without one.
struct InstalledSdk {
  AdsSdk* sdk = nullptr;
};

}  // namespace

AdsSdk* AdsSdk::of(const Engine& engine) {
  const InstalledSdk* installed = engine.services().find<InstalledSdk>();
  return installed ? installed->sdk : nullptr;
}

void AdsSdk::install(Engine& engine, AdsSdk* sdk) { engine.services().get<InstalledSdk>().sdk = sdk; }

}  // namespace eng::ads
