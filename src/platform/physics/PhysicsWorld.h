#pragma once
// Trigger contacts. Each fixed step (after FixedUpdate) the world tests the pairs that could
// matter, those with at least one body and at least one trigger, and reports each pair that
// begins to overlap, once, to every component of both objects. A pair that stops overlapping
// is forgotten and can begin again later.
#include <cstdint>
#include <vector>

#include "platform/core/Transform.h"
#include "platform/physics/Overlap.h"

namespace coil {

class Collider;
class Rigidbody;
class Transform;

class PhysicsWorld {
  public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Tests, then delivers OnTriggerEnter for the pairs that began, sorted by the colliders'
    // creation order (A = the older collider: A's components hear B, then B's hear A).
    // A pair is skipped when, as its turn comes, either collider has been disabled or either
    // object has been destroyed; once begun, both sides hear it while both colliders stay.
    // Colliders on the same body never contact each other.
    void Step();

    struct StepStats {
        size_t colliders = 0;    // enabled colliders
        size_t withBody = 0;     // of those, moving with a body
        size_t narrowTests = 0;  // pairs whose bounds touched and whose shapes were tested
        size_t overlapping = 0;
        size_t began = 0;
    };
    const StepStats& lastStep() const { return stats_; }
    size_t colliderCount() const { return entries_.size() - free_.size(); }
    // Pairs overlapping as of the last step.
    size_t contactCount() const { return previous_.size(); }

    // Edge of the broad-phase grid cells; 0 (the default) picks one from the colliders' sizes.
    void SetCellSize(float size);
    float cellSize() const { return cellSize_; }

    // Called by Collider and Rigidbody as they are enabled and disabled.
    void Register(Collider& c);
    void Unregister(Collider& c);
    void RegisterBody(Rigidbody& b);
    void UnregisterBody(Rigidbody& b);

  private:
    // What a collider's world shape is made of: its object's world pose (Pose) and its own fields.
    struct ShapeFields {
        Vec3 center{0.0f};
        Vec3 size{0.0f};
        float radius = 0.0f;
        bool sphere = true;
        bool operator==(const ShapeFields&) const = default;
    };
    static constexpr int kChainSlots = 4;  // ancestors remembered for the body look-up
    // The first cache line holds what the per-step poll and a broad-phase visit read.
    struct alignas(64) Entry {
        Collider* collider = nullptr;
        const Transform* transform = nullptr;
        uint64_t id = 0;    // per registration; 0 while the slot is free
        uint32_t body = 0;  // object slot + 1 of the nearest body, 0 for none
        uint32_t stamp = 0;
        uint32_t seenVersion = 0;  // the transform's version when the pose was last read
        uint8_t gridState = 0;     // 0 not in the grid, 1 in its cells, 2 in the oversize list
        bool trigger = false;
        bool valid = false;  // finite shape
        bool moved = true;   // bounds changed since the grid last saw them
        Bounds box;
        ShapeFields fields;
        // Object slots of the collider's object and its ancestors, nearest first, read with
        // the pose; chainLength > kChainSlots means the chain is longer and is walked.
        uint32_t chain[kChainSlots] = {0, 0, 0, 0};
        uint8_t chainLength = 0;
        uint64_t order = 0;
        Pose pose;
        ColliderShape shape;
        int32_t cellMin[3] = {0, 0, 0};
        int32_t cellMax[3] = {0, 0, 0};
    };
    struct Contact {
        uint64_t orderA, orderB, idA, idB;
        uint32_t a, b;
    };
    struct PairKey {
        uint64_t idA, idB;
        auto operator<=>(const PairKey&) const = default;
    };
    struct Cell {
        uint64_t key;
        std::vector<uint32_t> members;
    };

    uint32_t NearestBody(const Collider& c) const;
    void RememberChain(Entry& e) const;
    uint32_t BodyOnChain(const Entry& e) const;
    void ChooseCellSize();
    void ClearGrid();
    void UpdateGrid(uint32_t i);
    void RemoveFromGrid(uint32_t i);
    int32_t FindCell(uint64_t key) const;
    Cell& CellAt(uint64_t key);
    void Query(uint32_t i);
    void Consider(uint32_t i, uint32_t j);
    bool Live(uint32_t i, uint64_t id) const { return i < entries_.size() && entries_[i].id == id; }
    void Deliver(uint32_t receiver, uint64_t receiverId, uint32_t other, uint64_t otherId);

    std::vector<Entry> entries_;
    std::vector<uint32_t> free_;
    uint64_t nextId_ = 0;
    std::vector<uint16_t> bodyCount_;  // by object slot

    float cellSize_ = 0.0f;
    bool autoCell_ = true;
    size_t cellChosenFor_ = 0;  // collider count when the cell size was last picked
    std::vector<Cell> cells_;
    std::vector<int32_t> table_;  // open addressing: index into cells_, -1 empty
    std::vector<uint32_t> oversize_;

    uint32_t queryStamp_ = 0;
    std::vector<uint32_t> bodies_;
    std::vector<Contact> current_;
    std::vector<PairKey> previous_;  // sorted
    std::vector<PairKey> scratch_;
    bool stepping_ = false;
    StepStats stats_;
};

}  // namespace coil
