#pragma once
// The one uniform grid over the ground plane in which every snake part and food item is
// filed. Cells are 1 x 1 world units, centred on the world origin; y is ignored.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"

namespace coil {

class GridElement;

struct CellIndex {
    int32_t x = 0;
    int32_t z = 0;
    bool operator==(const CellIndex&) const = default;
};

class Grid : public ComponentT<Grid> {
public:
    static constexpr const char* kTypeName = "Grid";

    Ref<Transform> groundTransform;

    void Fields(FieldVisitor& v) override;
    void Awake() override;  // sets the static grid up from the ground's local scale

    // Static state: one grid per process, replaced at every set-up.
    static void SetUp(const Vec3& groundLocalScale);
    static CellIndex gridSize();
    static CellIndex CellOf(const Vec3& position);
    static bool IsCellOutside(int32_t cx, int32_t cz);
    static void Add(GridElement& e);
    static void Remove(GridElement& e);
    static void Move(GridElement& e, const Vec3& position);
    // Cache hints ahead of Move, for callers that walk many elements: the first asks for the
    // list header of the element's present cell, the second (a little later, once that has
    // arrived) for its slot in the list. Neither changes anything.
    static void PrefetchCell(const GridElement& e);
    static void PrefetchSlot(const GridElement& e);
    // A cache hint ahead of QueryCells: the cell headers and food counts of its window.
    static void PrefetchQuery(const Vec3& position, int32_t cellRadius);
    static std::vector<GridElement*> QueryCells(const Vec3& position, int32_t cellRadius, bool food);
    // The same into `out` (cleared first), for callers that keep a buffer across steps.
    static void QueryCells(const Vec3& position, int32_t cellRadius, bool food, std::vector<GridElement*>& out);
    static std::vector<GridElement*> QueryRadius(const Vec3& position, float radius, bool food);
    static int32_t CellRadiusFor(float radius);

    // Read access for checks and tests.
    static const std::vector<GridElement*>& CellList(int32_t cx, int32_t cz);
    static size_t FiledCount();
    // The invariant: every filed element exactly once, in the cell of its worldPosition, at
    // its idInGridList, and each cell's food counted right. Returns an empty string when it
    // holds, else what is wrong.
    static std::string CheckInvariant();
    // Forgets everything (tests, shutdown).
    static void Reset();

    // A ground scale asking for more cells than this gets none (logged), like one that rounds to none.
    static constexpr int64_t kMaxCells = int64_t{1} << 22;

private:
    static void Build(const Vec3& groundLocalScale, const std::string& note);
    static bool IsFiledAt(const std::vector<GridElement*>& list, const GridElement& e);
    static size_t CellNumber(int32_t cx, int32_t cz) {
        return static_cast<size_t>(cx) * static_cast<size_t>(gridSize_.z) + static_cast<size_t>(cz);
    }
    static std::vector<GridElement*>& CellAt(int32_t cx, int32_t cz) { return cells_[CellNumber(cx, cz)]; }

    static inline CellIndex gridSize_{};
    // x index outer, z index inner.
    static inline std::vector<std::vector<GridElement*>> cells_;
    // Food elements per cell, by cell number: lets a query take or skip a cell of one kind whole.
    static inline std::vector<uint32_t> foodCounts_;
    static inline size_t filedCount_ = 0;
};

}  // namespace coil
