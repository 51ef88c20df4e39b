#pragma once
// The reference player that plays by sight: it looks at the screen every kLookInterval of game
// time and acts on what it saw then. It sees the field only through the main camera and only
// where no HUD panel covers it (the canvas's panels and texts, the pause button): food it can
// see draws it, and a snake body or a wall it can see close ahead turns it toward open space.
// Between looks it holds the stick where it last put it, as a thumb does.
#include <array>
#include <vector>

#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Math.h"

namespace coil {

class PauseControl;
class Snake;

// A screen rectangle in UI pixels from the bottom-left, edges inside.
struct ScreenBox {
    Vec2 min{0, 0};
    Vec2 max{0, 0};
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class SightPlayer {
  public:
    static constexpr float kLookInterval = 0.25f;  // seconds of game time between looks
    static constexpr float kLookAhead = 6.0f;      // world units: what is nearer than this ahead is close
    static constexpr float kCorridor = 1.5f;       // world units either side of the heading
    // The phone it looks at: 390 x 844 CSS pixels at 3 device pixels each, portrait.
    static constexpr float kPhoneWidthCss = 390.0f, kPhoneHeightCss = 844.0f, kPhonePixelRatio = 3.0f;

    explicit SightPlayer(Engine& engine) : engine_(engine) {}

    // The stick's direction (x, z of the world) for this frame: a new decision when a look is
    // due, else the last one.
    Vec2 Steer(const Snake& snake);
    // Forget the last look: the next Steer looks at once (a new run).
    void Reset() { nextLook_ = -1.0f; }

    // Its button covers a corner of the field; without it only the canvas's panels do.
    const PauseControl* pause = nullptr;

    // What a look sees: a world point on screen, in front of the camera, under no panel.
    bool Sees(const Vec3& world) const;
    // The HUD's panels on the screen now.
    std::vector<ScreenBox> Covers() const;

  private:
    static bool SeesWith(const Camera& camera, const std::array<Plane, 6>& planes,
                         const std::vector<ScreenBox>& covers, const Vec3& world);
    // Sees, against the look's own snapshot of the camera and the panels.
    bool Seen(const Vec3& world) const;
    void Look(const Snake& snake);
    // How far the head can go along `dir` before a seen obstacle or the seen wall, up to `limit`.
    float Clearance(const Vec3& head, const Vec3& dir, float limit) const;

    Engine& engine_;
    float nextLook_ = -1.0f;
    Vec2 held_{0, 1};
    // The look's snapshot, kept only for its own decision.
    const Camera* camera_ = nullptr;  // set during a look only
    std::array<Plane, 6> planes_{};
    std::vector<ScreenBox> covers_;
    std::vector<Vec3> bodies_;  // other snakes' parts in sight near the head
    bool walled_ = false;       // the arena has walls to run into
    Vec3 insideMin_{0.0f}, insideMax_{0.0f};
};

}  // namespace coil
