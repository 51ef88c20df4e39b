#pragma once
// The scene's one component of a kind (an end screen, a start control, the run's controller),
// found once and then held. While none is held it is looked for again only once the scene could
// hold a new one: a host asking every frame would otherwise walk the whole scene each time.
#include <cstdint>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace coil {

template <class T>
class SceneLookup {
  public:
    // When a T can appear: only with a scene load (a part of the scene), or whenever the engine
    // makes components (an object made at run time).
    enum class Comes { WithScene, AnyTime };
    explicit SceneLookup(Comes comes) : comes_(comes) {}

    // The one T, active or not; null when the scene has none.
    T* Get(const Engine& engine) {
        T* t = held_.get();
        const uint64_t mark = comes_ == Comes::WithScene ? engine.sceneLoads() : engine.componentsMade();
        if (t == nullptr && (mark != seen_ || !looked_)) {
            looked_ = true;
            seen_ = mark;
            held_ = t = engine.FindObjectOfType<T>(true);
        }
        return t;
    }
    // The one T if it is active in the scene, as FindObjectOfType<T>() finds it.
    T* Active(const Engine& engine) {
        T* t = Get(engine);
        return t != nullptr && t->gameObject()->activeInHierarchy() ? t : nullptr;
    }

  private:
    Comes comes_;
    Ref<T> held_;
    uint64_t seen_ = 0;
    bool looked_ = false;
};

}  // namespace coil
