#pragma once
// Swings a jaw part back and forth about one local axis; animation only.
#include "platform/core/ComponentBatch.h"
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

    BatchSlot batchSlot;

    void Fields(FieldVisitor& v) override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    bool CallOperation(std::string_view name) override;
    // Every frame, in one pass over the scene's teeth: the swing, then its clock.
    void Swing(float deltaTime);
    static void AddPasses(Engine& engine, ComponentBatch<Tooth>& teeth);

    void WorkToTrue() { working = true; }
    // The swing angle after `swingTime` seconds of swinging.
    float SwingAngle(float swingTime) const;
};

}  // namespace coil
