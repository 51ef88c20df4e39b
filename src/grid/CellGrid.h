#pragma once
// The match's uniform grid over the ground plane in which every snake part and food item is
// filed. Cells are 1 x 1 world units, centred on the world origin; y is ignored.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "grid/GridElement.h"
#include "platform/core/Math.h"

namespace coil {

struct CellIndex {
    int32_t x = 0;
    int32_t z = 0;
    bool operator==(const CellIndex&) const = default;
};

class CellGrid {
  public:
    using LogLine = std::function<void(const std::string&)>;
    using Entries = std::span<GridElement* const>;
    static constexpr uint32_t kNoCell = UINT32_MAX;

    CellGrid() = default;
    ~CellGrid();
    CellGrid(const CellGrid&) = delete;
    CellGrid& operator=(const CellGrid&) = delete;

    // Cells for a ground of this local scale (9 per unit of scale along each axis); forgets
    // whatever was filed. `log`, when given, gets one line saying what was built.
    void SetUp(const Vec3& groundLocalScale, const LogLine& log = {});
    // No cells, with `why` in the log line (a missing ground).
    void SetUpNone(const std::string& why, const LogLine& log = {});

    CellIndex gridSize() const { return gridSize_; }
    CellIndex CellOf(const Vec3& position) const;
    bool IsCellOutside(int32_t cx, int32_t cz) const {
        return cx < 0 || cz < 0 || cx >= gridSize_.x || cz >= gridSize_.z;
    }
    // The cell's number (x outer, z inner), or kNoCell outside the grid.
    uint32_t CellNumberOf(const Vec3& position) const;
    // Add and Move answer the number of the cell the element is filed in now, or kNoCell.
    uint32_t Add(GridElement& e);
    void Remove(GridElement& e);
    uint32_t Move(GridElement& e, const Vec3& position);
    // A cache hint ahead of Move, for callers that walk many elements and keep the numbers
    // Add and Move gave them: the cell's list, held in one cache line while it is short.
    void PrefetchCellNumber(uint32_t cell) const {
        if (cell < cellCount_) __builtin_prefetch(&cells_[cell]);
    }
    // A later cache hint, once that cell is in: the elements filed there, whose indices a move
    // out of the cell rewrites.
    void PrefetchCellEntries(uint32_t cell) const {
        if (cell >= cellCount_) return;
        const Cell& c = cells_[cell];
        for (GridElement* const* e = c.data(); e != c.data() + c.size; ++e)
            __builtin_prefetch(&(*e)->idInGridList);
    }
    // A cache hint ahead of QueryCells: the occupancy and the cells of its window.
    void PrefetchQuery(const Vec3& position, int32_t cellRadius) const;
    // The cells of a query: the (2r+1)^2 around the position's cell, clamped to the grid, its
    // own cell left out. Empty for a non-finite position or a grid without cells.
    struct Window {
        int32_t xMin = 0, xMax = -1, zMin = 0, zMax = -1;
        CellIndex centre{};
        bool empty() const { return xMin > xMax; }
    };
    Window WindowAround(const Vec3& position, int32_t cellRadius) const;
    // Calls fn(GridElement&) for every element filed in the window whose food flag equals `food`
    // at the time it is reached, row by row (x outer, z inner) and in each cell's order: the
    // order QueryCells lists them in, read straight from the cells with nothing copied. fn must
    // not file, move or remove anything in this grid.
    template <class Fn>
    void ForEachIn(const Window& w, bool food, Fn&& fn) const;
    template <class Fn>
    void ForEachInCells(const Vec3& position, int32_t cellRadius, bool food, Fn&& fn) const {
        ForEachIn(WindowAround(position, cellRadius), food, fn);
    }
    // A cache hint ahead of ForEachIn: the elements filed in the window (the window's cells are
    // read for it, so ask for them with PrefetchQuery a little earlier still).
    void PrefetchElements(const Window& w) const;
    // The same elements as a list.
    std::vector<GridElement*> QueryCells(const Vec3& position, int32_t cellRadius, bool food) const;
    // The same into `out` (cleared first), for callers that keep a buffer across steps.
    void QueryCells(const Vec3& position, int32_t cellRadius, bool food,
                    std::vector<GridElement*>& out) const;
    std::vector<GridElement*> QueryRadius(const Vec3& position, float radius, bool food) const;
    static int32_t CellRadiusFor(float radius);

    // Read access for checks and tests.
    Entries CellList(int32_t cx, int32_t cz) const;
    size_t FiledCount() const { return filedCount_; }
    // The invariant: every filed element exactly once, in the cell of its worldPosition, at
    // its idInGridList. Returns an empty string when it holds, else what is wrong.
    std::string CheckInvariant() const;

    // A ground scale asking for more cells than this gets none (logged), like one that rounds to none.
    static constexpr int64_t kMaxCells = int64_t{1} << 22;

  private:
    // A cell's list: up to kLocal entries in the cell itself (half a cache line), more on the heap.
    static constexpr uint32_t kLocal =
        (32 - 2 * sizeof(uint32_t)) /
        sizeof(GridElement*);  // NOLINT(bugprone-sizeof-expression): 3, or 6 with 4-byte pointers
    struct Cell {
        uint32_t size;
        uint32_t capacity;  // kLocal: the entries are `local`, else `heap`
        union {
            GridElement* local[kLocal];
            GridElement** heap;
        };
        GridElement** data() { return capacity > kLocal ? heap : local; }
        GridElement* const* data() const { return capacity > kLocal ? heap : local; }
    };
    static_assert(sizeof(Cell) == 32);

    void Build(int64_t nx, int64_t nz, const std::string& why, const LogLine& log);
    void Release();
    static bool IsFiledAt(const Cell& cell, const GridElement& e);
    void Append(uint32_t number, GridElement& e);
    // Remove and Add for a cell number already worked out.
    void RemoveFrom(uint32_t number, GridElement& e);
    uint32_t AddTo(uint32_t number, GridElement& e);
    size_t CellNumber(int32_t cx, int32_t cz) const {
        return static_cast<size_t>(cx) * static_cast<size_t>(gridSize_.z) + static_cast<size_t>(cz);
    }
    Cell& CellAt(int32_t cx, int32_t cz) { return cells_[CellNumber(cx, cz)]; }
    const Cell& CellAt(int32_t cx, int32_t cz) const { return cells_[CellNumber(cx, cz)]; }
    void SetOccupancy(size_t number) {
        const uint32_t n = cells_[number].size;
        occupancy_[number] = static_cast<uint8_t>(n < 255 ? n : 255);
    }

    CellIndex gridSize_{};
    // x index outer, z index inner.
    std::unique_ptr<Cell[]> cells_;
    uint32_t cellCount_ = 0;
    // Each cell's length, saturated: queries skip empty cells without reading them.
    std::vector<uint8_t> occupancy_;
    size_t filedCount_ = 0;
};

template <class Fn>
void CellGrid::ForEachIn(const Window& w, bool food, Fn&& fn) const {
    for (int32_t x = w.xMin; x <= w.xMax; ++x) {
        const size_t row = CellNumber(x, 0);
        for (int32_t z = w.zMin; z <= w.zMax; ++z) {
            if (x == w.centre.x && z == w.centre.z) continue;
            const size_t number = row + static_cast<size_t>(z);
            if (occupancy_[number] == 0) continue;  // most cells are empty: spare reading them
            const Cell& cell = cells_[number];
            // The flag as it is now: an element may change kind while it is filed.
            for (GridElement* const* e = cell.data(); e != cell.data() + cell.size; ++e)
                if ((*e)->food == food) fn(**e);
        }
    }
}

}  // namespace coil
