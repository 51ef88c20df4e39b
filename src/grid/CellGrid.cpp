#include "grid/CellGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <unordered_map>

#include "grid/GridElement.h"
#include "platform/core/GameObject.h"

namespace coil {

namespace {

constexpr float kTwoTo31 = 2147483648.0f;

// floor(v) as a cell index, without a library call (CellOf runs twice per Move). Values beyond
// the 32-bit range saturate and NaN maps to the lowest index, so each lands outside any grid.
int32_t FloorToCell(float v) {
    if (std::isnan(v) || v < -kTwoTo31) return std::numeric_limits<int32_t>::min();
    if (v >= kTwoTo31) return std::numeric_limits<int32_t>::max();
    const int32_t truncated = static_cast<int32_t>(v);
    // Every float this close to the limits is whole, so the step down never overflows.
    return static_cast<float>(truncated) > v ? truncated - 1 : truncated;
}

// round(9 * scale) with ties to even; no cells for a negative or NaN scale.
int64_t CellsAlong(float scale) {
    const float n = std::nearbyint(9.0f * scale);
    if (!(n > 0.0f)) return 0;
    if (n >= kTwoTo31) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(n);
}

int64_t ClampToAxis(int64_t v, int32_t size) {
    if (v < 0) return 0;
    return std::min<int64_t>(v, int64_t{size} - 1);
}

std::string Describe(const GridElement* e) {
    if (e == nullptr) return "a null element";
    const GameObject* g = e->gameObject();
    return g != nullptr ? "element \"" + g->name + "\"" : "an unattached element";
}

}  // namespace

void CellGrid::SetUp(const Vec3& groundLocalScale, const LogLine& log) {
    int64_t nx = CellsAlong(groundLocalScale.x);
    int64_t nz = CellsAlong(groundLocalScale.z);
    std::string why;
    if (nx > kMaxCells || nz > kMaxCells || nx * nz > kMaxCells) {
        std::ostringstream msg;
        msg << " (a ground scale of " << groundLocalScale.x << " x " << groundLocalScale.z
            << " asks for more than " << kMaxCells << ")";
        why = msg.str();
        nx = nz = 0;
    }
    Build(nx, nz, why, log);
}

void CellGrid::SetUpNone(const std::string& why, const LogLine& log) {
    Build(0, 0, why, log);
}

void CellGrid::Build(int64_t nx, int64_t nz, const std::string& why, const LogLine& log) {
    std::vector<std::vector<GridElement*>> fresh(static_cast<size_t>(nx * nz));
    cells_.swap(fresh);
    gridSize_ = {static_cast<int32_t>(nx), static_cast<int32_t>(nz)};
    filedCount_ = 0;
    if (log) log("grid: " + std::to_string(nx) + " x " + std::to_string(nz) + " cells" + why);
}

CellIndex CellGrid::CellOf(const Vec3& position) const {
    const float originX = static_cast<float>(-(gridSize_.x / 2));
    const float originZ = static_cast<float>(-(gridSize_.z / 2));
    return {FloorToCell(position.x - originX), FloorToCell(position.z - originZ)};
}

void CellGrid::Add(GridElement& e) {
    const CellIndex c = CellOf(e.worldPosition);
    if (IsCellOutside(c.x, c.z)) return;
    std::vector<GridElement*>& list = CellAt(c.x, c.z);
    list.push_back(&e);
    e.idInGridList = static_cast<int>(list.size()) - 1;
    ++filedCount_;
}

bool CellGrid::IsFiledAt(const std::vector<GridElement*>& list, const GridElement& e) {
    const int k = e.idInGridList;
    return k >= 0 && static_cast<size_t>(k) < list.size() && list[static_cast<size_t>(k)] == &e;
}

void CellGrid::Remove(GridElement& e) {
    const CellIndex c = CellOf(e.worldPosition);
    if (IsCellOutside(c.x, c.z)) return;
    std::vector<GridElement*>& list = CellAt(c.x, c.z);
    if (!IsFiledAt(list, e)) return;
    const int k = e.idInGridList;
    list.erase(list.begin() + k);
    e.idInGridList = GridElement::kRemovedIndex;
    // Only the elements behind the gap hold larger indices: those in front are not touched,
    // which spares a cache miss on each of them.
    for (size_t i = static_cast<size_t>(k); i < list.size(); ++i)
        if (list[i]->idInGridList > k) --list[i]->idInGridList;
    --filedCount_;
}

void CellGrid::PrefetchCell(const GridElement& e) const {
    const CellIndex c = CellOf(e.worldPosition);
    if (!IsCellOutside(c.x, c.z)) __builtin_prefetch(&CellAt(c.x, c.z));
}

void CellGrid::PrefetchSlot(const GridElement& e) const {
    const CellIndex c = CellOf(e.worldPosition);
    if (IsCellOutside(c.x, c.z)) return;
    const std::vector<GridElement*>& list = CellAt(c.x, c.z);
    const int k = e.idInGridList;
    if (k >= 0 && static_cast<size_t>(k) < list.size()) __builtin_prefetch(list.data() + k);
}

void CellGrid::PrefetchQuery(const Vec3& position, int32_t cellRadius) const {
    if (!std::isfinite(position.x) || !std::isfinite(position.z)) return;
    if (gridSize_.x <= 0 || gridSize_.z <= 0) return;
    const CellIndex c = CellOf(position);
    const int64_t xMin = ClampToAxis(int64_t{c.x} - cellRadius, gridSize_.x);
    const int64_t xMax = ClampToAxis(int64_t{c.x} + cellRadius, gridSize_.x);
    const int32_t zMin = static_cast<int32_t>(ClampToAxis(int64_t{c.z} - cellRadius, gridSize_.z));
    const int32_t zMax = static_cast<int32_t>(ClampToAxis(int64_t{c.z} + cellRadius, gridSize_.z));
    constexpr size_t kLine = 64;
    for (int64_t x = xMin; x <= xMax; ++x) {
        const int32_t row = static_cast<int32_t>(x);
        const char* first = reinterpret_cast<const char*>(&CellAt(row, zMin));
        const char* last = reinterpret_cast<const char*>(&CellAt(row, zMax) + 1) - 1;
        for (const char* p = first; p <= last; p += kLine) __builtin_prefetch(p);
        __builtin_prefetch(last);
    }
}

void CellGrid::Move(GridElement& e, const Vec3& position) {
    // Always out and in again, even within one cell: the element ends up last in its list.
    const CellIndex from = CellOf(e.worldPosition);
    if (CellOf(position) == from && !IsCellOutside(from.x, from.z)) {
        std::vector<GridElement*>& list = CellAt(from.x, from.z);
        if (IsFiledAt(list, e)) {
            // The same as Remove then Add, in place: the ones behind move up a slot.
            const int k = e.idInGridList;
            std::rotate(list.begin() + k, list.begin() + k + 1, list.end());
            for (size_t i = static_cast<size_t>(k); i + 1 < list.size(); ++i)
                if (list[i]->idInGridList > k) --list[i]->idInGridList;
            e.idInGridList = static_cast<int>(list.size()) - 1;
            e.worldPosition = position;
            return;
        }
    }
    Remove(e);
    e.worldPosition = position;
    Add(e);
}

std::vector<GridElement*> CellGrid::QueryCells(const Vec3& position, int32_t cellRadius, bool food) const {
    std::vector<GridElement*> result;
    result.reserve(20);
    QueryCells(position, cellRadius, food, result);
    return result;
}

void CellGrid::QueryCells(const Vec3& position, int32_t cellRadius, bool food,
                          std::vector<GridElement*>& result) const {
    result.clear();
    // No nearest border to collapse onto for a non-finite position.
    if (!std::isfinite(position.x) || !std::isfinite(position.z)) return;
    if (gridSize_.x <= 0 || gridSize_.z <= 0) return;
    const CellIndex c = CellOf(position);
    const int64_t xMin = ClampToAxis(int64_t{c.x} - cellRadius, gridSize_.x);
    const int64_t xMax = ClampToAxis(int64_t{c.x} + cellRadius, gridSize_.x);
    const int64_t zMin = ClampToAxis(int64_t{c.z} - cellRadius, gridSize_.z);
    const int64_t zMax = ClampToAxis(int64_t{c.z} + cellRadius, gridSize_.z);
    if (xMin > xMax) return;
    for (int64_t x = xMin; x <= xMax; ++x) {
        for (int64_t z = zMin; z <= zMax; ++z) {
            if (x == c.x && z == c.z) continue;
            const std::vector<GridElement*>& list = CellAt(static_cast<int32_t>(x), static_cast<int32_t>(z));
            // The flag as it is now: an element may change kind while it is filed.
            for (GridElement* e : list)
                if (e->food == food) result.push_back(e);
        }
    }
}

int32_t CellGrid::CellRadiusFor(float radius) {
    const float r = std::nearbyint(radius + 0.5f);
    if (std::isnan(r)) return 0;
    return FloorToCell(r);  // already whole
}

std::vector<GridElement*> CellGrid::QueryRadius(const Vec3& position, float radius, bool food) const {
    return QueryCells(position, CellRadiusFor(radius), food);
}

const std::vector<GridElement*>& CellGrid::CellList(int32_t cx, int32_t cz) const {
    static const std::vector<GridElement*> kNone;
    if (IsCellOutside(cx, cz)) return kNone;
    return CellAt(cx, cz);
}

std::string CellGrid::CheckInvariant() const {
    auto at = [](int32_t x, int32_t z, size_t i) {
        return "cell (" + std::to_string(x) + ", " + std::to_string(z) + ") index " + std::to_string(i) +
               ": ";
    };
    struct Seen {
        int32_t x, z;
        size_t index;
    };
    // Duplicates first: a second copy also shows up as a wrong index, but the copy is the cause.
    std::unordered_map<const GridElement*, Seen> seen;
    seen.reserve(filedCount_);
    for (int32_t x = 0; x < gridSize_.x; ++x) {
        for (int32_t z = 0; z < gridSize_.z; ++z) {
            const std::vector<GridElement*>& list = CellAt(x, z);
            for (size_t i = 0; i < list.size(); ++i) {
                if (list[i] == nullptr) return at(x, z, i) + "holds a null element";
                const auto [it, fresh] = seen.try_emplace(list[i], Seen{x, z, i});
                if (!fresh) {
                    const Seen& first = it->second;
                    return at(x, z, i) + Describe(list[i]) + " is filed a second time (first at cell (" +
                           std::to_string(first.x) + ", " + std::to_string(first.z) + ") index " +
                           std::to_string(first.index) + ")";
                }
            }
        }
    }
    for (int32_t x = 0; x < gridSize_.x; ++x) {
        for (int32_t z = 0; z < gridSize_.z; ++z) {
            const std::vector<GridElement*>& list = CellAt(x, z);
            for (size_t i = 0; i < list.size(); ++i) {
                const GridElement* e = list[i];
                if (e->idInGridList != static_cast<int>(i))
                    return at(x, z, i) + Describe(e) + " has idInGridList " + std::to_string(e->idInGridList);
                const CellIndex own = CellOf(e->worldPosition);
                if (own.x != x || own.z != z) {
                    std::ostringstream msg;
                    msg << at(x, z, i) << Describe(e) << " has worldPosition (" << e->worldPosition.x << ", "
                        << e->worldPosition.y << ", " << e->worldPosition.z << ") of cell (" << own.x << ", "
                        << own.z << ")";
                    return msg.str();
                }
            }
        }
    }
    if (seen.size() != filedCount_) {
        return "the cells hold " + std::to_string(seen.size()) + " elements but " +
               std::to_string(filedCount_) + " were counted in";
    }
    return "";
}

}  // namespace coil
