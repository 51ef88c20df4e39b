#pragma once
// Owns the food on the arena: stocks the ground at start, moves an eaten stock item to a new
// random spot, and tracks run-time items (corpse pieces) until they are eaten. Every live item
// is listed in the match's food registries and filed in its grid.
#include <cstdint>
#include <vector>

#include "food/FoodRegistry.h"
#include "grid/GridElement.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"

namespace coil {

class Food;

class FoodManager : public ComponentT<FoodManager> {
  public:
    static constexpr const char* kTypeName = "FoodManager";

    int32_t neededFoodCount = 0;
    Ref<Collider> groundCollider;
    std::vector<TemplateRef> foods;
    float appearScale = 0;
    float tweenDuration = 0;
    Ease appearEase = Ease::Linear;

    void Fields(FieldVisitor& v) override;
    void Start() override;      // stocks the ground, then raises `stocked`
    void OnDestroy() override;  // withdraws every food element and empties the registries

    // Takes in an item created at run time into its match; it is removed and destroyed when eaten.
    static void RegisterSpawnedFood(Food& item);

    // At the end of each manager's start it raises the match's `foodStocked`.

    void SpawnFood();
    void RelocateFood(Food& item);
    static void PlayEatenParticles(Food& item);
    static void ConsumeSpawnedFood(Food& item);

  private:
    static bool RegisterFood(Food& item);
    static void UnregisterFood(Food& item);
    static void AddFoodToGrid(Food& item);
    static void RemoveFoodFromGrid(Food& item);
};

}  // namespace coil
