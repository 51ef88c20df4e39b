/*
 * Plays a recorded run back for watching: a host passes window events to Handle, elapsed real time
 * to Advance, and a draw list to BuildFrame. Advance runs frames unpaced until the run has started
 * and while the time scale is 0; otherwise it turns real time multiplied by the speed into a
 * number of recorded frames for PlayFrame. Handle sets the speed, halted_ and left_, which Advance
 * reads on its next call, while skipping_ tells BuildFrame to leave the world out. Layout is in UI
 * points from the bottom-left corner, so Handle and BuildFrame need the same PictureFit for taps
 * to land on the buttons drawn.
 */
#include "app/ReplayWatch.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "app/HostDriver.h"
#include "flow/Player.h"
#include "platform/content/TextTable.h"
#include "platform/core/Engine.h"
#include "platform/render/SceneView.h"

namespace coil {

namespace {

// The overlay's sizes in UI points, for the UI's authored 720-point short side.
constexpr double kMaxGap = 0.25;  // real seconds
constexpr float kShortSide = 720.0f;
constexpr float kPanelHeight = 132.0f;
constexpr float kMargin = 24.0f;
constexpr float kBarHeight = 12.0f;
constexpr float kStripText = 40.0f;
constexpr Vec2 kSpeedButton{104.0f, 84.0f};

// Moves the UI items from index `from` onward into drawable pixels. Positions are scaled and then
// shifted, lengths only scaled. Starting at an index lets two layers with different scales share
// one list.
void Place(DrawList& list, std::size_t from, float scale, Vec2 offset) {
    for (std::size_t i = from; i < list.ui.size(); ++i) {
        auto& item = list.ui[i];
        if (item.isText) {
            item.text.position = item.text.position * scale + offset;
            item.text.pixelHeight *= scale;
        } else {
            item.rect.position = item.rect.position * scale + offset;
            item.rect.size *= scale;
            item.rect.cornerRadius *= scale;
            item.rect.ring *= scale;
        }
    }
}

}  // namespace

// The smaller ratio makes the whole recorded screen fit, and half the leftover goes on each side.
// A 720x1280 record in a 1920x1080 drawable gets scale 0.84375 and offset (656.25, 0); the strip
// gets scale 1.5 and a 1280x720 window.
PictureFit PictureFit::Of(Vec2 drawable, Vec2 recorded) {
    PictureFit fit;
    // Written as a negated test so that NaN sizes also keep the defaults, whose nonzero scales are
    // safe to divide by.
    if (!(recorded.x > 0.0f && recorded.y > 0.0f && drawable.x > 0.0f && drawable.y > 0.0f)) return fit;
    fit.scale = std::min(drawable.x / recorded.x, drawable.y / recorded.y);
    fit.offset = (drawable - recorded * fit.scale) * 0.5f;
    fit.stripScale = std::min(drawable.x, drawable.y) / kShortSide;
    fit.window = drawable / fit.stripScale;
    return fit;
}

bool ReplayWatch::Box::Contains(Vec2 p) const {
    const Vec2 d = glm::abs(p - center);
    return d.x <= size.x * 0.5f && d.y <= size.y * 0.5f;
}

ReplayWatch::ReplayWatch(HostDriver& host, const ReplayFile& file, std::optional<uint32_t> from)
    : host_(host), engine_(host.engine()), player_(file), from_(from), clock_(file.start.fixedStep) {
    // The display's rate may be far below the step's at 4x; the gap bound keeps a stall short.
    clock_.maxSteps = 1000;
    // Advance feeds the clock real time already multiplied by the speed, so the bound is in game
    // seconds: 0.25 at the top speed of 4 gives 1.0.
    clock_.maxGap = kMaxGap * kSpeeds[std::size(kSpeeds) - 1];
}

ReplayWatch::~ReplayWatch() = default;

// A speed that is not in kSpeeds is ignored and the present one stays.
void ReplayWatch::SetSpeed(int speed) {
    for (const int s : kSpeeds)
        if (s == speed) speed_ = speed;
}

ReplayWatch::Box ReplayWatch::SpeedBox(int index, Vec2 screen) const {
    const ScreenInsets& safe = engine_.safeInsets;
    const float right = screen.x - safe.right - kMargin;
    const float y = safe.bottom + (kPanelHeight - kBarHeight) * 0.5f;
    const int count = static_cast<int>(std::size(kSpeeds));
    // Buttons are laid out from the right edge: with three speeds, index 0 is centred 260 points
    // left of `right` and index 2 only 52, so its edge meets the margin.
    const float x = right - kSpeedButton.x * (static_cast<float>(count - index) - 0.5f);
    return {{x, y}, kSpeedButton};
}

ReplayWatch::Box ReplayWatch::BarBox(Vec2 screen) const {
    const ScreenInsets& safe = engine_.safeInsets;
    const float width = screen.x - safe.left - safe.right - 2.0f * kMargin;
    return {{safe.left + kMargin + width * 0.5f, safe.bottom + kPanelHeight - kBarHeight},
            {width, kBarHeight}};
}

// Targets keep the order of kSpeeds; Handle relies on this to turn a target's position into a
// speed.
std::vector<FocusTarget> ReplayWatch::FocusTargets(Vec2 window) const {
    std::vector<FocusTarget> out;
    for (int i = 0; i < static_cast<int>(std::size(kSpeeds)); ++i) {
        const Box b = SpeedBox(i, window);
        out.push_back({std::to_string(kSpeeds[i]) + "x", b.center, b.size, b.center, kSpeeds[i] == speed_});
    }
    return out;
}

std::optional<FocusTarget> ReplayWatch::Focused(Vec2 window) const {
    const std::vector<FocusTarget> targets = FocusTargets(window);
    // Copied out, since the pointer refers to the local vector.
    if (const FocusTarget* t = focus_.Current(targets)) return *t;
    return std::nullopt;
}

void ReplayWatch::Handle(const WindowEvents& ev, const PictureFit& fit) {
    if (ev.backPressed) left_ = true;
    if (!ev.pointers.empty()) focus_.Hide();
    for (const MenuKey key : ev.menuKeys) {
        // Rebuilt for each key, because a Confirm earlier in the same poll may have changed which
        // speed is marked as chosen.
        const std::vector<FocusTarget> targets = FocusTargets(fit.window);
        const FocusTarget* at = focus_.Current(targets);
        if (key == MenuKey::Confirm && at != nullptr)
            SetSpeed(kSpeeds[at - targets.data()]);
        else if (key != MenuKey::Pause)
            focus_.Move(key, targets);  // the first key shows the focus on the speed chosen
    }
    if (ev.focusLost || ev.backgrounded) halted_ = true;
    // Tested after the loss, so a poll that carries both ends up running.
    if (ev.focusGained || ev.foregrounded) halted_ = false;
    for (const PointerEvent& p : ev.pointers) {
        if (p.phase != PointerPhase::Down) continue;
        // No offset is taken off, because BuildFrame places the strip at the drawable's origin.
        const Vec2 at = p.position / fit.stripScale;
        bool onSpeed = false;
        for (int i = 0; i < static_cast<int>(std::size(kSpeeds)); ++i)
            if (SpeedBox(i, fit.window).Contains(at)) {
                speed_ = kSpeeds[i];
                onSpeed = true;
            }
        // A press on the panel or the progress bar leaves too; only the speed boxes are exempt.
        if (!onSpeed) left_ = true;
    }
}

// True while the start is still ahead. Once started_ is set it stays set, so a Player that later
// goes away does not bring the skipping back.
bool ReplayWatch::BeforeStart() {
    if (started_) return false;
    if (from_) {
        // With from_ at 120, the start is reached when the frame count reads 121.
        started_ = player_.frame() > *from_;  // the tap's own frame has run
    } else {
        if (!seen_) seen_ = engine_.FindObjectOfType<Player>();
        started_ = static_cast<bool>(seen_);
    }
    return !started_;
}

PlayResult ReplayWatch::Advance(double realSeconds, double budgetMs) {
    using Clock = std::chrono::steady_clock;
    if (left_) return PlayResult::Ran;
    const auto deadline = Clock::now() + std::chrono::duration<double, std::milli>(budgetMs);
    // Unpaced: the start screen before the watched run, and any stretch at time scale 0.
    while (BeforeStart() || engine_.time().timeScale == 0.0f) {
        skipping_ = true;
        if (const PlayResult r = PlayFrame(host_, player_); r != PlayResult::Ran) return r;
        // Checked after a frame has run, so even a zero budget makes progress on each call.
        if (Clock::now() >= deadline) {
            clock_.Halt();
            return PlayResult::Ran;
        }
    }
    if (skipping_) {
        skipping_ = false;
        clock_.Halt();  // the time spent skipping is not caught up at the chosen pace
        return PlayResult::Ran;
    }
    if (halted_) {
        clock_.Halt();
        return PlayResult::Ran;
    }
    // A long gap (a stall, a hidden tab) counts as kMaxGap of real time at any speed.
    const double real = std::min(realSeconds, kMaxGap);
    // At 4x, 0.1 real seconds asks for 0.4 game seconds, about 20 frames at a fixed step of 0.02.
    const int due = clock_.Add(real * speed_);
    const float step = engine_.time().fixedDeltaTime;
    for (int i = 0; i < due; ++i) {
        if (const PlayResult r = PlayFrame(host_, player_); r != PlayResult::Ran) return r;
        shownGame_ += step;
        // The frames still due are dropped here, as the stopped stretch is run unpaced instead.
        if (engine_.time().timeScale == 0.0f) break;
    }
    shownReal_ += real;
    // A stage that stops time came up: its stretch goes by before the next picture.
    if (engine_.time().timeScale == 0.0f) return Advance(0.0, budgetMs);
    return PlayResult::Ran;
}

void ReplayWatch::BuildFrame(DrawList& list, const PictureFit& fit) const {
    list.Clear();
    if (!skipping_) {
        BuildDrawList(engine_, list, clock_.Alpha(),
                      fit.window.y > 0.0f ? fit.window.x / fit.window.y : 0.0f);
        // Must run before the overlay is added, or the strip would be scaled twice.
        Place(list, 0, fit.scale, fit.offset);
    }
    const std::size_t mine = list.ui.size();
    AddOverlay(list, fit.window);
    Place(list, mine, fit.stripScale, Vec2(0.0f));
}

void ReplayWatch::AddOverlay(DrawList& list, Vec2 screen) const {
    const ScreenInsets& safe = engine_.safeInsets;
    // The panel reaches the screen's bottom edge, under the home bar, so nothing shows below it.
    const float top = safe.bottom + kPanelHeight;
    list.AddRect(
        {{screen.x * 0.5f, top * 0.5f}, {screen.x, top}, {0.02f, 0.03f, 0.06f, 0.82f}, 1.0f, 0.0f, false});

    const Box bar = BarBox(screen);
    // A record with no frames shows a full bar instead of dividing by zero.
    const float progress =
        frames() == 0 ? 1.0f
                      : std::clamp(static_cast<float>(frame()) / static_cast<float>(frames()), 0.0f, 1.0f);
    list.AddRect({bar.center, bar.size, {1, 1, 1, 0.25f}, 1.0f, kBarHeight * 0.5f, false});
    // Same box as the track beneath it; only the fill value differs.
    list.AddRect({bar.center, bar.size, {0.98f, 0.80f, 0.25f, 1.0f}, progress, kBarHeight * 0.5f, false});

    const float midY = safe.bottom + (kPanelHeight - kBarHeight) * 0.5f;
    const float left = safe.left + kMargin;
    // A red dot before the word, as a recording's sign.
    const float dot = kStripText * 0.5f;
    list.AddRect({{left + dot * 0.5f, midY}, Vec2(dot), {0.95f, 0.27f, 0.25f, 1.0f}, 1.0f, 0.0f, true});
    list.AddText(
        {{left + dot * 1.6f, midY}, kStripText, TextOf(engine_, "Replay"), {1, 1, 1, 1}, TextAlign::Left});
    list.AddText({{left + dot * 1.6f + kStripText * 3.6f, midY},
                  kStripText * 0.7f,
                  TextOf(engine_, "ReplayLeave"),
                  {0.86f, 0.89f, 0.95f, 1},
                  TextAlign::Left});

    for (int i = 0; i < static_cast<int>(std::size(kSpeeds)); ++i) {
        const Box b = SpeedBox(i, screen);
        const bool chosen = kSpeeds[i] == speed_;
        // Drawn 8 points smaller than its box, so neighbours look separate while their touch areas
        // meet and a tap between them still picks a speed.
        list.AddRect({b.center, b.size - Vec2(8.0f),
                      chosen ? Color{0.98f, 0.80f, 0.25f, 1} : Color{0.16f, 0.19f, 0.26f, 1}, 1.0f, 16.0f,
                      false});
        list.AddText({b.center, kStripText,
                      TextOf(engine_, "WatchSpeed", {{"speed", std::to_string(kSpeeds[i])}}),
                      chosen ? Color{0.05f, 0.06f, 0.1f, 1} : Color{1, 1, 1, 1}, TextAlign::Center});
    }
    const std::vector<FocusTarget> targets = FocusTargets(screen);
    if (const FocusTarget* t = focus_.Current(targets)) MenuFocus::AddRing(list, *t, screen);
}

}  // namespace coil
