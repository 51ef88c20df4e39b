#pragma once
// Owns the food on the arena: stocks the ground at start, moves an eaten stock item to a new
// random spot, and tracks run-time items (corpse pieces) until they are eaten. Every live item
// is listed in the process-wide registries below and filed in the grid.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "grid/GridElement.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"

namespace coil {

class Food;

// The static items with their stored positions, in registration order: the bots' nearest-food
// search walks it and breaks ties by that order, so it must not depend on hashing.
class StaticFoodMap {
public:
    struct Entry {
        Ref<Food> item;
        Vec3 position;
    };
    using const_iterator = std::vector<Entry>::const_iterator;

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    const Entry& operator[](size_t i) const { return entries_[i]; }
    const std::vector<Entry>& entries() const { return entries_; }

    bool Contains(const Food* item) const { return index_.count(item) > 0; }
    // Null when the item is not held.
    const Vec3* Find(const Food* item) const;
    // Appends the entry, or overwrites the position of an item already held.
    void Set(Food& item, const Vec3& position);
    // Overwrites only; false when the item is not held.
    bool Overwrite(const Food* item, const Vec3& position);
    bool Erase(const Food* item);
    void Clear();

private:
    std::vector<Entry> entries_;
    std::unordered_map<const Food*, size_t> index_;
};

class FoodManager : public ComponentT<FoodManager> {
public:
    static constexpr const char* kTypeName = "FoodManager";

    int32_t neededFoodCount = 0;
    Ref<Collider> groundCollider;
    std::vector<TemplateRef> foods;
    float appearScale = 0;
    float tweenDuration = 0;
    Ease appearEase = Ease::Linear;
    Vec3 spawnMin{0.0f};
    Vec3 spawnMax{0.0f};

    void Fields(FieldVisitor& v) override;
    void Start() override;      // stocks the ground, then raises `stocked`
    void OnDestroy() override;  // withdraws every food element and empties the registries

    // Takes in an item created at run time; it is removed and destroyed when eaten.
    static void RegisterSpawnedFood(Food& item);

    // Raised once at the end of each manager's start.
    static inline Event<> stocked;

    // Read-only views of the registries.
    static const std::vector<Ref<Food>>& ExistingFoods() { return existingFoods_; }
    static const StaticFoodMap& StaticFoodPositions() { return staticFoodPositions_; }
    static const std::vector<Ref<Transform>>& DynamicFoodTransforms() { return dynamicFoodTransforms_; }
    static const std::vector<Ref<GridElement>>& FoodGridElements() { return foodGridElements_; }
    // Empties the registries and drops the subscribers of `stocked` (test fixtures).
    static void ResetForTests();

    void SpawnFood();
    void RelocateFood(Food& item);
    static void PlayEatenParticles(Food& item);
    static void ConsumeSpawnedFood(Food& item);

private:
    static bool RegisterFood(Food& item);
    static void UnregisterFood(Food& item);
    static void AddFoodToGrid(Food& item);
    static void RemoveFoodFromGrid(Food& item);

    static inline std::vector<Ref<Food>> existingFoods_;
    static inline StaticFoodMap staticFoodPositions_;
    static inline std::vector<Ref<Transform>> dynamicFoodTransforms_;
    static inline std::vector<Ref<GridElement>> foodGridElements_;
};

}  // namespace coil
