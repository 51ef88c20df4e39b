#pragma once
// Watching a recorded run, in the window and on the page alike. It opens at the run's start
// tap: the frames before it (the start screen) and every stretch in which the game stood at
// time scale 0 (a tutorial stage waiting for a tap) play unpaced and undrawn; the rest plays
// at the chosen speed against real time, as many recorded frames per displayed frame as are
// due, so a slow display shows fewer pictures rather than a slower run. A "Replay" marker,
// the run's progress and the speed choice show throughout; any other tap, Escape or the
// back button leaves.
#include <cstdint>
#include <optional>
#include <vector>

#include "app/MenuFocus.h"
#include "app/ReplayRun.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/host/StepClock.h"
#include "platform/host/WindowEvents.h"
#include "platform/render/DrawList.h"

namespace coil {

class Engine;
class HostDriver;
class Player;

// How the record's screen sits in the drawable: scaled to fit whole, centred. The watch's own
// strip spans the drawable's bottom edge, scaled from the drawable's short side as the HUD is,
// so it stays readable when the record's shape differs from the window's.
struct PictureFit {
    float scale = 1.0f;       // drawable pixels per recorded UI point
    Vec2 offset{0.0f};        // drawable pixels left and below the recorded screen
    float stripScale = 1.0f;  // drawable pixels per UI point of the strip
    Vec2 window{720, 1280};   // the drawable in the strip's UI points
    static PictureFit Of(Vec2 drawable, Vec2 recorded);
};

class ReplayWatch {
  public:
    static constexpr int kSpeeds[] = {1, 2, 4};

    // `from`: the recorded frame (counted from 0) that the watched run's start tap went in
    // with, as the host saw it in play; without it, the record's first start tap. The first
    // picture is the one just after that frame.
    // The frames run through `host`, the session's driver (its `beforeFrame` runs before each).
    ReplayWatch(HostDriver& host, const ReplayFile& file, std::optional<uint32_t> from = std::nullopt);
    ~ReplayWatch();
    ReplayWatch(const ReplayWatch&) = delete;
    ReplayWatch& operator=(const ReplayWatch&) = delete;

    // One poll's events, pointers in drawable pixels placed by `fit`.
    void Handle(const WindowEvents& events, const PictureFit& fit);
    // Real seconds since the last displayed frame. The unpaced stretches get at most
    // `budgetMs` of work per call, so taps and Escape still come through. Ran while it goes on.
    PlayResult Advance(double realSeconds, double budgetMs = 40.0);

    // The picture now: the world and its HUD as recorded (or nothing but the overlay while a
    // stretch is skipped), then the overlay, scaled by `fit`.
    void BuildFrame(DrawList& list, const PictureFit& fit) const;

    bool left() const { return left_; }
    void Leave() { left_ = true; }
    // Frames are being run without drawing: nothing worth a picture or a sound.
    bool skipping() const { return skipping_; }
    // Held while the window is unfocused or in the background.
    bool halted() const { return halted_; }
    int speed() const { return speed_; }
    void SetSpeed(int speed);
    uint32_t frame() const { return player_.frame(); }
    uint32_t frames() const { return player_.file().frames; }
    // Game seconds shown at the chosen pace, and the real seconds they took: their ratio over
    // the speed chosen is how well the host kept up.
    double shownGameSeconds() const { return shownGame_; }
    double shownRealSeconds() const { return shownReal_; }

    // Where the strip's controls are on a drawable of `window` UI points (PictureFit::window),
    // from its bottom-left corner.
    struct Box {
        Vec2 center{0.0f};
        Vec2 size{0.0f};
        bool Contains(Vec2 p) const;
    };
    Box SpeedBox(int index, Vec2 window) const;
    // The speed buttons, for the keyboard and pad focus (which starts on the speed chosen);
    // the one focused, when the focus shows.
    std::vector<FocusTarget> FocusTargets(Vec2 window) const;
    std::optional<FocusTarget> Focused(Vec2 window) const;
    Box BarBox(Vec2 window) const;

  private:
    bool BeforeStart();
    void AddOverlay(DrawList& list, Vec2 window) const;

    HostDriver& host_;
    Engine& engine_;
    ReplayPlayer player_;
    std::optional<uint32_t> from_;
    Ref<Player> seen_;
    StepClock clock_;
    int speed_ = 1;
    bool started_ = false;
    bool skipping_ = true;
    bool halted_ = false;
    bool left_ = false;
    MenuFocus focus_;
    double shownGame_ = 0.0, shownReal_ = 0.0;
};

}  // namespace coil
