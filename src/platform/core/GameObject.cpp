/*
 * Ties each game object to a slot whose generation tells whether stored handles still refer to it,
 * and passes activation and component changes on to the engine. The constructor takes the slot and
 * the destructor gives it back, after which a Ref to the object reads as none.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Engine.h"

namespace coil {

ObjectSlots::Handle ObjectSlots::Acquire(GameObject* owner) {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[slot].owner = owner;
    return {slot, slots_[slot].generation};
}

void ObjectSlots::Release(Handle h) {
    // A stale handle stops here, so a second release cannot put the same slot on free_ twice.
    if (!Alive(h)) return;
    Slot& s = slots_[h.slot];
    s.owner = nullptr;
    if (++s.generation == 0) s.generation = 1;  // 0 means "never valid"
    free_.push_back(h.slot);
}

GameObject::GameObject(Engine* engine, std::string n, bool prototype)
    : name(std::move(n)), engine_(engine), transform_(this), prototype_(prototype) {
    handle_ = ObjectSlots::Acquire(this);
}

GameObject::~GameObject() {
    ObjectSlots::Release(handle_);
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t != nullptr; t = t->parent())
        if (!t->gameObject()->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    // Under an inactive parent only the flag changes: the object stays inactive in the hierarchy
    // either way, so the engine has nothing to hear.
    const bool parentActive =
        transform_.parent() == nullptr || transform_.parent()->gameObject()->activeInHierarchy();
    activeSelf_ = active;
    if (live_ && parentActive) engine_->OnHierarchyActiveChanged(this, active);
}

Component* GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // Set before the engine is told, because a component reaches its engine and transform through
    // its owner.
    raw->owner_ = this;
    Keep(std::move(c));
    if (!prototype_) engine_->ComponentAttached(raw);
    return raw;
}

void GameObject::Keep(std::unique_ptr<Component> c) {
    const Component& kept = *c;
    if (components_.size() < kTypesKept) types_[components_.size()] = &typeid(kept);
    components_.push_back(std::move(c));
}

Transform* Component::transform() const {
    return &owner_->transform();
}
Engine& Component::engine() const {
    return owner_->engine();
}
void Component::Invoke(std::string_view operation, float delay) {
    engine().Invoke(this, operation, delay);
}
void Component::StartSequence(std::string_view name) {
    engine().StartSequence(this, name);
}

}  // namespace coil
