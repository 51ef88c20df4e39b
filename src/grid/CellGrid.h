#pragma once
// The match's uniform grid over the ground plane in which every snake part and food item is
// filed. Cells are 1 x 1 world units, centred on the world origin; y is ignored.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace coil {

class GridElement;

struct CellIndex {
    int32_t x = 0;
    int32_t z = 0;
    bool operator==(const CellIndex&) const = default;
};

class CellGrid {
  public:
    using LogLine = std::function<void(const std::string&)>;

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
    void Add(GridElement& e);
    void Remove(GridElement& e);
    void Move(GridElement& e, const Vec3& position);
    // Cache hints ahead of Move, for callers that walk many elements: the first asks for the
    // list header of the element's present cell, the second (a little later, once that has
    // arrived) for its slot in the list. Neither changes anything.
    void PrefetchCell(const GridElement& e) const;
    void PrefetchSlot(const GridElement& e) const;
    // A cache hint ahead of QueryCells: the cell headers of its window.
    void PrefetchQuery(const Vec3& position, int32_t cellRadius) const;
    // The elements of the (2r+1)^2 cells around the position's cell, its own cell left out,
    // whose food flag equals `food` now.
    std::vector<GridElement*> QueryCells(const Vec3& position, int32_t cellRadius, bool food) const;
    // The same into `out` (cleared first), for callers that keep a buffer across steps.
    void QueryCells(const Vec3& position, int32_t cellRadius, bool food,
                    std::vector<GridElement*>& out) const;
    std::vector<GridElement*> QueryRadius(const Vec3& position, float radius, bool food) const;
    static int32_t CellRadiusFor(float radius);

    // Read access for checks and tests.
    const std::vector<GridElement*>& CellList(int32_t cx, int32_t cz) const;
    size_t FiledCount() const { return filedCount_; }
    // The invariant: every filed element exactly once, in the cell of its worldPosition, at
    // its idInGridList. Returns an empty string when it holds, else what is wrong.
    std::string CheckInvariant() const;

    // A ground scale asking for more cells than this gets none (logged), like one that rounds to none.
    static constexpr int64_t kMaxCells = int64_t{1} << 22;

  private:
    void Build(int64_t nx, int64_t nz, const std::string& why, const LogLine& log);
    static bool IsFiledAt(const std::vector<GridElement*>& list, const GridElement& e);
    size_t CellNumber(int32_t cx, int32_t cz) const {
        return static_cast<size_t>(cx) * static_cast<size_t>(gridSize_.z) + static_cast<size_t>(cz);
    }
    std::vector<GridElement*>& CellAt(int32_t cx, int32_t cz) { return cells_[CellNumber(cx, cz)]; }
    const std::vector<GridElement*>& CellAt(int32_t cx, int32_t cz) const {
        return cells_[CellNumber(cx, cz)];
    }

    CellIndex gridSize_{};
    // x index outer, z index inner.
    std::vector<std::vector<GridElement*>> cells_;
    size_t filedCount_ = 0;
};

}  // namespace coil
