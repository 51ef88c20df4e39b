#pragma once
// Owns the food on the arena: stocks the ground at start, moves an eaten stock item to a new
// random spot, and leaves a dead snake's remains as run-time items (corpse pieces), tracked
// until they are eaten. Every live item is listed in the food registries and filed in the
// match's grid.
#include <cstdint>
#include <vector>

#include "food/FoodRegistry.h"
#include "grid/GridElement.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"

namespace coil {

class Food;
class Snake;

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
    // A dead snake's remains: its corpseMeat at the head, every fourth segment from the second
    // and the tail, each taken in as it is made.
    static void LeaveCorpseFood(Snake& snake);

    // At the end of each manager's start it raises the food registry's `stocked`.

    void SpawnFood();
    void RelocateFood(Food& item);
    static void PlayEatenParticles(Food& item);
    static void ConsumeSpawnedFood(Food& item);
};

}  // namespace coil
