#include "food/FoodManager.h"

#include <algorithm>
#include <climits>

#include "food/Food.h"
#include "grid/Grid.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/tween/Tweens.h"

namespace coil {

// ---------------------------------------------------------------------------- StaticFoodMap

const Vec3* StaticFoodMap::Find(const Food* item) const {
    auto it = index_.find(item);
    return it == index_.end() ? nullptr : &entries_[it->second].position;
}

void StaticFoodMap::Set(Food& item, const Vec3& position) {
    if (Overwrite(&item, position)) return;
    index_.emplace(&item, entries_.size());
    entries_.push_back({Ref<Food>(&item), position});
}

bool StaticFoodMap::Overwrite(const Food* item, const Vec3& position) {
    auto it = index_.find(item);
    if (it == index_.end()) return false;
    entries_[it->second].position = position;
    return true;
}

bool StaticFoodMap::Erase(const Food* item) {
    auto it = index_.find(item);
    if (it == index_.end()) return false;
    const size_t k = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(k));
    for (size_t i = k; i < entries_.size(); ++i) index_[entries_[i].item.stored()] = i;
    return true;
}

void StaticFoodMap::Clear() {
    entries_.clear();
    index_.clear();
}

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
    if (groundCollider) {
        const Bounds b = groundCollider->bounds();
        spawnMin = b.min;
        spawnMax = b.max;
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
    stocked.Raise();
}

void FoodManager::SpawnFood() {
    Random& random = engine().random();
    const float x = random.Range(spawnMin.x, spawnMax.x);
    const float z = random.Range(spawnMin.z, spawnMax.z);
    const int i = random.Range(0, static_cast<int>(foods.size()));
    GameObject* g = engine().Instantiate(*foods[static_cast<size_t>(i)], Vec3(x, 0.0f, z), IdentityQuat());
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
    Random& random = engine().random();
    const float x = random.Range(spawnMin.x, spawnMax.x);
    const float z = random.Range(spawnMin.z, spawnMax.z);
    const Vec3 p(x, 0.0f, z);
    item.transform()->SetPosition(p);
    if (item.Static) staticFoodPositions_.Overwrite(&item, p);
    if (GridElement* e = item.gameObject()->GetComponent<GridElement>()) Grid::Move(*e, p);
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
    existingFoods_.emplace_back(&item);
    if (item.Static)
        staticFoodPositions_.Set(item, item.transform()->position());
    else
        dynamicFoodTransforms_.emplace_back(item.transform());
    AddFoodToGrid(item);
    return true;
}

void FoodManager::UnregisterFood(Food& item) {
    // A run-time item eaten twice before its destruction takes effect is already out.
    if (!EraseFirst(existingFoods_, &item)) return;
    if (item.Static)
        staticFoodPositions_.Erase(&item);
    else
        EraseFirst(dynamicFoodTransforms_, item.transform());
    RemoveFoodFromGrid(item);
}

void FoodManager::AddFoodToGrid(Food& item) {
    GridElement* e = item.gameObject()->GetComponent<GridElement>();
    e->worldPosition = e->transform()->position();
    foodGridElements_.emplace_back(e);
    Grid::Add(*e);
}

void FoodManager::RemoveFoodFromGrid(Food& item) {
    GridElement* e = item.gameObject()->GetComponent<GridElement>();
    EraseFirst(foodGridElements_, static_cast<const GridElement*>(e));
    Grid::Remove(*e);
}

void FoodManager::OnDestroy() {
    for (const Ref<GridElement>& e : foodGridElements_)
        if (GridElement* g = e.get()) Grid::Remove(*g);
    existingFoods_.clear();
    staticFoodPositions_.Clear();
    dynamicFoodTransforms_.clear();
    foodGridElements_.clear();
}

void FoodManager::ResetForTests() {
    existingFoods_.clear();
    staticFoodPositions_.Clear();
    dynamicFoodTransforms_.clear();
    foodGridElements_.clear();
    stocked.Clear();
}

}  // namespace coil
