#include "food/FoodManager.h"

#include <algorithm>
#include <climits>

#include "food/Food.h"
#include "match/Match.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/tween/Tweens.h"

namespace coil {

// ------------------------------------------------------------------------------ FoodManager

namespace {

template <class T>
bool EraseFirst(std::vector<Ref<T>>& list, const T* target) {
    auto it =
        std::find_if(list.begin(), list.end(), [target](const Ref<T>& r) { return r.stored() == target; });
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

}  // namespace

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
    if (neededFoodCount > 0 && (foods.empty() || !usable)) {
        engine().Log(
            "FoodManager: foods must list at least one template and no empty entry; nothing stocked");
    } else {
        for (int32_t i = 0; i < neededFoodCount; ++i) SpawnFood();
    }
    match.foodStocked.Raise();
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
    item->eaten.Subscribe(&FoodManager::PlayEatenParticles);
    item->eaten.Subscribe([self = Ref<FoodManager>(this)](Food& f) {
        if (self) self->RelocateFood(f);
    });
    RegisterFood(*item);

    Transform& t = g->transform();
    const Vec3 s = t.localScale();
    TweenPtr pulse = engine().tweens().LocalScale(t, s * appearScale, tweenDuration);
    pulse->From(s);
    pulse->SetEase(appearEase);
    pulse->SetLoops(2, LoopType::Yoyo);
}

void FoodManager::RelocateFood(Food& item) {
    Match& match = Match::Of(engine());
    const Vec3 p = match.arena.SpawnPoint(Arena::SpawnArea::Food, engine().random());
    item.transform()->SetPosition(p);
    if (item.Static) match.food.staticPositions.Overwrite(&item, p);
    if (GridElement* e = item.gameObject()->GetComponent<GridElement>()) match.grid.Move(*e, p);
}

void FoodManager::PlayEatenParticles(Food& item) {
    if (item.particlesTemplate == nullptr) return;
    const Template& effect = *item.particlesTemplate;
    item.engine().Instantiate(effect, item.transform()->position() + Vec3(0.0f, 0.1f, 0.0f),
                              effect.root()->transform().localRotation());
}

void FoodManager::RegisterSpawnedFood(Food& item) {
    if (!RegisterFood(item)) return;
    item.eaten.Subscribe(&FoodManager::ConsumeSpawnedFood);
}

void FoodManager::ConsumeSpawnedFood(Food& item) {
    PlayEatenParticles(item);
    UnregisterFood(item);
    item.engine().Destroy(item.gameObject());
}

bool FoodManager::RegisterFood(Food& item) {
    if (item.gameObject()->GetComponent<GridElement>() == nullptr) {
        item.engine().Log("FoodManager: food \"" + item.gameObject()->name +
                          "\" has no GridElement; not registered");
        return false;
    }
    FoodRegistry& food = Match::Of(item.engine()).food;
    food.existing.emplace_back(&item);
    if (item.Static)
        food.staticPositions.Set(item, item.transform()->position());
    else
        food.dynamicTransforms.emplace_back(item.transform());
    AddFoodToGrid(item);
    return true;
}

void FoodManager::UnregisterFood(Food& item) {
    // A run-time item eaten twice before its destruction takes effect is already out.
    FoodRegistry& food = Match::Of(item.engine()).food;
    if (!EraseFirst(food.existing, &item)) return;
    if (item.Static)
        food.staticPositions.Erase(&item);
    else
        EraseFirst(food.dynamicTransforms, item.transform());
    RemoveFoodFromGrid(item);
}

void FoodManager::AddFoodToGrid(Food& item) {
    GridElement* e = item.gameObject()->GetComponent<GridElement>();
    e->worldPosition = e->transform()->position();
    Match& match = Match::Of(item.engine());
    match.food.gridElements.emplace_back(e);
    match.grid.Add(*e);
}

void FoodManager::RemoveFoodFromGrid(Food& item) {
    GridElement* e = item.gameObject()->GetComponent<GridElement>();
    Match& match = Match::Of(item.engine());
    EraseFirst(match.food.gridElements, static_cast<const GridElement*>(e));
    match.grid.Remove(*e);
}

void FoodManager::OnDestroy() {
    Match& match = Match::Of(engine());
    for (const Ref<GridElement>& e : match.food.gridElements)
        if (GridElement* g = e.get()) match.grid.Remove(*g);
    match.food.Clear();
}

}  // namespace coil
