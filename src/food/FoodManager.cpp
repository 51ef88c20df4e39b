/*
 * Food comes to the ground in two ways: Start stocks items that move to a new spot when eaten, and
 * a snake's death leaves pieces that are destroyed when eaten. Both go through
 * FoodRegistry::Register and differ in the handlers subscribed to their `eaten` event. Start sets
 * the food spawn area before stocking, because SpawnFood draws its points from that area.
 */
#include "food/FoodManager.h"

#include <algorithm>
#include <climits>

#include "food/Food.h"
#include "food/FoodRegistry.h"
#include "match/Match.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/tween/Tweens.h"
#include "snake/Snake.h"

namespace coil {

// ------------------------------------------------------------------------------ FoodManager

void FoodManager::Fields(FieldVisitor& v) {
    v.Field("neededFoodCount", neededFoodCount, {0, INT_MAX});
    v.Field("groundCollider", groundCollider);
    v.Field("foods", foods);
    v.Field("appearScale", appearScale);
    v.Field("tweenDuration", tweenDuration, {0.0f, kMaxFloat});
    v.Field("appearEase", appearEase);
}

void FoodManager::Start() {
    Match& match = Match::Of(engine());
    if (groundCollider) {
        match.arena.SetSpawnArea(Arena::SpawnArea::Food, groundCollider->bounds());
    } else {
        engine().Log("FoodManager: no ground collider, food is stocked at the origin");
    }
    const bool usable = std::all_of(foods.begin(), foods.end(), [](TemplateRef t) { return t != nullptr; });
    // all_of is true for an empty list, so emptiness is tested on its own; SpawnFood would
    // otherwise index into nothing. A needed count of 0 passes with any list.
    if (neededFoodCount > 0 && (foods.empty() || !usable)) {
        engine().Log(
            "FoodManager: foods must list at least one template and no empty entry; nothing stocked");
    } else {
        for (int32_t i = 0; i < neededFoodCount; ++i) SpawnFood();
    }
    // Raised on both paths, so listeners hear it even when nothing was stocked.
    FoodRegistry::Of(engine()).stocked.Raise();
}

void FoodManager::SpawnFood() {
    Random& random = engine().random();
    const Vec3 at = Match::Of(engine()).arena.SpawnPoint(Arena::SpawnArea::Food, random);
    const int i = random.Range(0, static_cast<int>(foods.size()));
    GameObject* g = engine().Instantiate(*foods[static_cast<size_t>(i)], at, IdentityQuat());
    Food* item = g->GetComponent<Food>();
    if (item == nullptr || g->GetComponent<GridElement>() == nullptr) {
        engine().Log("FoodManager: template \"" + foods[static_cast<size_t>(i)]->name() +
                     "\" needs a Food and a GridElement");
        engine().Destroy(g);
        return;
    }
    // The particles appear at the item's current position, so their handler is subscribed ahead of
    // the one that moves the item.
    item->eaten.Subscribe(&FoodManager::PlayEatenParticles);
    item->eaten.Subscribe([self = Ref<FoodManager>(this)](Food& f) {
        if (self) self->RelocateFood(f);
    });
    FoodRegistry::Of(engine()).Register(*item);

    Transform& t = g->transform();
    const Vec3 s = t.localScale();
    TweenPtr pulse = engine().tweens().LocalScale(t, s * appearScale, tweenDuration);
    // Two yoyo loops make one trip out and back: with scale 1 and appearScale 1.2 the item grows
    // to 1.2 and ends at 1.
    pulse->From(s);
    pulse->SetEase(appearEase);
    pulse->SetLoops(2, LoopType::Yoyo);
}

// The transform, a Static item's stored position and the grid must all get the same point, or a
// search would still find the item at its old spot. Dynamic items are listed by transform and need
// no second write.
void FoodManager::RelocateFood(Food& item) {
    Match& match = Match::Of(engine());
    const Vec3 p = match.arena.SpawnPoint(Arena::SpawnArea::Food, engine().random());
    item.transform()->SetPosition(p);
    if (item.Static) FoodRegistry::Of(engine()).staticPositions.Overwrite(&item, p);
    if (GridElement* e = item.gameObject()->GetComponent<GridElement>()) match.grid.Move(*e, p);
}

void FoodManager::PlayEatenParticles(Food& item) {
    if (item.particlesTemplate == nullptr) return;
    const Template& effect = *item.particlesTemplate;
    item.engine().Instantiate(effect, item.transform()->position() + Vec3(0.0f, 0.1f, 0.0f),
                              effect.root()->transform().localRotation());
}

// The handler is added only once Register has accepted the item, so ConsumeSpawnedFood can count
// on the GridElement that Unregister uses.
void FoodManager::RegisterSpawnedFood(Food& item) {
    if (!FoodRegistry::Of(item.engine()).Register(item)) return;
    item.eaten.Subscribe(&FoodManager::ConsumeSpawnedFood);
}

void FoodManager::LeaveCorpseFood(Snake& snake) {
    if (snake.corpseMeat == nullptr) return;
    const Template& meat = *snake.corpseMeat;
    const Quat rotation = meat.root()->transform().localRotation();
    // The remains wear the dead snake's colour, a little lighter so they still read as food.
    const std::vector<Ref<Transform>>& parts = snake.bodyParts;
    const MeshRenderer* skin = parts.empty() ? nullptr : parts[0]->gameObject()->GetComponent<MeshRenderer>();
    auto leave = [&](const Vec3& position) {
        GameObject* item = snake.engine().Instantiate(meat, position, rotation);
        if (MeshRenderer* look = item->GetComponent<MeshRenderer>(); look != nullptr && skin != nullptr) {
            const Color c = skin->color;
            constexpr float kLighten = 0.3f;
            // Each channel goes 30% of the way to 1, so 0.5 becomes 0.65 and 1 stays 1; alpha
            // stays the piece's own.
            look->color = Color{c.r + (1.0f - c.r) * kLighten, c.g + (1.0f - c.g) * kLighten,
                                c.b + (1.0f - c.b) * kLighten, look->color.a};
        }
        if (Food* f = item->GetComponent<Food>()) RegisterSpawnedFood(*f);
    };
    leave(snake.head->position());
    // Ten parts give pieces at indices 1, 5 and 9; with one part or none, only the head and tail
    // leave any.
    for (size_t i = 1; i < parts.size(); i += 4) leave(parts[i]->position());
    leave(snake.tail->position());
}

// The particles and Unregister both read the live item, so its destruction is requested last.
void FoodManager::ConsumeSpawnedFood(Food& item) {
    PlayEatenParticles(item);
    FoodRegistry::Of(item.engine()).Unregister(item);
    item.engine().Destroy(item.gameObject());
}

void FoodManager::OnDestroy() {
    FoodRegistry::Of(engine()).WithdrawAll(engine());
}

}  // namespace coil
