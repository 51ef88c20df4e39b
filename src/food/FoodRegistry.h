#pragma once
// The food registries of a match: every live item, the static items' stored positions, the
// dynamic items' transforms and every food grid element, each in registration order. The
// loaded scene owns them, like the Match; an item goes in and out of all of them at once.
#include <unordered_map>
#include <vector>

#include "grid/GridElement.h"
#include "platform/core/Engine.h"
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

struct FoodRegistry {
    static FoodRegistry& Of(Engine& engine) { return engine.SceneOwned<FoodRegistry>(); }

    std::vector<Ref<Food>> existing;
    StaticFoodMap staticPositions;
    std::vector<Ref<Transform>> dynamicTransforms;
    std::vector<Ref<GridElement>> gridElements;

    const std::vector<Ref<Food>>& ExistingFoods() const { return existing; }
    const StaticFoodMap& StaticFoodPositions() const { return staticPositions; }
    const std::vector<Ref<Transform>>& DynamicFoodTransforms() const { return dynamicTransforms; }
    const std::vector<Ref<GridElement>>& FoodGridElements() const { return gridElements; }
    void Clear();

    // Lists the item and files its element in the match's grid; false (logged) when it has none.
    bool Register(Food& item);
    // Takes the item out of every list and the grid; an item already out is left alone.
    void Unregister(Food& item);
    // Withdraws every food element from the grid and empties the lists.
    void WithdrawAll(Engine& engine);

    Event<> stocked;  // once at the end of each food manager's start
};

}  // namespace coil
