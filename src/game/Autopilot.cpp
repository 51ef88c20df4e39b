#include "game/Autopilot.h"

#include <cmath>

#include "food/Food.h"
#include "grid/GridElement.h"
#include "hud/DeathScreen.h"
#include "match/Match.h"
#include "match/Player.h"
#include "match/TapStart.h"
#include "platform/ui/Button.h"
#include "platform/ui/Joystick.h"
#include "snake/AnyBodyPart.h"
#include "snake/Snake.h"

namespace coil {

Button* Autopilot::FindButton(std::string_view targetType, std::string_view operation) const {
    std::vector<Button*> buttons;
    engine_.FindObjectsOfType(buttons);
    for (Button* b : buttons)
        if (b->targetType == targetType && b->operation == operation && b->gameObject()->activeInHierarchy())
            return b;
    return nullptr;
}

bool Autopilot::TapButton(std::string_view targetType, std::string_view operation) {
    Button* b = FindButton(targetType, operation);
    return b != nullptr && b->Tap();
}

void Autopilot::BeforeFrame() {
    const float now = engine_.time().time;

    // The tutorial: acknowledge a stage a moment after it shows. Its tap control is only
    // active while a stage is up, and time may stand still then, so count frames.
    if (FindButton("MonoTutorial", "ClickFood") != nullptr) {
        if (++tutorialFrames_ > 30 && TapButton("MonoTutorial", "ClickFood")) {
            ++tutorialTaps_;
            tutorialFrames_ = 0;
        }
        return;
    }
    tutorialFrames_ = 0;

    if (TapStart* start = engine_.FindObjectOfType<TapStart>()) {
        if (start->gameObject()->activeInHierarchy() && !start->gameObject()->isDestroyRequested() &&
            TapButton("TapStart", "Activate"))
            ++runsStarted_;
        return;
    }

    if (DeathScreen* screen = engine_.FindObjectOfType<DeathScreen>(true)) {
        if (screen->gameObject()->activeInHierarchy()) {
            if (endScreenSeenAt_ < 0) endScreenSeenAt_ = now;
            if (tapRetry && now - endScreenSeenAt_ > 2.5f && TapButton("RetryButton", "Activate")) {
                ++retries_;
                endScreenSeenAt_ = -1.0f;
            }
            return;
        }
    }
    Steer();
}

void Autopilot::Steer() {
    Joystick* stick = Joystick::Active(engine_);
    Player* player = engine_.FindObjectOfType<Player>();
    if (stick == nullptr || player == nullptr || !player->playerSnake) return;
    Snake& snake = *player->playerSnake;
    if (!snake.head) return;
    Match& match = Match::Of(engine_);
    const Vec3 h = snake.head->position();
    const Vec3 fwd = snake.head->forward();

    if (kind_ == PilotKind::Food) {
        // A fixed yardstick for the game data: how long a player who only chases food lives.
        Vec3 want = fwd;
        float best = kMaxFloat;
        for (const auto& f : match.food.existing) {
            if (!f) continue;
            const Vec3 d = f->transform()->position() - h;
            const float d2 = d.x * d.x + d.z * d.z;
            if (d2 < best && d2 > 1e-8f) {
                best = d2;
                want = Vec3(d.x, 0, d.z);
            }
        }
        want = glm::normalize(Vec3(want.x, 0, want.z) + Vec3(1e-9f, 0, 0));
        stick->SetAxes({want.x, want.z});
        return;
    }

    // Toward the nearest food ahead-ish, away from walls and other snakes.
    Vec3 want(0.0f);
    float best = kMaxFloat;
    for (const auto& f : match.food.existing) {
        if (!f) continue;
        const Vec3 p = f->transform()->position();
        const Vec3 d = p - h;
        float score = d.x * d.x + d.z * d.z;
        if (glm::dot(glm::normalize(Vec3(d.x, 0, d.z) + Vec3(1e-6f)), fwd) < -0.3f) score *= 4.0f;
        if (score < best) {
            best = score;
            want = Vec3(d.x, 0, d.z);
        }
    }
    if (glm::length(want) > 1e-4f) want = glm::normalize(want);

    Vec3 push(0.0f);
    for (GridElement* e : match.grid.QueryRadius(h, 2.5f, false)) {
        if (e->anyBodyPart == nullptr || e->anyBodyPart->Snake.get() == &snake) continue;
        Vec3 away = h - e->worldPosition;
        away.y = 0;
        const float d2 = std::max(0.05f, glm::dot(away, away));
        push += away / d2;
    }
    // Walls: the grid's edge is a little beyond them.
    const CellIndex size = match.grid.gridSize();
    const float halfX = static_cast<float>(size.x) * 0.5f - 4.5f,
                halfZ = static_cast<float>(size.z) * 0.5f - 4.5f;
    if (h.x > halfX - 3) push.x -= (h.x - (halfX - 3)) * 0.8f;
    if (h.x < -halfX + 3) push.x += (-halfX + 3 - h.x) * 0.8f;
    if (h.z > halfZ - 3) push.z -= (h.z - (halfZ - 3)) * 0.8f;
    if (h.z < -halfZ + 3) push.z += (-halfZ + 3 - h.z) * 0.8f;

    Vec3 dir = want + push * 1.5f;
    if (glm::length(dir) < 1e-4f) dir = fwd;
    dir = glm::normalize(Vec3(dir.x, 0, dir.z));
    stick->SetAxes({dir.x, dir.z});
}

}  // namespace coil
