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
    static std::vector<GridElement*> QueryCells(const Vec3& position, int32_t cellRadius, bool food);
    static std::vector<GridElement*> QueryRadius(const Vec3& position, float radius, bool food);
    static int32_t CellRadiusFor(float radius);

    // Read access for checks and tests.
    static const std::vector<GridElement*>& CellList(int32_t cx, int32_t cz);
    static size_t FiledCount();
    // The invariant: every filed element exactly once, in the cell of its worldPosition, at
    // its idInGridList. Returns an empty string when it holds, else what is wrong.
    static std::string CheckInvariant();
    // Forgets everything (tests, shutdown).
    static void Reset();

    // A ground scale asking for more cells than this gets none (logged), like one that rounds to none.
    static constexpr int64_t kMaxCells = int64_t{1} << 22;

private:
    static void Build(const Vec3& groundLocalScale, const std::string& note);
    static std::vector<GridElement*>& CellAt(int32_t cx, int32_t cz) {
        return cells_[static_cast<size_t>(cx) * static_cast<size_t>(gridSize_.z) + static_cast<size_t>(cz)];
    }

    static inline CellIndex gridSize_{};
    // x index outer, z index inner.
    static inline std::vector<std::vector<GridElement*>> cells_;
    static inline size_t filedCount_ = 0;
};

}  // namespace coil
