/*
 * Turns two events of the snake on the same object into sound, haptics and camera shake. Awake
 * subscribes to them; a meal counts only for the player, a death when the player is the victim or
 * the killer. Haptics and the shaker are optional, and each is skipped when absent.
 */
#include "snake/SnakeEffects.h"

#include "platform/audio/Audio.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraShaker.h"
#include "platform/core/Engine.h"
#include "platform/services/Haptics.h"
#include "snake/Snake.h"

namespace coil {

namespace {

CameraShaker* MainShaker(const Engine& engine) {
    Camera* cam = Camera::main(engine);
    return cam != nullptr ? cam->gameObject()->GetComponent<CameraShaker>() : nullptr;
}

}  // namespace

void SnakeEffects::Awake() {
    Snake* snake = gameObject()->GetComponent<Snake>();
    if (snake == nullptr) return;
    snake_ = snake;
    // The events go with the snake, and this component with its object.
    snake->ate.Subscribe([this] { OnMeal(); });
    snake->deathEffects.Subscribe([this] { OnDeath(); });
}

void SnakeEffects::OnMeal() {
    const Snake* snake = snake_.get();
    if (snake == nullptr || !snake->player) return;
    if (IHaptics* h = engine().haptics) h->Play(HapticPreset::LightImpact);
    PlaySound(engine(), SoundId::Eat, mealPitch_.Next(engine().time().time));
}

void SnakeEffects::OnDeath() {
    const Snake* snake = snake_.get();
    if (snake == nullptr) return;
    // Die sets killedBy before it raises deathEffects, so the killer is already known here; it is
    // null after a wall death.
    const Snake* killer = snake->killedBy.get();
    // A bot that dies to the wall or to another bot causes no effect.
    if (!snake->player && (killer == nullptr || !killer->player)) return;
    PlaySound(engine(), snake->player ? SoundId::Death : SoundId::Kill);
    if (IHaptics* h = engine().haptics) h->Play(HapticPreset::MediumImpact);
    if (CameraShaker* shaker = MainShaker(engine())) {
        shaker->SetPositionShake(true);
        shaker->StartRotationShake(kShakeTime);
    }
    // The name must match the string CallOperation compares, since that is how the call reaches
    // the method.
    Invoke("StopWiggling", kShakeTime);
}

void SnakeEffects::StopWiggling() {
    if (CameraShaker* shaker = MainShaker(engine())) shaker->StopRotationShake();
}

bool SnakeEffects::CallOperation(std::string_view name) {
    if (name != "StopWiggling") return false;
    StopWiggling();
    return true;
}

}  // namespace coil
