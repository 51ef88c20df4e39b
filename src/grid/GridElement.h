#pragma once
// The grid entry and contact shape of a snake part or food item.
#include "platform/core/GameObject.h"

namespace coil {

class AnyBodyPart;
class CellGrid;

class GridElement : public ComponentT<GridElement> {
  public:
    static constexpr const char* kTypeName = "GridElement";
    static constexpr int kRemovedIndex = 999;
    // The operation by which a part's marker sets anyBodyPart.
    static constexpr const char* kHandOver = "HandOverToGridElement";

    // What the grid and the neighbour searches read come first, to share a cache line.
    Vec3 worldPosition{0.0f};
    int idInGridList = 0;
    bool food = false;  // queries read it as it is at the time of the query
    bool useSphere = false;
    Transform* transformInstance = nullptr;
    AnyBodyPart* anyBodyPart = nullptr;  // set by the part's marker at its awake
    // The marker's owner (its snake), set with anyBodyPart: a search skips its own snake's
    // parts without reading their markers.
    Ref<Component> owner;
    Vec3 boxCenter{0.0f};
    Vec3 boxSize{1.0f};
    Vec3 sphereCenter{0.0f};
    float sphereRadius = 1.0f;
    // The grid it is filed in, noted by that grid; the match's grid outlives the scene's objects.
    CellGrid* grid = nullptr;

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    // Owners withdraw their elements; this only keeps the grid from holding a dead pointer.
    void OnDestroy() override;

    // World-space contact shape, from the current transform.
    Vec3 WorldBoxCenter() const;
    Vec3 WorldBoxSize() const;
    Vec3 WorldSphereCenter() const;
    float WorldSphereRadius() const;
    Quat WorldRotation() const;
    bool Touches(const GridElement& other) const;

  private:
    const Transform& Shape() const;
};

}  // namespace coil
