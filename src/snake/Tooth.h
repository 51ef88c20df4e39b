#pragma once
// Swings a jaw part back and forth about one local axis; animation only.
#include "platform/core/GameObject.h"

namespace coil {

class Tooth : public ComponentT<Tooth> {
  public:
    static constexpr const char* kTypeName = "Tooth";

    float angle = 0;     // degrees, amplitude of the swing
    float duration = 0;  // seconds from 0 to angle
    bool verticalAxis = false;
    bool working = false;
    Transform* toothTransform = nullptr;
    float elapsed = 0;

    void Fields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    bool CallOperation(std::string_view name) override;

    void WorkToTrue() { working = true; }
    // The swing angle after `swingTime` seconds of swinging.
    float SwingAngle(float swingTime) const;
};

}  // namespace coil
