#pragma once
// Non-owning reference to an engine object (a game object, its transform or one of its
// components). It reads as none once the object it belongs to has been destroyed, which
// happens at the end of the frame in which Destroy was requested.
#include <cstdint>
#include <vector>

namespace coil {

class GameObject;

// Liveness of game objects: a slot per object, with a generation bumped when it dies.
class ObjectSlots {
  public:
    struct Handle {
        uint32_t slot = 0;
        uint32_t generation = 0;
    };
    static Handle Acquire(GameObject* owner);
    static void Release(Handle h);
    static bool Alive(Handle h) {
        return h.generation != 0 && h.slot < slots_.size() && slots_[h.slot].generation == h.generation;
    }
    static GameObject* Owner(Handle h) { return Alive(h) ? slots_[h.slot].owner : nullptr; }

  private:
    struct Slot {
        GameObject* owner = nullptr;
        uint32_t generation = 1;
    };
    static inline std::vector<Slot> slots_;
    static inline std::vector<uint32_t> free_;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p);  // defined in GameObject.h, where the owner is known
    template <class U>
    Ref(const Ref<U>& o) : ptr_(o.ptr_), handle_(o.handle_) {}

    T* get() const { return ObjectSlots::Alive(handle_) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return get() == o.get();
    }
    bool operator==(const T* p) const { return get() == p; }
    // The raw pointer as it was stored, alive or not: for identity look-ups only.
    T* stored() const { return ptr_; }
    void reset() { *this = Ref(); }

  private:
    template <class U>
    friend class Ref;
    T* ptr_ = nullptr;
    ObjectSlots::Handle handle_{};
};

}  // namespace coil
