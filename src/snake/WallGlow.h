#pragma once
// A wall's rim that lights up as the player's head comes near, so the arena's edge is seen in
// time. Sits on a child of the wall; measures from the wall's collider, tints its own renderer.
#include "platform/core/Color.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace coil {

class Collider;
class MeshRenderer;
class Snake;

class WallGlow : public ComponentT<WallGlow> {
  public:
    static constexpr const char* kTypeName = "WallGlow";

    float glowDistance = 0;  // world units from the wall's face where the glow begins
    float fullDistance = 0;  // at or nearer than this the rim shows glowColor
    Color glowColor;

    void Fields(FieldVisitor& v) override;
    void Start() override;
    void LateUpdate() override;

    // 0 at glowDistance or farther, 1 at fullDistance or nearer, eased between.
    float GlowAt(float distance) const;
    float glow() const { return glow_; }

  private:
    Ref<Collider> wall_;
    Ref<MeshRenderer> rim_;
    Ref<Snake> player_;
    Color rest_;
    float glow_ = 0;
};

}  // namespace coil
