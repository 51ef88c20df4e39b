#pragma once
// Base of all behaviour attached to game objects. The engine calls the overridden callbacks;
// a callback a type does not override costs nothing after its first call.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/core/Fields.h"

namespace coil {

class GameObject;
class Transform;
class Collider;
class Engine;

class Component {
  public:
    Component() = default;
    Component(const Component&) {}  // a copy is a new component: engine state starts fresh
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject* gameObject() const { return owner_; }
    Transform* transform() const;
    Engine& engine() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() { skipped_ |= kUpdateBit; }
    virtual void FixedUpdate() { skipped_ |= kFixedBit; }
    virtual void LateUpdate() { skipped_ |= kLateBit; }
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Editor fields, for loading and for copying templates.
    virtual void Fields(FieldVisitor&) {}
    virtual std::unique_ptr<Component> Clone() const = 0;
    virtual std::string_view TypeName() const = 0;

    // Operations that can be run by name after a delay; false for an unknown name.
    virtual bool CallOperation(std::string_view /*name*/) { return false; }
    // Timed sequences started by name: a step function run once per frame until it returns false.
    virtual std::function<bool()> MakeSequence(std::string_view /*name*/) { return {}; }

    // Run `operation` by name on this component after `delay` seconds of scaled time.
    void Invoke(std::string_view operation, float delay);
    void StartSequence(std::string_view name);

    bool isStarted() const { return started_; }
    // Enabled in an active object: its fixed update, update and late update are called.
    bool isEnabled() const { return enabledState_; }
    bool isAwake() const { return awoken_; }

  private:
    friend class Engine;
    friend class GameObject;
    static constexpr uint8_t kUpdateBit = 1, kFixedBit = 2, kLateBit = 4;

    GameObject* owner_ = nullptr;
    uint64_t sequence_ = 0;  // creation order
    int executionOrder_ = 0;
    bool awoken_ = false;
    bool enabledState_ = false;  // OnEnable delivered, OnDisable not yet
    bool started_ = false;
    bool startQueued_ = false;
    uint8_t skipped_ = 0;
    uint8_t listed_ = 0;
};

// Gives a component its copy and its type name.
template <class Derived>
class ComponentT : public Component {
  public:
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    std::string_view TypeName() const override { return Derived::kTypeName; }
};

}  // namespace coil
