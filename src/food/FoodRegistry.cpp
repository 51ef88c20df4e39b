/*
 * Keeps the lists of live food in step with each other and with the match's grid. StaticFoodMap
 * pairs a vector, which holds the order, with a hash index from item to slot, so a lookup needs no
 * scan. Register files an item by stored position or by transform according to Static, and
 * Unregister chooses by the same flag, so Static must not change while an item is listed.
 */
#include "food/FoodRegistry.h"

#include <algorithm>

#include "food/Food.h"
#include "match/Match.h"

namespace coil {

// ---------------------------------------------------------------------------- StaticFoodMap

const Vec3* StaticFoodMap::Find(const Food* item) const {
    // The result points into the entries vector, so use it before the next Set, Erase or Clear.
    auto it = index_.find(item);
    return it == index_.end() ? nullptr : &entries_[it->second].position;
}

void StaticFoodMap::Set(Food& item, const Vec3& position) {
    if (Overwrite(&item, position)) return;
    // The size before the push is the slot the new entry will take.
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
    // Entries behind the erased one have moved down a slot, so their indices are rewritten: with
    // A, B, C at 0, 1, 2, erasing A puts B at 0 and C at 1.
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

// ----------------------------------------------------------------------------- registering

namespace {

template <class T>
bool EraseFirst(std::vector<Ref<T>>& list, const T* target) {
    auto it =
        std::find_if(list.begin(), list.end(), [target](const Ref<T>& r) { return r.stored() == target; });
    if (it == list.end()) return false;
    // Erasing in place, not swapping with the last entry, keeps registration order.
    list.erase(it);
    return true;
}

}  // namespace

bool FoodRegistry::Register(Food& item) {
    // Looked up before anything is listed, so a refused item leaves every list untouched.
    GridElement* e = item.gameObject()->GetComponent<GridElement>();
    if (e == nullptr) {
        item.engine().Log("FoodManager: food \"" + item.gameObject()->name +
                          "\" has no GridElement; not registered");
        return false;
    }
    existing.emplace_back(&item);
    if (item.Static)
        staticPositions.Set(item, item.transform()->position());
    else
        dynamicTransforms.emplace_back(item.transform());
    e->worldPosition = e->transform()->position();
    gridElements.emplace_back(e);
    Match::Of(item.engine()).grid.Add(*e);
    return true;
}

void FoodRegistry::Unregister(Food& item) {
    // A run-time item eaten twice before its destruction takes effect is already out.
    if (!EraseFirst(existing, &item)) return;
    if (item.Static)
        staticPositions.Erase(&item);
    else
        EraseFirst(dynamicTransforms, item.transform());
    GridElement* e = item.gameObject()->GetComponent<GridElement>();
    EraseFirst(gridElements, static_cast<const GridElement*>(e));
    Match::Of(item.engine()).grid.Remove(*e);
}

void FoodRegistry::WithdrawAll(Engine& engine) {
    CellGrid& grid = Match::Of(engine).grid;
    // The grid is cleared of elements while the list still names them; those already gone are
    // skipped.
    for (const Ref<GridElement>& e : gridElements)
        if (GridElement* g = e.get()) grid.Remove(*g);
    Clear();
}

}  // namespace coil
