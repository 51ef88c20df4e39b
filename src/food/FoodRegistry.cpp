#include "food/FoodRegistry.h"

#include "food/Food.h"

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

void FoodRegistry::Clear() {
    existing.clear();
    staticPositions.Clear();
    dynamicTransforms.clear();
    gridElements.clear();
}

}  // namespace coil
