/*
 * Gives physics tests an engine, one-call placement of colliders and a shared list of what was
 * heard. Each placed object carries a listener pointing at that list, so a test places objects,
 * advances a step and takes the lines in the order they were delivered.
 */
#pragma once
// A headless engine with helpers to place colliders and read back what they heard.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace coil::test {

// Logs "<own object> hears <other object>" and runs an optional reaction.
struct Listener : ComponentT<Listener> {
    static constexpr const char* kTypeName = "Listener";
    std::vector<std::string>* log = nullptr;
    std::string tag;
    std::function<void(Listener&, Collider&)> react;
    void OnTriggerEnter(Collider& other) override {
        // The line is written before the reaction runs, so an object that destroys or disables
        // itself in the reaction has still left its record.
        if (log != nullptr) log->push_back(gameObject()->name + tag + " hears " + other.gameObject()->name);
        if (react) react(*this, other);
    }
};

// How a test collider is made.
struct ColliderSetup {
    bool trigger = true;
    bool body = false;
    bool sphere = true;
    float radius = 0.5f;
    Vec3 size{1.0f};
};

class EngineFixture : public ::testing::Test {
  protected:
    // Runs before the members are destroyed, so objects go while both the engine and the list
    // their listeners point to still exist.
    ~EngineFixture() override { engine.DestroyAllNow(); }

    Engine engine;
    std::vector<std::string> heard;

    GameObject* Place(const std::string& name, const Vec3& position, ColliderSetup s,
                      Transform* parent = nullptr) {
        GameObject* g = engine.CreateGameObject(name, parent);
        g->transform().SetPosition(position);
        if (s.body) g->AddComponent<Rigidbody>();
        auto* c = g->AddComponent<Collider>();
        c->isTrigger = s.trigger;
        c->sphere = s.sphere;
        c->radius = s.radius;
        c->size = s.size;
        g->AddComponent<Listener>()->log = &heard;
        return g;
    }
    GameObject* Trigger(const std::string& name, const Vec3& p) { return Place(name, p, {}); }
    GameObject* Body(const std::string& name, const Vec3& p) {
        return Place(name, p, {.trigger = false, .body = true});
    }

    // A frame exactly one fixed step long, so tests can count physics steps by calls.
    void Step() { engine.Frame(engine.time().fixedDeltaTime); }
    std::vector<std::string> TakeHeard() {
        std::vector<std::string> out;
        // Swapping empties the list in place; the listeners' pointers to it stay valid for the
        // next step.
        out.swap(heard);
        return out;
    }
};

using Lines = std::vector<std::string>;

}  // namespace coil::test
