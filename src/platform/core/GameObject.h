#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace coil {

class Engine;

class GameObject {
  public:
    GameObject(Engine* engine, std::string name, bool prototype);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Engine& engine() const { return *engine_; }
    bool isPrototype() const { return prototype_; }
    bool isDestroyRequested() const { return destroyRequested_ != 0; }
    ObjectSlots::Handle handle() const { return handle_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    // Adds a component; its Awake and OnEnable run at once when the object is live and active.
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    Component* Attach(std::unique_ptr<Component> c);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // The exact type of component `i`, read from the object itself for its first few: a walk
    // over the scene looking for a handful of types then reads only the components it wants.
    const std::type_info& componentType(size_t i) const {
        if (i < kTypesKept) return *types_[i];
        const Component& c = *components_[i];
        return typeid(c);
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // This object first, then its parents.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t != nullptr; t = t->parent())
            if (T* c = t->gameObject()->GetComponent<T>()) return c;
        return nullptr;
    }
    // This object first, then its descendants depth first; only active objects unless asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy() && !prototype_) return nullptr;
        if (T* c = GetComponent<T>()) return c;
        for (Transform* ch : transform_.children()) {
            GameObject* g = ch->gameObject();
            if (!includeInactive && !g->activeSelf()) continue;
            if (T* c = g->GetComponentInChildren<T>(includeInactive)) return c;
        }
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeSelf_) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (Transform* ch : transform_.children())
            ch->gameObject()->GetComponentsInChildren(out, includeInactive);
    }

  private:
    friend class Engine;
    friend class Transform;
    static constexpr size_t kTypesKept = 6;
    void Keep(std::unique_ptr<Component> c);

    Engine* engine_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    const std::type_info* types_[kTypesKept] = {};
    ObjectSlots::Handle handle_{};
    bool activeSelf_ = true;
    bool prototype_;
    uint8_t destroyRequested_ = 0;  // 1 requested, 2 being destroyed
    bool live_ = false;             // part of the scene (not a prototype, not mid-construction)
};

template <class T>
Ref<T>::Ref(T* p) : ptr_(p) {
    if (p == nullptr) return;
    if constexpr (std::is_base_of_v<GameObject, T>) {
        handle_ = p->handle();
    } else if constexpr (std::is_base_of_v<Transform, T>) {
        handle_ = p->gameObject()->handle();
    } else {
        handle_ = p->gameObject() != nullptr ? p->gameObject()->handle() : ObjectSlots::Handle{};
    }
}

}  // namespace coil
