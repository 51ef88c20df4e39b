/*
 * Swings the teeth in a triangle wave, with one scene pass stepping every tooth in the batch.
 * Start joins the batch and schedules WorkToTrue by name; until CallOperation gets that name,
 * Swing returns early and the tooth's clock stands still. Disabling leaves the batch and enabling
 * joins it again.
 */
#include "snake/Tooth.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"

namespace coil {

void Tooth::Fields(FieldVisitor& v) {
    // Both lower bounds stay above zero because SwingAngle divides by duration and by twice the
    // angle.
    v.Field("angle", angle, {1e-6f, kMaxFloat});
    v.Field("duration", duration, {1e-6f, kMaxFloat});
    v.Field("verticalAxis", verticalAxis);
}

void Tooth::Start() {
    toothTransform = transform();
    // A random start keeps the teeth of a field of snakes out of step.
    Invoke("WorkToTrue", engine().random().Range(0.0f, duration * 0.5f));
    ComponentBatch<Tooth>::Of(engine()).Join(*this);
}

void Tooth::OnEnable() {
    // On an enable before Start this does nothing; Start does the joining then.
    if (isStarted()) ComponentBatch<Tooth>::Of(engine()).Join(*this);
}

void Tooth::OnDisable() {
    ComponentBatch<Tooth>::LeaveAny(engine(), *this);
}

void Tooth::AddPasses(Engine& engine, ComponentBatch<Tooth>& teeth) {
    engine.AddScenePass(Engine::Phase::Update, engine.ExecutionOrder(kTypeName), [&engine, &teeth] {
        const float dt = engine.time().deltaTime;
        for (Tooth* tooth : teeth.members()) tooth->Swing(dt);
    });
}

float Tooth::SwingAngle(float swingTime) const {
    const float u = swingTime * angle / duration;
    const float period = 2.0f * angle;
    // With angle 30 and duration 1, 1.5 seconds gives u = 45 and r = 45, so the result is 15 on
    // the way back. The clamp absorbs rounding at the ends of the period.
    const float r = std::clamp(u - period * std::floor(u / period), 0.0f, period);
    return angle - std::fabs(r - angle);
}

void Tooth::Swing(float deltaTime) {
    if (!working) return;
    const float v = SwingAngle(elapsed);
    // One turn about one axis: every snake's jaw swings every frame.
    toothTransform->SetLocalRotation(
        AngleAxis(v, verticalAxis ? Vec3(0.0f, 1.0f, 0.0f) : Vec3(1.0f, 0.0f, 0.0f)));
    elapsed += deltaTime;
}

bool Tooth::CallOperation(std::string_view name) {
    if (name == "WorkToTrue") {
        WorkToTrue();
        return true;
    }
    return false;
}

}  // namespace coil
