/*
 * Files elements in cells one world unit wide so that neighbours are found without scanning
 * everything. A cell keeps its elements in order of filing, in its own slots up to kLocal and in a
 * heap block beyond that; the grid does not own the elements. An element's worldPosition tells
 * which cell it is in and its idInGridList which slot, so a filed element must change position
 * through Move, or Remove will look in the wrong cell. CheckInvariant verifies that agreement.
 */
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
    // The range is tested before the cast, because converting a float outside the int32_t range is
    // undefined.
    if (std::isnan(v) || v < -kTwoTo31) return std::numeric_limits<int32_t>::min();
    if (v >= kTwoTo31) return std::numeric_limits<int32_t>::max();
    // The cast cuts toward zero, which is one too high for negative fractions: -1.5 becomes -1,
    // which is greater than -1.5, so the result is -2. 1.7 becomes 1 and stays.
    const int32_t truncated = static_cast<int32_t>(v);
    // Every float this close to the limits is whole, so the step down never overflows.
    return static_cast<float>(truncated) > v ? truncated - 1 : truncated;
}

// round(9 * scale) with ties to even; no cells for a negative or NaN scale.
int64_t CellsAlong(float scale) {
    // Ties go to the even number: a scale of 0.5 gives 4.5 and so 4 cells, 1.5 gives 13.5 and so
    // 14.
    const float n = std::nearbyint(9.0f * scale);
    // Written as a negation so that NaN, for which each comparison is false, ends up here as well.
    if (!(n > 0.0f)) return 0;
    if (n >= kTwoTo31) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(n);
}

// The size must be at least 1, which callers check first; 0 would give -1. With size 10, -3
// becomes 0 and 12 becomes 9.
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

