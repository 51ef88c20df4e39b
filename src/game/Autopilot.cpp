/*
 * Stands in for a person by tapping buttons and setting the joystick's axes. BeforeFrame handles
 * at most one screen per frame, trying the tutorial, then the start control, then the end screen,
 * and calls Steer only when none of them is up. Steer turns the snake's surroundings into one
 * direction on the stick, by a method that depends on the pilot kind. The controls are searched
 * for again once the marked scene root is gone.
 */
#include "game/Autopilot.h"

#include <cmath>

#include "flow/Player.h"
#include "flow/TapStart.h"
#include "food/Food.h"
#include "food/FoodRegistry.h"
#include "grid/GridElement.h"
#include "hud/DeathScreen.h"
#include "match/Match.h"
#include "platform/ui/Button.h"
#include "platform/ui/Joystick.h"
#include "snake/AnyBodyPart.h"
#include "snake/Snake.h"

namespace coil {

namespace {

// The first alive and active entry of a list in hierarchy order, or null.
template <class T>
T* FirstActive(const std::vector<Ref<T>>& list) {
    for (const Ref<T>& r : list)
        if (T* t = r.get(); t != nullptr && t->gameObject()->activeInHierarchy()) return t;
    return nullptr;
}

template <class T>
T* FirstAlive(const std::vector<Ref<T>>& list) {
    for (const Ref<T>& r : list)
        if (T* t = r.get()) return t;
    return nullptr;
}

bool Tap(Button* b) {
    return b != nullptr && b->Tap();
}

}  // namespace

const std::vector<Ref<Food>>& Autopilot::Foods() const {
    return FoodRegistry::Of(engine_).existing;
}

void Autopilot::PartsNear(const Vec3& position, float radius, std::vector<GridElement*>& out) const {
    Match::Of(engine_).grid.QueryCells(position, CellGrid::CellRadiusFor(radius), false, out);
}

Bounds Autopilot::Inside() const {
    const Match& match = Match::Of(engine_);
    Bounds in;
    if (match.arena.Inner(in)) return in;
    // The fallback box is centred on the origin and stops 2.5 short of the grid's edge: a size of
    // 40 gives -17.5 to 17.5.
    const CellIndex size = match.grid.gridSize();
    const Vec3 half(static_cast<float>(size.x) * 0.5f - 2.5f, 0.0f, static_cast<float>(size.z) * 0.5f - 2.5f);
    return {-half, half};
}

void Autopilot::FindControls() {
    controls_ = Controls{};
    // With no roots the mark stays null, so the search is repeated on the next frame.
    sceneMark_ = engine_.roots().empty() ? nullptr : engine_.roots().front();
    std::vector<Button*> buttons;
    engine_.FindObjectsOfType(buttons, true);
    for (Button* b : buttons) {
        if (b->targetType == "MonoTutorial" && b->operation == "ClickFood")
            controls_.tutorial.emplace_back(b);
        else if (b->targetType == "TapStart" && b->operation == "Activate")
            controls_.start.emplace_back(b);
        else if (b->targetType == "RetryButton" && b->operation == "Activate")
            controls_.retry.emplace_back(b);
    }
    std::vector<TapStart*> starts;
    engine_.FindObjectsOfType(starts, true);
    controls_.tapStarts.assign(starts.begin(), starts.end());
    std::vector<Joystick*> sticks;
    engine_.FindObjectsOfType(sticks, true);
    controls_.sticks.assign(sticks.begin(), sticks.end());
    std::vector<DeathScreen*> screens;
    engine_.FindObjectsOfType(screens, true);
    controls_.deathScreens.assign(screens.begin(), screens.end());
}

Player* Autopilot::ActivePlayer() {
    Player* p = player_.get();
    // The cached player is kept while it is active; otherwise a new search runs, which may still
    // find none.
    if (p == nullptr || !p->gameObject()->activeInHierarchy())
        player_ = p = engine_.FindObjectOfType<Player>();
    return p;
}

void Autopilot::BeforeFrame() {
    const float now = engine_.time().time;
    if (!sceneMark_) FindControls();

    // The tutorial: acknowledge a stage a moment after it shows. Its tap control is only
    // active while a stage is up, and time may stand still then, so count frames.
    if (Button* next = FirstActive(controls_.tutorial)) {
        // The tap comes on the 31st frame in a row with a stage up. The count restarts only after
        // a tap that was taken, so a refused one is tried again next frame.
        if (++tutorialFrames_ > 30 && Tap(next)) {
            ++tutorialTaps_;
            tutorialFrames_ = 0;
        }
        return;
    }
    tutorialFrames_ = 0;

    if (TapStart* start = FirstActive(controls_.tapStarts)) {
        // A start control already due for destruction is not tapped again, which would count the
        // run twice.
        if (!start->gameObject()->isDestroyRequested() && Tap(FirstActive(controls_.start))) ++runsStarted_;
        return;
    }

    if (DeathScreen* screen = FirstAlive(controls_.deathScreens)) {
        if (screen->gameObject()->activeInHierarchy()) {
            // A negative value means the screen has not been seen yet. First seen at 10.0, it gets
            // its retry tap once the time is past 12.5.
            if (endScreenSeenAt_ < 0) endScreenSeenAt_ = now;
            if (tapRetry && now - endScreenSeenAt_ > 2.5f && Tap(FirstActive(controls_.retry))) {
                ++retries_;
                endScreenSeenAt_ = -1.0f;
            }
            return;
        }
    }
    Steer();
}

void Autopilot::Steer() {
    Joystick* stick = FirstActive(controls_.sticks);
    Player* player = ActivePlayer();
    if (stick == nullptr || player == nullptr || !player->playerSnake) return;
    Snake& snake = *player->playerSnake;
    if (!snake.head) return;
    const Vec3 h = snake.head->position();
    const Vec3 fwd = snake.head->forward();

    if (kind_ == PilotKind::Sight) {
        // The sight player carries state from frame to frame, so it is reset when the player has a
        // new snake.
        if (sightSnake_.get() != &snake) {
            sightSnake_ = Ref<Snake>(&snake);
            sight_.Reset();
        }
        const Vec2 dir = sight_.Steer(snake);
        stick->SetAxes(dir);
        return;
    }

    if (kind_ == PilotKind::Food) {
        // A fixed yardstick for the game data: how long a player who only chases food lives.
        Vec3 want = fwd;
        float best = kMaxFloat;
        for (const auto& f : Foods()) {
            const Food* food = f.get();
            if (food == nullptr) continue;
            const Vec3 d = food->transform()->position() - h;
            const float d2 = d.x * d.x + d.z * d.z;
            // Food almost exactly under the head gives no usable direction and is passed over. If
            // nothing else is found, the snake keeps its heading.
            if (d2 < best && d2 > 1e-8f) {
                best = d2;
                want = Vec3(d.x, 0, d.z);
            }
        }
        // The tiny offset keeps normalize from dividing by zero if the flattened vector is zero.
        want = glm::normalize(Vec3(want.x, 0, want.z) + Vec3(1e-9f, 0, 0));
        stick->SetAxes({want.x, want.z});
        return;
    }

    // Toward the nearest food ahead-ish, away from walls and other snakes.
    Vec3 want(0.0f);
    float best = kMaxFloat;
    for (const auto& f : Foods()) {
        const Food* food = f.get();
        if (food == nullptr) continue;
        const Vec3 d = food->transform()->position() - h;
        float score = d.x * d.x + d.z * d.z;
        // Behind only ever scales the score up, so an item that cannot win as it is needs no look.
        if (!(score < best)) continue;
        // Below -0.3 the food is more than about 107 degrees off the heading. Four times the
        // squared distance makes it count as twice as far: food 3 units behind scores 36 and loses
        // to food 5 units ahead at 25.
        if (glm::dot(glm::normalize(Vec3(d.x, 0, d.z) + Vec3(1e-6f)), fwd) < -0.3f) score *= 4.0f;
        if (score < best) {
            best = score;
            want = Vec3(d.x, 0, d.z);
        }
    }
    if (glm::length(want) > 1e-4f) want = glm::normalize(want);

    Vec3 push(0.0f);
    PartsNear(h, 2.5f, near_);
    for (GridElement* e : near_) {
        // Food and other elements without a body part do not repel, and neither does the snake's
        // own body.
        if (e->anyBodyPart == nullptr || e->anyBodyPart->Snake.get() == &snake) continue;
        Vec3 away = h - e->worldPosition;
        away.y = 0;
        const float d2 = std::max(0.05f, glm::dot(away, away));
        // Dividing by the squared distance gives a push of 1 / distance: 0.5 at 2 units, 1 at 1
        // unit. The floor of 0.05 keeps it bounded when the two nearly coincide.
        push += away / d2;
    }
    // Walls: pushed back within 5 units of their inner faces.
    constexpr float kReach = 5.0f;
    const Bounds in = Inside();
    const float maxX = in.max.x - kReach, minX = in.min.x + kReach;
    const float maxZ = in.max.z - kReach, minZ = in.min.z + kReach;
    // The push grows by 0.8 per unit: with a face at 20 it starts at 15 and reaches 2.4 at 18.
    // After the factor 1.5 below that is 3.6, well over the food's pull of at most 1.
    if (h.x > maxX) push.x -= (h.x - maxX) * 0.8f;
    if (h.x < minX) push.x += (minX - h.x) * 0.8f;
    if (h.z > maxZ) push.z -= (h.z - maxZ) * 0.8f;
    if (h.z < minZ) push.z += (minZ - h.z) * 0.8f;

    Vec3 dir = want + push * 1.5f;
    // Pull and push can cancel out, and a zero vector cannot be normalized, so the snake then
    // holds its heading.
    if (glm::length(dir) < 1e-4f) dir = fwd;
    dir = glm::normalize(Vec3(dir.x, 0, dir.z));
    stick->SetAxes({dir.x, dir.z});
}

}  // namespace coil
