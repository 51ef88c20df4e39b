#pragma once
// The started, enabled components of one type in the loaded scene, for a type that does its
// per-frame work in one pass over all of them (see Engine::AddScenePass) instead of one call
// each. A member joins once it has started and is enabled, and leaves when disabled; the work
// of one member must not depend on another's, as the list keeps no particular order.
#include <cstddef>
#include <vector>

#include "platform/core/Engine.h"

namespace coil {

// Where a component sits in its batch: a member `batchSlot` of a type that joins one. A copy of
// the component is not in the batch.
struct BatchSlot {
    static constexpr size_t kNone = static_cast<size_t>(-1);
    size_t index = kNone;
    BatchSlot() = default;
    BatchSlot(const BatchSlot&) {}
    BatchSlot& operator=(const BatchSlot&) { return *this; }
};

template <class T>
class ComponentBatch {
  public:
    // The scene's batch; on first use T::AddPasses(engine, batch) adds the passes that run it.
    static ComponentBatch& Of(Engine& engine) {
        ComponentBatch& batch = engine.SceneOwned<ComponentBatch>();
        if (!batch.passesAdded_) {
            batch.passesAdded_ = true;
            T::AddPasses(engine, batch);
        }
        return batch;
    }

    // Out of the scene's batch, if it is in one; makes no batch.
    static void LeaveAny(Engine& engine, T& member) {
        if (member.batchSlot.index == BatchSlot::kNone) return;
        if (ComponentBatch* batch = engine.FindSceneOwned<ComponentBatch>())
            batch->Leave(member);
        else
            member.batchSlot.index = BatchSlot::kNone;
    }

    const std::vector<T*>& members() const { return members_; }

    void Join(T& member) {
        BatchSlot& slot = member.batchSlot;
        if (slot.index != BatchSlot::kNone) return;
        slot.index = members_.size();
        members_.push_back(&member);
    }
    // The last member takes the place of the one that leaves.
    void Leave(T& member) {
        BatchSlot& slot = member.batchSlot;
        const size_t i = slot.index;
        slot.index = BatchSlot::kNone;
        if (i >= members_.size() || members_[i] != &member) return;  // not in this scene's batch
        T* last = members_.back();
        members_[i] = last;
        last->batchSlot.index = i;
        members_.pop_back();
    }

  private:
    std::vector<T*> members_;
    bool passesAdded_ = false;
};

}  // namespace coil
