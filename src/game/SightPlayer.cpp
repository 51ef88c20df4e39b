/*
 * Steers a snake from what can be seen on the screen. Steer runs each frame but calls Look only
 * when one is due, and otherwise repeats the held direction. Look first takes a snapshot of the
 * camera, the covering panels, the visible bodies and the arena's inner faces; Seen and Clearance
 * then answer from that snapshot. If something is close ahead, it picks the heading with the most
 * room, else it heads for the nearest visible food.
 */
#include "game/SightPlayer.h"

#include <cmath>

#include "food/Food.h"
#include "food/FoodRegistry.h"
#include "grid/GridElement.h"
#include "match/Match.h"
#include "platform/camera/Camera.h"
#include "platform/core/DetMath.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/PauseControl.h"
#include "platform/ui/UiRect.h"
#include "snake/AnyBodyPart.h"
#include "snake/Snake.h"

namespace coil {

namespace {

constexpr int kDirections = 16;  // the headings weighed when turning away

// Drops the height and scales to length 1. A vector with almost no horizontal part would divide by
// zero, so it yields +z instead.
Vec3 Flat(const Vec3& v) {
    const Vec3 f(v.x, 0.0f, v.z);
    const float l = glm::length(f);
    return l > 1e-6f ? f / l : Vec3(0, 0, 1);
}

}  // namespace

std::vector<ScreenBox> SightPlayer::Covers() const {
    std::vector<ScreenBox> out;
    const Vec2 screen = engine_.screenSize;
    std::vector<UiRect*> rects;
    engine_.FindObjectsOfType(rects);
    for (const UiRect* r : rects) {
        const GameObject& obj = *r->gameObject();
        if (Canvas::Of(obj) == nullptr) continue;
        // Only what draws covers: a panel or a text. A dimming scrim over the whole screen
        // leaves the field in view.
        if (obj.GetComponent<Image>() == nullptr && obj.GetComponent<Label>() == nullptr) continue;
        const Vec2 size = r->scaledSize();
        // Both sides must reach the screen's size to be left out: on a 390 x 844 screen a 390 x 60
        // bar still covers.
        if (size.x >= screen.x && size.y >= screen.y) continue;
        const Vec2 c = r->center();
        out.push_back({c - size * 0.5f, c + size * 0.5f});
    }
    if (pause != nullptr) {
        const Vec2 c = pause->ButtonCenter(screen);
        const Vec2 half(pause->buttonSize * 0.5f);
        out.push_back({c - half, c + half});
    }
    return out;
}

// Takes a new camera and panel reading on each call, so it works outside a look, unlike Seen.
// Without a main camera nothing is seen.
bool SightPlayer::Sees(const Vec3& world) const {
    const Camera* camera = Camera::main(engine_);
    return camera != nullptr && SeesWith(*camera, camera->FrustumPlanes(), Covers(), world);
}

bool SightPlayer::SeesWith(const Camera& camera, const std::array<Plane, 6>& planes,
                           const std::vector<ScreenBox>& covers, const Vec3& world) {
    // The box has the point as both corners. This test comes first because a point behind the
    // camera could still project onto the screen.
    if (!Camera::TestPlanesAABB(planes, Bounds{world, world})) return false;
    const Vec3 s = camera.WorldToScreenPoint(world);
    for (const ScreenBox& b : covers)
        if (b.Contains({s.x, s.y})) return false;
    return true;
}

bool SightPlayer::Seen(const Vec3& world) const {
    return camera_ != nullptr && SeesWith(*camera_, planes_, covers_, world);
}

// Splits the offset to each body into a part along the heading and a part across it. With the head
// at the origin, heading (0, 1) and limit 6, a body at (1, 4) is 4 along and 1 across, inside the
// corridor, so the result is 4; one at (2, 4) is 2 across and is passed.
float SightPlayer::Clearance(const Vec3& head, const Vec3& dir, float limit) const {
    float clear = limit;
    for (const Vec3& b : bodies_) {
        const Vec3 d = b - head;
        const float along = d.x * dir.x + d.z * dir.z;
        if (along <= 0.0f || along >= clear) continue;
        const float across = std::fabs(d.x * dir.z - d.z * dir.x);
        if (across < kCorridor) clear = along;
    }
    if (walled_) {
        // Where the heading meets the inner faces; a face out of sight is not known to be there.
        float t = kMaxFloat;
        // The nearer of the two faces ahead wins: from the origin along (0.6, 0.8), faces at x = 3
        // and z = 8 give 5 and 10, so 5. Components near zero are skipped, as they would divide by
        // almost nothing.
        if (dir.x > 1e-6f) t = std::min(t, (insideMax_.x - head.x) / dir.x);
        if (dir.x < -1e-6f) t = std::min(t, (insideMin_.x - head.x) / dir.x);
        if (dir.z > 1e-6f) t = std::min(t, (insideMax_.z - head.z) / dir.z);
        if (dir.z < -1e-6f) t = std::min(t, (insideMin_.z - head.z) / dir.z);
        // A head already past a face gives a negative distance, which counts as no room.
        t = std::max(t, 0.0f);
        if (t < clear && Seen(head + dir * t)) clear = t;
    }
    return clear;
}

void SightPlayer::Look(const Snake& snake) {
    camera_ = Camera::main(engine_);
    if (camera_ != nullptr) planes_ = camera_->FrustumPlanes();
    covers_ = Covers();
    const Vec3 h = snake.head->position();
    const Vec3 fwd = Flat(snake.head->forward());
    Match& match = Match::Of(engine_);

    bodies_.clear();
    // Reaches 2 * 6 + 1.5 = 13.5 units: the longest clearance weighed below plus the corridor's
    // half width.
    for (GridElement* e : match.grid.QueryRadius(h, kLookAhead * 2.0f + kCorridor, false)) {
        // Its own body never kills it, so it is no obstacle.
        if (e->anyBodyPart == nullptr || e->anyBodyPart->Snake.get() == &snake) continue;
        if (Seen(e->worldPosition)) bodies_.push_back(e->worldPosition);
    }
    Bounds in;
    walled_ = match.arena.Inner(in);
    insideMin_ = in.min;
    insideMax_ = in.max;

    if (Clearance(h, fwd, kLookAhead) < kLookAhead) {
        // Something close ahead: the heading with the most room, the one nearest ahead on a tie.
        Vec3 best = fwd;
        float bestClear = -1.0f, bestTurn = kMaxFloat;
        for (int i = 0; i < kDirections; ++i) {
            // Steps of 22.5 degrees; i = 0 is straight ahead, so keeping course is weighed too.
            const float a = static_cast<float>(i) * (360.0f / kDirections) * kDegToRad;
            const float c = det::Cos(a), s = det::Sin(a);
            const Vec3 d = Flat(Vec3(fwd.x * c - fwd.z * s, 0.0f, fwd.x * s + fwd.z * c));
            const float clear = Clearance(h, d, kLookAhead * 2.0f);
            const float turn = 1.0f - glm::dot(d, fwd);
            // Differences in room up to 0.001 count as a tie. The turn runs from 0 straight ahead
            // through 1 at a right angle to 2 backwards.
            if (clear > bestClear + 1e-3f || (std::fabs(clear - bestClear) <= 1e-3f && turn < bestTurn)) {
                best = d;
                bestClear = clear;
                bestTurn = turn;
            }
        }
        held_ = {best.x, best.z};
    } else {
        Vec3 want = fwd;
        float nearest = kMaxFloat;
        for (const Ref<Food>& f : FoodRegistry::Of(engine_).existing) {
            const Food* food = f.get();
            if (food == nullptr) continue;
            const Vec3 p = food->transform()->position();
            const Vec3 d = p - h;
            const float d2 = d.x * d.x + d.z * d.z;
            // The cheap distance tests come first and spare the sight test for food farther than
            // the best so far. Food right at the head gives no direction and is skipped.
            if (d2 >= nearest || d2 < 1e-8f || !Seen(p)) continue;
            nearest = d2;
            want = Flat(d);
        }
        held_ = {want.x, want.z};
    }
    // From here on Seen answers false, so a stale camera pointer is not used between looks.
    camera_ = nullptr;
}

Vec2 SightPlayer::Steer(const Snake& snake) {
    if (!snake.head) return held_;
    const float now = engine_.time().time;
    if (nextLook_ < 0.0f || now >= nextLook_) {
        Look(snake);
        // Counted from now, not from the time the look was due, so a long frame does not cause a
        // burst of looks.
        nextLook_ = now + kLookInterval;
    }
    return held_;
}

}  // namespace coil