// A ground scale of 2 x 3 gives 18 x 27 cells, 486 in all. A ground that asks for too many gets an
// empty grid and a reason in the log, not an error.
void CellGrid::SetUp(const Vec3& groundLocalScale, const LogLine& log) {
    int64_t nx = CellsAlong(groundLocalScale.x);
    int64_t nz = CellsAlong(groundLocalScale.z);
    std::string why;
    // Each axis is tested before the product, so the multiplication is not reached with the huge
    // value CellsAlong returns for an oversized scale.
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

CellGrid::~CellGrid() {
    Release();
}

// Frees the heap blocks before the cells, since the pointers to them live in the cells. Cells that
// did not outgrow kLocal have no block. The elements themselves are not touched.
void CellGrid::Release() {
    for (uint32_t i = 0; i < cellCount_; ++i)
        if (cells_[i].capacity > kLocal) delete[] cells_[i].heap;
    cells_.reset();
    cellCount_ = 0;
    occupancy_.clear();
}

void CellGrid::Build(int64_t nx, int64_t nz, const std::string& why, const LogLine& log) {
    Release();
    const size_t n = static_cast<size_t>(nx * nz);
    // With n = 0 this is a valid empty array; each position is then outside the grid and nothing
    // can be filed.
    cells_ = std::make_unique<Cell[]>(n);
    for (size_t i = 0; i < n; ++i) {
        cells_[i].size = 0;
        cells_[i].capacity = kLocal;
    }
    cellCount_ = static_cast<uint32_t>(n);
    occupancy_.assign(n, 0);
    gridSize_ = {static_cast<int32_t>(nx), static_cast<int32_t>(nz)};
    filedCount_ = 0;
    if (log) log("grid: " + std::to_string(nx) + " x " + std::to_string(nz) + " cells" + why);
}

// The grid is centred by whole cells. With 18 cells the origin is -9 and x = 0.5 falls in cell 9;
// with 27 the halving drops the remainder, so the origin is -13 and the cells span -13 to 14.
CellIndex CellGrid::CellOf(const Vec3& position) const {
    const float originX = static_cast<float>(-(gridSize_.x / 2));
    const float originZ = static_cast<float>(-(gridSize_.z / 2));
    return {FloorToCell(position.x - originX), FloorToCell(position.z - originZ)};
}

uint32_t CellGrid::CellNumberOf(const Vec3& position) const {
    const CellIndex c = CellOf(position);
    return IsCellOutside(c.x, c.z) ? kNoCell : static_cast<uint32_t>(CellNumber(c.x, c.z));
}

void CellGrid::Append(uint32_t number, GridElement& e) {
    Cell& cell = cells_[number];
    // A full cell doubles its room. The old list is copied before heap and capacity change,
    // because data() reads the cell's current state, and the old block is deleted only if there
    // was one.
    if (cell.size == cell.capacity) {
        const uint32_t grown = cell.capacity * 2;
        GridElement** block = new GridElement*[grown];
        std::copy(cell.data(), cell.data() + cell.size, block);
        if (cell.capacity > kLocal) delete[] cell.heap;
        cell.heap = block;
        cell.capacity = grown;
    }
    cell.data()[cell.size] = &e;
    e.idInGridList = static_cast<int>(cell.size);
    e.grid = this;
    ++cell.size;
    SetOccupancy(number);
}

// Files by the element's stored worldPosition. Outside the grid nothing is filed and kNoCell comes
// back. The element must not be filed already, as a second copy breaks the invariant.
uint32_t CellGrid::Add(GridElement& e) {
    return AddTo(CellNumberOf(e.worldPosition), e);
}

uint32_t CellGrid::AddTo(uint32_t number, GridElement& e) {
    if (number == kNoCell) return kNoCell;
    Append(number, e);
    ++filedCount_;
    return number;
}

// Checks one slot instead of searching the list. Comparing the pointer catches an old index that
// happens to fit this cell.
bool CellGrid::IsFiledAt(const Cell& cell, const GridElement& e) {
    const int k = e.idInGridList;
    return k >= 0 && static_cast<uint32_t>(k) < cell.size && cell.data()[k] == &e;
}

void CellGrid::Remove(GridElement& e) {
    RemoveFrom(CellNumberOf(e.worldPosition), e);
}

void CellGrid::RemoveFrom(uint32_t number, GridElement& e) {
    if (number == kNoCell) return;
    Cell& cell = cells_[number];
    // Removing an element that is not filed here does nothing, and filedCount_ stays right.
    if (!IsFiledAt(cell, e)) return;
    const uint32_t k = static_cast<uint32_t>(e.idInGridList);
    GridElement** list = cell.data();
    // Closes the gap by shifting, not by swapping in the last one, so the order is kept: taking B
    // from A B C D leaves A C D, and the indices of C and D drop to 1 and 2.
    std::copy(list + k + 1, list + cell.size, list + k);
    --cell.size;
    e.idInGridList = GridElement::kRemovedIndex;
    e.grid = nullptr;
    // Only the elements behind the gap hold larger indices: those in front are not touched,
    // which spares a cache miss on each of them.
    for (uint32_t i = k; i < cell.size; ++i)
        if (list[i]->idInGridList > static_cast<int>(k)) --list[i]->idInGridList;
    SetOccupancy(number);
    --filedCount_;
}

// Only hints to the processor: it changes no state and no result. It covers the same clamped cells
// that WindowAround would choose for this position and radius.
void CellGrid::PrefetchQuery(const Vec3& position, int32_t cellRadius) const {
    if (!std::isfinite(position.x) || !std::isfinite(position.z)) return;
    if (gridSize_.x <= 0 || gridSize_.z <= 0) return;
    const CellIndex c = CellOf(position);
    const int64_t xMin = ClampToAxis(int64_t{c.x} - cellRadius, gridSize_.x);
    const int64_t xMax = ClampToAxis(int64_t{c.x} + cellRadius, gridSize_.x);
    const int32_t zMin = static_cast<int32_t>(ClampToAxis(int64_t{c.z} - cellRadius, gridSize_.z));
    const int32_t zMax = static_cast<int32_t>(ClampToAxis(int64_t{c.z} + cellRadius, gridSize_.z));
    for (int64_t x = xMin; x <= xMax; ++x) {
        const int32_t row = static_cast<int32_t>(x);
        __builtin_prefetch(&occupancy_[CellNumber(row, zMin)]);
        __builtin_prefetch(&occupancy_[CellNumber(row, zMax)]);
        const char* first = reinterpret_cast<const char*>(&cells_[CellNumber(row, zMin)]);
        const char* last = reinterpret_cast<const char*>(&cells_[CellNumber(row, zMax)]);
        // Cells with neighbouring z lie next to each other, so a row is one run of memory, walked
        // in 64-byte steps. The run may start in the middle of a line, so the last cell gets its
        // own hint afterwards.
        for (const char* line = first; line <= last; line += 64) __builtin_prefetch(line);
        __builtin_prefetch(last);
    }
}

uint32_t CellGrid::Move(GridElement& e, const Vec3& position) {
    // Always out and in again, even within one cell: the element ends up last in its list.
    const uint32_t from = CellNumberOf(e.worldPosition);
    const uint32_t to = CellNumberOf(position);
    // Size, occupancy and filedCount_ do not change when the cell stays the same, so the list is
    // only reordered.
    if (from != kNoCell && to == from) {
        Cell& cell = cells_[from];
        if (IsFiledAt(cell, e)) {
            // The same as Remove then Add, in place: the ones behind move up a slot.
            const uint32_t k = static_cast<uint32_t>(e.idInGridList);
            GridElement** list = cell.data();
            // Moving B within A B C D gives A C D B. The loop lowers C and D to 1 and 2 and stops
            // before the last slot, which is B itself and gets 3.
            std::rotate(list + k, list + k + 1, list + cell.size);
            for (uint32_t i = k; i + 1 < cell.size; ++i)
                if (list[i]->idInGridList > static_cast<int>(k)) --list[i]->idInGridList;
            e.idInGridList = static_cast<int>(cell.size) - 1;
            e.worldPosition = position;
            return from;
        }
    }
    // Also reached by an element that is not filed: the removal does nothing and the element is
    // filed afresh. If the target is outside, the element leaves the grid but keeps the new
    // position, so a later Move can bring it back.
    RemoveFrom(from, e);
    e.worldPosition = position;
    return AddTo(to, e);
}

std::vector<GridElement*> CellGrid::QueryCells(const Vec3& position, int32_t cellRadius, bool food) const {
    std::vector<GridElement*> result;
    result.reserve(20);
    QueryCells(position, cellRadius, food, result);
    return result;
}

// Clamps both ends of each axis. With 18 cells, centre 2 and radius 3, the range -1 to 5 becomes 0
// to 5; centre -5 with radius 2 collapses to cell 0, so a position off the grid still sees the
// border. The sums are made in 64 bits because CellOf may return the limits of int32_t.
CellGrid::Window CellGrid::WindowAround(const Vec3& position, int32_t cellRadius) const {
    Window w;
    // No nearest border to collapse onto for a non-finite position.
    if (!std::isfinite(position.x) || !std::isfinite(position.z)) return w;
    if (gridSize_.x <= 0 || gridSize_.z <= 0) return w;
    const CellIndex c = CellOf(position);
    const int64_t xMin = ClampToAxis(int64_t{c.x} - cellRadius, gridSize_.x);
    const int64_t xMax = ClampToAxis(int64_t{c.x} + cellRadius, gridSize_.x);
    const int64_t zMin = ClampToAxis(int64_t{c.z} - cellRadius, gridSize_.z);
    const int64_t zMax = ClampToAxis(int64_t{c.z} + cellRadius, gridSize_.z);
    // Happens for a negative radius, which leaves the window at its defaults.
    if (xMin > xMax || zMin > zMax) return w;
    w.xMin = static_cast<int32_t>(xMin);
    w.xMax = static_cast<int32_t>(xMax);
    w.zMin = static_cast<int32_t>(zMin);
    w.zMax = static_cast<int32_t>(zMax);
    w.centre = c;
    return w;
}

void CellGrid::PrefetchElements(const Window& w) const {
    for (int32_t x = w.xMin; x <= w.xMax; ++x) {
        const size_t row = CellNumber(x, 0);
        for (int32_t z = w.zMin; z <= w.zMax; ++z) {
            const size_t number = row + static_cast<size_t>(z);
            // The occupancy entry is enough to pass over an empty cell without loading the cell
            // itself.
            if (occupancy_[number] == 0) continue;
            const Cell& cell = cells_[number];
            for (GridElement* const* e = cell.data(); e != cell.data() + cell.size; ++e)
                __builtin_prefetch(&(*e)->food);
        }
    }
}

void CellGrid::QueryCells(const Vec3& position, int32_t cellRadius, bool food,
                          std::vector<GridElement*>& result) const {
    // Clearing keeps the vector's capacity, so a caller that reuses one vector avoids repeated
    // allocation.
    result.clear();
    ForEachInCells(position, cellRadius, food, [&](GridElement& e) { result.push_back(&e); });
}

int32_t CellGrid::CellRadiusFor(float radius) {
    // Ties to even show for whole radii: 2 gives 2.5 and so 2, 3 gives 3.5 and so 4. A radius of
    // 1.2 gives 1.7 and so 2.
    const float r = std::nearbyint(radius + 0.5f);
    // Without this test FloorToCell would turn NaN into the lowest integer; 0 keeps the query to
    // the centre cell.
    if (std::isnan(r)) return 0;
    return FloorToCell(r);  // already whole
}

// The result is made of whole cells and no distance is tested here, so it can hold elements
// farther away than the radius.
std::vector<GridElement*> CellGrid::QueryRadius(const Vec3& position, float radius, bool food) const {
    return QueryCells(position, CellRadiusFor(radius), food);
}

// Returns a view into the cell, not a copy: adding to or removing from that cell can make it
// stale.
CellGrid::Entries CellGrid::CellList(int32_t cx, int32_t cz) const {
    if (IsCellOutside(cx, cz)) return {};
    const Cell& cell = CellAt(cx, cz);
    return {cell.data(), cell.size};
}

// Returns an empty string if the grid is consistent, else a description of the first problem
// found. It walks the whole grid twice, so its cost grows with cells and elements.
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
            const Entries list = CellList(x, z);
            for (size_t i = 0; i < list.size(); ++i) {
                if (list[i] == nullptr) return at(x, z, i) + "holds a null element";
                // try_emplace leaves an existing entry alone, so the message can name where the
                // element was seen first.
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
            const Entries list = CellList(x, z);
            for (size_t i = 0; i < list.size(); ++i) {
                // The first pass has returned on null entries, so the pointer can be used without
                // a test.
                const GridElement* e = list[i];
                if (e->idInGridList != static_cast<int>(i))
                    return at(x, z, i) + Describe(e) + " has idInGridList " + std::to_string(e->idInGridList);
                // Finds an element whose worldPosition was changed without Move: it still sits in
                // the old cell.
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
    // Duplicates have been ruled out by now, so the number of distinct elements equals the number
    // of filled slots.
    if (seen.size() != filedCount_) {
        return "the cells hold " + std::to_string(seen.size()) + " elements but " +
               std::to_string(filedCount_) + " were counted in";
    }
    return "";
}

}  // namespace coil
