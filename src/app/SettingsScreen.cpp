/*
 * Keeps the player's settings as checked values, draws the screen that edits them and turns
 * pointer, key and back input into changes. Input enters through Route, which offers an event to
 * this screen before the pause control; a press is hit-tested, remembered, and acted on when it is
 * released over the same control. Activate then calls a setter, which stores the value, writes it
 * to Settings and tells the listeners. Drawing and hit-testing both work from a layout computed
 * afresh from the screen size, so what is seen and what can be pressed stay together. The open
 * flag, the page, the pressed control and the action awaiting a key are the state they share.
 */
#include "app/SettingsScreen.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "app/Version.h"
#include "flow/TapStart.h"
#include "hud/DeathScreen.h"
#include "platform/content/TextTable.h"
#include "platform/core/Engine.h"
#include "platform/input/InputBinding.h"
#include "platform/input/KeyNames.h"
#include "platform/services/Haptics.h"
#include "platform/settings/Settings.h"
#include "platform/ui/TextMetrics.h"

namespace coil {

namespace {

using Control = SettingsScreen::Control;
using Box = SettingsScreen::Box;

// Design sizes, scaled as one so the screen keeps its proportions. A control is kRow high:
// at 720 x 1280 that is well over 48 CSS pixels on any phone.
constexpr float kRow = 112;
constexpr float kPitch = 146;  // eight rows on a 360 x 640 phone keep the 32-pixel texts over 14 CSS px
constexpr float kTitleBand = 150;
// Two columns stand on wide, short screens: four rows packed closer keep the controls big.
constexpr float kWidePitch = 125;
constexpr float kWideTitleBand = 110;
constexpr float kColumn = 620;
constexpr float kColumnGap = 60;
constexpr float kPad = 30;
// Caps the growth of the panel on large screens: one column is 680 units wide, so it never gets
// wider than 1088 pixels.
constexpr float kMaxScale = 1.6f;
constexpr float kText = 40;
// Dragging the bar and the minus and plus buttons both land on multiples of this. VolumeAt divides
// 100 by it to get the number of steps, ten here.
constexpr int kVolumeStep = 10;

const Color kInk{1, 1, 1, 1};
const Color kDim{1, 1, 1, 0.7f};
const Color kAccent{0.13f, 0.50f, 0.27f, 1};  // deep enough for white text on it
const Color kControl{0.24f, 0.27f, 0.35f, 1};
// Takes the place of a control's own colour while it is held, whether or not the control is the
// chosen one.
const Color kPressed{0.36f, 0.40f, 0.50f, 1};

// A setting with a few allowed values; anything else is named once and the default used.
int ReadChoice(const Settings& settings, const std::string& key, int fallback,
               std::initializer_list<int> allowed, const std::function<void(const std::string&)>& log) {
    if (!settings.HasKey(key)) return fallback;
    const int value = settings.GetInt(key, fallback);
    if (std::find(allowed.begin(), allowed.end(), value) != allowed.end()) return value;
    std::string list;
    // The separator goes in front of each value but the first, so {0, 1, 2} reads "0 or 1 or 2" in
    // the message.
    for (int a : allowed) list += (list.empty() ? "" : " or ") + std::to_string(a);
    log("settings: \"" + key + "\" is " + std::to_string(value) + ", expected " + list + "; using " +
        std::to_string(fallback));
    return fallback;
}

// Both ends are allowed. A value outside is not pulled to the nearest end but replaced by the
// fallback: a stored volume of 150 gives the default, not 100. The stored entry itself is left as
// it was.
int ReadRange(const Settings& settings, const std::string& key, int fallback, int lo, int hi,
              const std::function<void(const std::string&)>& log) {
    if (!settings.HasKey(key)) return fallback;
    const int value = settings.GetInt(key, fallback);
    if (value >= lo && value <= hi) return value;
    log("settings: \"" + key + "\" is " + std::to_string(value) + ", expected " + std::to_string(lo) +
        " to " + std::to_string(hi) + "; using " + std::to_string(fallback));
    return fallback;
}

// Turns a box in panel units, measured from the panel's middle, into screen pixels. The centre is
// moved and scaled, the size is only scaled.
Box Scaled(Vec2 origin, float k, Vec2 center, Vec2 size) {
    return {origin + center * k, size * k};
}

// The order must follow Control::TextSize100, TextSize125 and TextSize150, since Activate and
// AddScreen use the distance from TextSize100 as the index here. The list of allowed values in
// ReadSettingsValues has to hold the same numbers, or a saved choice would be refused at the next
// start.
constexpr int kTextSizes[] = {100, 125, 150};

// The size at which `text` fits `width`: its own, unless a long word (or a translation) would
// run out of its box.
float Fitted(const std::string& text, float size, float width) {
    // Width is taken to grow in proportion to size: a text 300 wide at size 40 in a room of 240
    // comes out at 40 * 240 / 300 = 32. Text that already fits is never enlarged, and the test for
    // w > 0 keeps an empty text from dividing by zero when the room is negative.
    const float w = TextMetrics::Default().Width(text, size);
    return w > width && w > 0.0f ? size * width / w : size;
}

}  // namespace

// Reads each setting on its own, so one bad entry costs just that entry its value. Nothing is
// written back; a refused entry stays in the settings until a setter replaces it. The log function
// is called without a check and must not be empty.
SettingsValues ReadSettingsValues(const Settings& settings,
                                  const std::function<void(const std::string&)>& log,
                                  const SettingsValues& d) {
    SettingsValues v;
    v.leftHanded = ReadChoice(settings, "leftHanded", d.leftHanded ? 1 : 0, {0, 1}, log) != 0;
    v.haptics = ReadChoice(settings, "haptics", d.haptics ? 1 : 0, {0, 1}, log) != 0;
    v.frameCap = ReadChoice(settings, "frameCap", d.frameCap, {30, 60}, log);
    v.volume = ReadRange(settings, "volume", d.volume, 0, 100, log);
    v.reducedMotion = ReadChoice(settings, "reducedMotion", d.reducedMotion ? 1 : 0, {0, 1}, log) != 0;
    v.effects = static_cast<EffectsMode>(ReadChoice(settings, "effects", 0, {0, 1, 2}, log));
    v.textSize = ReadChoice(settings, "textSize", d.textSize, {100, 125, 150}, log);
    return v;
}

bool SettingsScreen::Box::Contains(Vec2 p) const {
    const Vec2 d = glm::abs(p - center);
    // The edges count as inside. A box of no size would still contain its own centre, which is why
    // HitTest asks for a width first.
    return d.x <= size.x * 0.5f && d.y <= size.y * 0.5f;
}

SettingsScreen::SettingsScreen(Engine& engine, Settings& settings, PauseControl& pause,
                               const std::function<void(const std::string&)>& log,
                               const SettingsValues& defaults)
    : engine_(engine), settings_(settings), pause_(pause) {
    // An empty log function is replaced here because ReadSettingsValues calls it unchecked. The
    // values must be read before the lines below, which hand them on.
    values_ = ReadSettingsValues(settings_, log ? log : Settings::LogToStderr, defaults);
    // Reduced motion, text scale and mirroring are applied here without calling onChanged or
    // onVolumeChanged. Whoever needs the starting volume, frame cap, haptics or effects has to
    // read the values after construction.
    engine_.reducedMotion = values_.reducedMotion;
    engine_.textScale = static_cast<float>(values_.textSize) / 100.0f;
    // The callback holds this object's address, so the object must not be moved while it is set;
    // the destructor takes it away again.
    pause_.onSettings = [this] { Open(); };
    Mirror();
}

void SettingsScreen::Mirror() {
    // The corner controls change sides so that the thumb of the hand that steers covers none.
    pause_.mirrored = values_.leftHanded;
    // Set from the same flag as the pause control, so the rest of the interface and the corner
    // buttons change sides together. GearBox follows pause_.mirrored too.
    engine_.mirrorUi = values_.leftHanded;
}

bool SettingsScreen::EndScreenUp() const {
    return endScreen_.Active(engine_) != nullptr;
}

// Called at the start of Route and of AddUi, so the pause button's state is brought up to date
// before it can be pressed and before it is drawn.
void SettingsScreen::Offer() const {
    // The end screen offers its own ways on: no pause over it.
    pause_.buttonShown = !EndScreenUp();
}

// The pause control is held by reference and must outlive this object. Without the reset its
// callback would call Open on a destroyed screen.
SettingsScreen::~SettingsScreen() {
    pause_.onSettings = nullptr;
}

// The setters share one order: leave if nothing changes, store the value, write the setting, apply
// it, then call Changed. The early exit avoids needless writes and callbacks, and listeners see
// the new state because they come after it is stored.
void SettingsScreen::SetLeftHanded(bool on) {
    if (values_.leftHanded == on) return;
    values_.leftHanded = on;
    settings_.SetInt("leftHanded", on ? 1 : 0);
    Mirror();
    Changed();
}

void SettingsScreen::SetEffects(EffectsMode mode) {
    if (values_.effects == mode) return;
    values_.effects = mode;
    // Stored as the enum's number, which ReadSettingsValues accepts as 0, 1 or 2. Renumbering
    // EffectsMode would change the meaning of saved settings.
    settings_.SetInt("effects", static_cast<int>(mode));
    Changed();
}

void SettingsScreen::SetHaptics(bool on) {
    if (values_.haptics == on) return;
    values_.haptics = on;
    settings_.SetInt("haptics", on ? 1 : 0);
    Changed();
    // Turned on, it answers at once, so the player knows what the switch does.
    if (on && engine_.haptics != nullptr) engine_.haptics->Play(HapticPreset::LightImpact);
}

void SettingsScreen::SetFrameCap(int fps) {
    // Two caps exist: 30 or less becomes 30, anything above becomes 60, so 45 gives 60.
    fps = fps <= 30 ? 30 : 60;
    if (values_.frameCap == fps) return;
    values_.frameCap = fps;
    settings_.SetInt("frameCap", fps);
    Changed();
}

void SettingsScreen::SetVolume(int volume) {
    // Clamping comes before the comparison, so pressing plus at 100 asks for 110, becomes 100
    // again and ends at the next line without a write or callback.
    volume = std::clamp(volume, 0, 100);
    if (values_.volume == volume) return;
    values_.volume = volume;
    settings_.SetInt("volume", volume);
    Changed();
    // Runs after onChanged. While the bar is dragged it fires when the volume reaches another
    // step, not for each small movement, because an equal value has already returned above.
    if (onVolumeChanged) onVolumeChanged(volume);
}

void SettingsScreen::SetReducedMotion(bool on) {
    if (values_.reducedMotion == on) return;
    values_.reducedMotion = on;
    settings_.SetInt("reducedMotion", on ? 1 : 0);
    engine_.reducedMotion = on;
    Changed();
}

// Picks the closest allowed size: 137 is 12 away from 125 and 13 from 150, so it becomes 125.
// Values below 100 or above 150 end at the nearest end of the list.
void SettingsScreen::SetTextSize(int percent) {
    int step = kTextSizes[0];
    for (const int s : kTextSizes)
        if (std::abs(percent - s) < std::abs(percent - step)) step = s;
    if (values_.textSize == step) return;
    values_.textSize = step;
    settings_.SetInt("textSize", step);
    engine_.textScale = static_cast<float>(step) / 100.0f;
    Changed();
}

void SettingsScreen::Changed() {
    if (onChanged) onChanged(values_);
}

// Starts on the main page whatever was shown last. Clearing press_ drops a press begun before the
// screen opened, so its release cannot activate a control that has appeared under the finger.
void SettingsScreen::Open() {
    open_ = true;
    page_ = Page::Main;
    awaiting_.reset();
    press_ = Control::None;
}

void SettingsScreen::Close() {
    open_ = false;
    page_ = Page::Main;
    // KeyPressed does not look at open_. If an action were still waiting here, the next key
    // pressed after closing would be bound to it.
    awaiting_.reset();
    press_ = Control::None;
}

// Does nothing unless an action waits for its key. Cancelling is tested before binding, so Escape
// ends the wait and cannot be bound from this screen; a path that is no key leaves the wait
// running.
void SettingsScreen::KeyPressed(const std::string& path) {
    if (!awaiting_ || controls_ == nullptr) return;
    if (InputNamesEqual(path, KeyPath("Escape")) || InputNamesEqual(path, kPadEast)) {
        awaiting_.reset();
        return;
    }
    if (!KeyOfPath(path)) return;  // a pad button: still waiting for a key
    controls_->Rebind(*awaiting_, path);
    // Saved with the rebind itself, so closing the screen by any route loses nothing.
    controls_->Save(settings_);
    awaiting_.reset();
}

// The gear belongs to the tap-to-start moment. Once that object is asked to be destroyed the gear
// goes too, even though the object may still be found, and it gives way to this screen and to the
// pause.
bool SettingsScreen::GearShown() const {
    if (open_ || pause_.paused()) return false;
    const TapStart* start = tapStart_.Active(engine_);
    return start != nullptr && !start->gameObject()->isDestroyRequested();
}

// Screen y grows upward, so the top edge is screen.y and the safe inset is taken off it. When
// mirrored, the same x offset is measured inward from the right: with no insets, an offset of 60
// on a width of 720 gives 660 instead of 60.
SettingsScreen::Box SettingsScreen::GearBox(Vec2 screen) const {
    const ScreenInsets& safe = pause_.safe;
    const float x = pause_.mirrored ? screen.x - safe.right - gearOffset.x : safe.left + gearOffset.x;
    return {{x, screen.y - safe.top + gearOffset.y}, Vec2(gearSize)};
}

// The scaled panel in which both pages place their rows. Slot gives a row's middle in panel units
// relative to the panel's middle, with y upward; callers multiply by k and add origin to reach
// pixels.
struct SettingsScreen::Frame {
    Vec2 origin;  // the panel's middle, on screen
    float k;      // screen pixels per panel unit
    bool twoColumns;
    Vec2 size;  // the panel, in its own units
    float band, pitch;
    Vec2 Slot(int i) const {
        // Two columns fill from top to bottom, four rows each: slot 5 is column 1, row 1. The
        // columns' middles lie at -340 and 340. More than eight slots would fall below the second
        // column's panel.
        const int column = twoColumns ? i / 4 : 0;
        const int row = twoColumns ? i % 4 : i;
        const float x = twoColumns ? (column == 0 ? -1.0f : 1.0f) * (kColumn + kColumnGap) * 0.5f : 0.0f;
        // Goes down from the panel's top edge past the title band to the middle of the row. With
        // eight rows in one column the panel is 1348 high, so slot 0 lies at 674 - 150 - 73 = 451.
        const float y = size.y * 0.5f - band - pitch * 0.5f - static_cast<float>(row) * pitch;
        return Vec2(x, y);
    }
};

// Tries both arrangements and keeps the one that can be drawn larger. At 720 x 1280 one column
// reaches about 0.89 and two about 0.51; at 1280 x 720 they reach about 0.50 and 0.90. A tie, as
// when both hit kMaxScale, goes to one column. The row count and pitch given here shape one column
// alone; two columns have four rows at kWidePitch.
SettingsScreen::Frame SettingsScreen::FrameFor(Vec2 screen, int rows, float pitch, Layout& l) {
    const Vec2 oneColumn(kColumn + 2 * kPad, kTitleBand + static_cast<float>(rows) * pitch + kPad);
    const Vec2 twoColumns(2 * kColumn + kColumnGap + 2 * kPad, kWideTitleBand + 4 * kWidePitch + kPad);
    const auto fit = [&](Vec2 size) {
        return std::min({0.96f * screen.x / size.x, 0.94f * screen.y / size.y, kMaxScale});
    };
    l.twoColumns = fit(twoColumns) > fit(oneColumn);
    Frame f{screen * 0.5f,
            0.0f,
            l.twoColumns,
            l.twoColumns ? twoColumns : oneColumn,
            l.twoColumns ? kWideTitleBand : kTitleBand,
            l.twoColumns ? kWidePitch : pitch};
    // The floor keeps the scale above zero in a tiny or empty window. VolumeAt divides by the
    // scaled track width and relies on that.
    f.k = l.scale = std::max(fit(f.size), 0.05f);
    l.panel = {f.origin, f.size * f.k};
    l.title = f.origin + Vec2(0, f.size.y * 0.5f - f.band * 0.5f - 10) * f.k;
    return f;
}

SettingsScreen::Layout SettingsScreen::LayoutFor(Vec2 screen) const {
    // Hit-testing and drawing both come through here, so switching the page moves both at once.
    // The controls page needs controls_; without it the main page is laid out.
    if (open_ && page_ == Page::Controls && controls_ != nullptr) return ControlsLayoutFor(screen);
    Layout l;
    // Eight slots: left-handed, vibration, frame rate, effects, reduced motion, text size, the
    // volume, Done; in two columns the last four make the second.
    const Frame f = FrameFor(screen, 8, kPitch, l);
    const Vec2 origin = f.origin;
    const float k = f.k;
    const auto slot = [&](int i) { return f.Slot(i); };
    const auto put = [&](Control c, Vec2 center, Vec2 extent) {
        // The enum value is the index into the controls. A control that is never put gets no box
        // on this page, and HitTest passes over boxes without width.
        l.controls[static_cast<size_t>(c)] = Scaled(origin, k, center, extent);
    };
    const float right = kColumn * 0.5f, left = -kColumn * 0.5f;
    // Each label may take the row up to its control, less a gap.
    constexpr float kSwitch = 200, kChoice = 140, kStep = 130, kGap = 8;
    // The 30 covers the label's inset of 10 and a gap of 20 before the control. That leaves 620 -
    // 30 - 200 = 390 for a switch row and 620 - 30 - 390 - 16 = 184 beside three steps.
    constexpr float kSwitchRoom = kColumn - 30 - kSwitch, kStepsRoom = kColumn - 30 - 3 * kStep - 2 * kGap;
    // One entry per slot from 0 to 5, in the order of the label names in AddScreen. Moving a row
    // means changing this list, that one and the put or steps calls below.
    const float rooms[] = {kSwitchRoom, kSwitchRoom, kColumn - 30 - 2 * kChoice - kGap,
                           kStepsRoom,  kSwitchRoom, kStepsRoom};
    for (size_t i = 0; i < l.labels.size(); ++i) {
        l.labels[i] = origin + (slot(static_cast<int>(i)) + Vec2(left + 10, 0)) * k;
        l.labelRoom[i] = rooms[i] * k;
    }
    // Three steps from the right end of a row, the first of them leftmost.
    const auto steps = [&](Control first, int row) {
        // Counts from the right, so the enum value runs backwards: for effects, i = 0 puts
        // EffectsLow at 310 - 65 = 245 and i = 2 puts EffectsAuto at 310 - 325 - 16 = -31. The
        // three controls must be consecutive in the enum.
        for (int i = 0; i < 3; ++i)
            put(static_cast<Control>(static_cast<int>(first) + 2 - i),
                slot(row) +
                    Vec2(right - kStep * (0.5f + static_cast<float>(i)) - kGap * static_cast<float>(i), 0),
                {kStep, kRow});
    };
    put(Control::LeftHanded, slot(0) + Vec2(right - kSwitch * 0.5f, 0), {kSwitch, kRow});
    put(Control::Haptics, slot(1) + Vec2(right - kSwitch * 0.5f, 0), {kSwitch, kRow});
    put(Control::FrameCap60, slot(2) + Vec2(right - kChoice * 0.5f, 0), {kChoice, kRow});
    put(Control::FrameCap30, slot(2) + Vec2(right - kChoice * 1.5f - kGap, 0), {kChoice, kRow});
    steps(Control::EffectsAuto, 3);
    put(Control::ReducedMotion, slot(4) + Vec2(right - kSwitch * 0.5f, 0), {kSwitch, kRow});
    steps(Control::TextSize100, 5);
    // The volume: its steps at the ends, the bar between with the name and value over its track.
    put(Control::VolumeDown, slot(6) + Vec2(left + kRow * 0.5f, 0), {kRow, kRow});
    put(Control::VolumeUp, slot(6) + Vec2(right - kRow * 0.5f, 0), {kRow, kRow});
    // What the two square buttons leave, less 20 on either side: 620 - 224 - 40 = 356.
    const float bar = kColumn - 2 * kRow - 40;
    put(Control::VolumeBar, slot(6), {bar, kRow});
    // The knob's middle reaches the track's ends, so both ends of the range are easy to hit.
    constexpr float kTrackDrop = 26;
    // The track is 60 shorter than the bar that takes the press, so a finger may land 30 units
    // beyond either end and still set 0 or 100.
    l.volumeTrack = Scaled(origin, k, slot(6) - Vec2(0, kTrackDrop), {bar - 60, 24});
    l.volumeLabel = origin + (slot(6) + Vec2(-bar * 0.5f + 12, kTrackDrop + 4)) * k;
    l.volumeValue = origin + (slot(6) + Vec2(bar * 0.5f - 12, kTrackDrop + 4)) * k;
    l.volumeRoom = (bar - 24) * k;
    const Vec2 last = slot(7) + Vec2(0, l.twoColumns ? 0.0f : -10.0f);
    // With no key bindings to edit, Done stands alone in the middle and the Controls button gets
    // no box, so it cannot be pressed. AddScreen makes the same test before drawing it.
    if (controls_ == nullptr) {
        put(Control::Done, last, {360, kRow});
        return l;
    }
    // "Controls" shares Done's row: a row more would not fit a phone held sideways.
    const float half = (kColumn - 40) * 0.5f;
    // Each button is 290 wide with 40 between them, and together they span the column.
    put(Control::Controls, last + Vec2(left + half * 0.5f, 0), {half, kRow});
    put(Control::Done, last + Vec2(right - half * 0.5f, 0), {half, kRow});
    return l;
}

SettingsScreen::Layout SettingsScreen::ControlsLayoutFor(Vec2 screen) const {
    // One row per action and one for Defaults and Back: four to a column where two stand.
    constexpr int kRows = GameControls::kActionCount + 1;
    constexpr float kControlsPitch = 130;
    Layout l;
    const Frame f = FrameFor(screen, kRows, kControlsPitch, l);
    const Vec2 origin = f.origin;
    const float k = f.k;
    const auto slot = [&](int i) { return f.Slot(i); };
    const auto put = [&](Control c, Vec2 center, Vec2 extent) {
        l.controls[static_cast<size_t>(c)] = Scaled(origin, k, center, extent);
    };
    const float right = kColumn * 0.5f, left = -kColumn * 0.5f;
    constexpr float kKeyWidth = 330;
    // The key button takes 330 and the margins 30, which leaves 260 units for the action's name.
    l.actionRoom = (kColumn - 30 - kKeyWidth) * k;
    for (int i = 0; i < GameControls::kActionCount; ++i) {
        l.actionLabels[static_cast<size_t>(i)] = origin + (slot(i) + Vec2(left + 10, 0)) * k;
        // Relies on the Bind controls standing in the enum in the same order as
        // GameControls::Action, without gaps. Activate and AddControlsPage use the same offset.
        put(static_cast<Control>(static_cast<int>(Control::BindLeft) + i),
            slot(i) + Vec2(right - kKeyWidth * 0.5f, 0), {kKeyWidth, kRow});
    }
    const float half = (kColumn - 40) * 0.5f;
    const Vec2 last = slot(kRows - 1);
    put(Control::ControlsDefaults, last + Vec2(left + half * 0.5f, 0), {half, kRow});
    put(Control::ControlsBack, last + Vec2(right - half * 0.5f, 0), {half, kRow});
    return l;
}

SettingsScreen::Control SettingsScreen::HitTest(Vec2 p, Vec2 screen) const {
    // While closed, the gear is the one thing that can be hit; the other controls are not even
    // laid out.
    if (!open_) return GearShown() && GearBox(screen).Contains(p) ? Control::Gear : Control::None;
    const Layout l = LayoutFor(screen);
    for (size_t i = 0; i < l.controls.size(); ++i)
        if (l.controls[i].size.x > 0 && l.controls[i].Contains(p)) return static_cast<Control>(i);
    return Control::None;
}

void SettingsScreen::VolumeAt(Vec2 p, Vec2 screen) {
    const Box track = LayoutFor(screen).volumeTrack;
    // The position along the track as 0 to 1. Clamping lets the finger slide past either end and
    // hold 0 or 100.
    const float u = std::clamp((p.x - (track.center.x - track.size.x * 0.5f)) / track.size.x, 0.0f, 1.0f);
    // Rounds to the nearest step: u = 0.47 is 4.7 steps, which becomes 5 and so a volume of 50.
    SetVolume(static_cast<int>(std::lround(u * (100.0f / kVolumeStep))) * kVolumeStep);
}

void SettingsScreen::Activate(Control c) {
    const int v = values_.volume;
    switch (c) {
        case Control::Gear:
            Open();
            break;
        case Control::LeftHanded:
            SetLeftHanded(!values_.leftHanded);
            break;
        case Control::Haptics:
            SetHaptics(!values_.haptics);
            break;
        case Control::FrameCap30:
            SetFrameCap(30);
            break;
        case Control::FrameCap60:
            SetFrameCap(60);
            break;
        case Control::VolumeDown:  // to the step below, from anywhere between steps
            // Taking one off before the whole division makes an exact step move down: 50 gives 49
            // / 10 * 10 = 40, and 47 gives 40 as well.
            SetVolume(v <= 0 ? 0 : (v - 1) / kVolumeStep * kVolumeStep);
            break;
        case Control::VolumeUp:
            // Drops to the step at or below, then adds one: 47 and 40 both give 50. From 100 it
            // asks for 110, which SetVolume clamps.
            SetVolume(v / kVolumeStep * kVolumeStep + kVolumeStep);
            break;
        case Control::ReducedMotion:
            SetReducedMotion(!values_.reducedMotion);
            break;
        case Control::TextSize100:
        case Control::TextSize125:
        case Control::TextSize150:
            // The distance from the first text size control is the index into kTextSizes.
            SetTextSize(kTextSizes[static_cast<int>(c) - static_cast<int>(Control::TextSize100)]);
            break;
        case Control::EffectsAuto:
        case Control::EffectsFull:
        case Control::EffectsLow:
            SetEffects(
                static_cast<EffectsMode>(static_cast<int>(c) - static_cast<int>(Control::EffectsAuto)));
            break;
        case Control::Done:
            Close();
            break;
        case Control::Controls:
            if (controls_ != nullptr) page_ = Page::Controls;
            break;
        case Control::BindLeft:
        case Control::BindRight:
        case Control::BindUp:
        case Control::BindDown:
        case Control::BindPause:
        case Control::BindConfirm:
        case Control::BindBack:
            // The key itself arrives later through KeyPressed. Pressing another action's button
            // meanwhile moves the wait to that action.
            awaiting_ =
                static_cast<GameControls::Action>(static_cast<int>(c) - static_cast<int>(Control::BindLeft));
            break;
        case Control::ControlsDefaults:
            // A wait must end here, or the next key would change a binding just after the defaults
            // came back.
            awaiting_.reset();
            if (controls_ != nullptr) {
                controls_->ResetToDefaults();
                controls_->Save(settings_);
            }
            break;
        case Control::ControlsBack:
            awaiting_.reset();
            page_ = Page::Main;
            break;
        case Control::VolumeBar:  // set while the finger is on it
        case Control::None:
        case Control::Count:
            break;
    }
}

// Returns whether the event is used up here. An open screen takes a press anywhere, also beside
// its controls; a closed one takes a press on the gear alone. The volume bar answers on the press
// itself, without waiting for the release.
bool SettingsScreen::PointerDown(Vec2 p, Vec2 screen, int64_t id) {
    if (press_ != Control::None) return open_;  // a second finger changes nothing
    press_ = HitTest(p, screen);
    pressId_ = id;
    if (press_ == Control::VolumeBar) VolumeAt(p, screen);
    return open_ || press_ != Control::None;
}

bool SettingsScreen::PointerMove(Vec2 p, Vec2 screen, int64_t id) {
    // The bar keeps the finger that pressed it even when it slides off the box, since just the
    // pointer's id is compared.
    if (press_ == Control::VolumeBar && id == pressId_ && open_) VolumeAt(p, screen);
    return open_ || press_ != Control::None;
}

// A release by another finger leaves the press alone. press_ is cleared before Activate, so the
// control's action starts with no press pending.
bool SettingsScreen::PointerUp(Vec2 p, Vec2 screen, int64_t id) {
    if (press_ == Control::None || id != pressId_) return open_;
    const Control pressed = press_;
    press_ = Control::None;
    // Like any button: down and up on it. Sliding off lets it go.
    if (HitTest(p, screen) == pressed) Activate(pressed);
    // Stays true even if Activate has just closed the screen, so the release that pressed Done is
    // not passed on to the pause control or the game.
    return true;
}

// Offer has to come first, so that the pause button is hidden under an end screen before this
// event can reach it. An event not taken here goes on to the pause control.
void SettingsScreen::Route(PointerRouter& router, PointerPhase change, Vec2 position, Vec2 screen, bool touch,
                           int64_t id) {
    Offer();
    bool mine = false;
    switch (change) {
        case PointerPhase::Down:
            mine = PointerDown(position, screen, id);
            break;
        case PointerPhase::Move:
            mine = PointerMove(position, screen, id);
            break;
        case PointerPhase::Up:
            mine = PointerUp(position, screen, id);
            break;
    }
    if (!mine) pause_.Route(router, change, position, screen, touch, id);
    // Tested after both handlers, so a tap that opens the screen, from the gear or from the pause,
    // cancels the router within the same event.
    if (open_) router.Cancel();
}

// Undoes one level at a time: the wait for a key, then the controls page, then the screen, and at
// last the pause. With an end screen up and no pause running it does nothing, but an existing
// pause can still be ended.
void SettingsScreen::Back() {
    if (open_ && awaiting_)
        awaiting_.reset();
    else if (open_ && page_ == Page::Controls)
        page_ = Page::Main;
    else if (open_)
        Close();
    else if (pause_.paused() || !EndScreenUp())
        pause_.Toggle();
}

// The pause control gets no time while the screen is open, so whatever it advances stands still
// until the screen is closed.
bool SettingsScreen::Advance(float realDeltaTime) {
    if (open_) return false;
    return pause_.Advance(engine_, realDeltaTime);
}

// Later entries lie over earlier ones, so the screen covers the pause interface. The gear and the
// screen never appear together, because GearShown is false while open.
void SettingsScreen::AddUi(DrawList& list, Vec2 screen) const {
    Offer();
    pause_.AddUi(list, screen);
    if (GearShown()) AddGear(list, screen);
    if (open_) AddScreen(list, screen);
}

void SettingsScreen::AddGear(DrawList& list, Vec2 screen) const {
    const Box b = GearBox(screen);
    const Vec2 c = b.center;
    const float s = gearSize;
    const Color ink{1, 1, 1, press_ == Control::Gear ? 1.0f : 0.92f};
    list.AddRect(
        {c, b.size, {0.05f, 0.06f, 0.1f, press_ == Control::Gear ? 0.75f : 0.45f}, 1.0f, s * 0.22f, false});
    // A cog from what the UI has: a disc, four square teeth on two bars, four round ones between.
    list.AddRect({c, Vec2(s * 0.66f, s * 0.15f), ink, 1.0f, s * 0.03f, false});
    list.AddRect({c, Vec2(s * 0.15f, s * 0.66f), ink, 1.0f, s * 0.03f, false});
    // Taken along both axes, this puts the round teeth about 0.28 s from the middle, just beyond
    // the disc's radius of 0.24 s.
    const float d = s * 0.2f;
    for (const Vec2 dir : {Vec2(1, 1), Vec2(-1, 1), Vec2(1, -1), Vec2(-1, -1)})
        list.AddRect({c + dir * d, Vec2(s * 0.15f), ink, 1.0f, 0.0f, true});
    list.AddRect({c, Vec2(s * 0.48f), ink, 1.0f, 0.0f, true});
    // The hub's hole is an opaque dark disc, so it has to be added last.
    list.AddRect({c, Vec2(s * 0.2f), {0.11f, 0.12f, 0.17f, 1}, 1.0f, 0.0f, true});
}

float SettingsScreen::textScale() const {
    return static_cast<float>(values_.textSize) / 100.0f;
}

void SettingsScreen::AddScreen(DrawList& list, Vec2 screen) const {
    const Layout l = LayoutFor(screen);
    const float k = l.scale;
    const float ts = textScale();
    const float text = kText * k * ts;
    // A text in its control's box, fitted to it.
    const auto inside = [&](Control c, float size, const std::string& words, const Color& color) {
        // Eight percent of the width stays free as a margin, also at the largest text size; a
        // longer text shrinks instead.
        list.AddText({l[c].center, Fitted(words, size * k * ts, l[c].size.x * 0.92f), words, color,
                      TextAlign::Center});
    };
    const auto shade = [&](Control c, const Color& normal) { return press_ == c ? kPressed : normal; };
    const auto box = [&](Control c, const Color& color, float radius) {
        list.AddRect({l[c].center, l[c].size, color, 1.0f, radius * k, false});
    };

    list.AddRect({screen * 0.5f, screen, {0.02f, 0.03f, 0.06f, 0.8f}, 1.0f, 0.0f, false});
    list.AddRect({l.panel.center, l.panel.size, {0.09f, 0.11f, 0.16f, 0.98f}, 1.0f, 36 * k, false});
    if (page_ == Page::Controls && controls_ != nullptr) {
        // The dimmed background and the panel are shared by both pages and are already in the list
        // at this point.
        AddControlsPage(list, screen, l);
        return;
    }
    list.AddText({l.title, 60 * k * ts, TextOf(engine_, "SettingsTitle"), kInk, TextAlign::Center});
    // Which build this is, for a bug report: small, in the panel's top corner.
    const Vec2 corner = l.panel.center + l.panel.size * 0.5f - Vec2(30, 34) * k;
    list.AddText({corner, 24 * k, TextOf(engine_, "SettingsVersion", {{"version", VersionText()}}), kDim,
                  TextAlign::Right});

    const char* labels[] = {"SettingsLeftHanded", "SettingsVibration",     "SettingsFrameRate",
                            "SettingsEffects",    "SettingsReducedMotion", "SettingsTextSize"};
    const TextMetrics& metrics = TextMetrics::Default();
    for (size_t i = 0; i < l.labels.size(); ++i) {
        // Bigger text takes a second line before it runs into its control.
        const std::string words = metrics.Wrap(TextOf(engine_, labels[i]), text, l.labelRoom[i]);
        list.AddText({l.labels[i], Fitted(words, text, l.labelRoom[i]), words, kInk, TextAlign::Left});
    }

    // On/off switches: a track with the knob at the "on" end, the state written beside it.
    for (const auto& [c, on] :
         {std::pair{Control::LeftHanded, values_.leftHanded}, std::pair{Control::Haptics, values_.haptics},
          std::pair{Control::ReducedMotion, values_.reducedMotion}}) {
        const Box& b = l[c];
        // In a switch box of 200 x 112 the track is 180 x 80.6. The knob is 64.5 across and moves
        // 49.7 to either side, which leaves an even margin at the end and above.
        const Vec2 track(b.size.x * 0.9f, b.size.y * 0.72f);
        list.AddRect({b.center, track, shade(c, on ? kAccent : kControl), 1.0f, track.y * 0.5f, false});
        const float knob = track.y * 0.8f;
        const float travel = (track.x - track.y) * 0.5f;
        list.AddRect({b.center + Vec2(on ? travel : -travel, 0), Vec2(knob), kInk, 1.0f, 0.0f, true});
        const std::string state = TextOf(engine_, on ? "On" : "Off");
        // The word stands on the side the knob has left, and its room is the track without the
        // knob and 8 units of air.
        list.AddText({b.center + Vec2(on ? -travel * 0.55f : travel * 0.55f, 0),
                      Fitted(state, 32 * k * ts, track.x - knob - 8 * k), state, kInk, TextAlign::Center});
    }

    // A row of choices, the chosen one lit.
    const auto choice = [&](Control c, bool chosen, const std::string& words) {
        box(c, shade(c, chosen ? kAccent : kControl), 20);
        inside(c, kText, words, chosen ? kInk : kDim);
    };
    for (const int fps : {30, 60})
        choice(fps == 30 ? Control::FrameCap30 : Control::FrameCap60, values_.frameCap == fps,
               TextOf(engine_, "SettingsFrameCap", {{"fps", std::to_string(fps)}}));
    // In the order of the EffectsMode values and of the controls from EffectsAuto, since the loop
    // uses one index for both.
    const char* modes[] = {"SettingsEffectsAuto", "SettingsEffectsFull", "SettingsEffectsLow"};
    for (size_t i = 0; i < std::size(modes); ++i)
        choice(static_cast<Control>(static_cast<size_t>(Control::EffectsAuto) + i),
               static_cast<size_t>(values_.effects) == i, TextOf(engine_, modes[i]));
    for (size_t i = 0; i < std::size(kTextSizes); ++i)
        choice(static_cast<Control>(static_cast<size_t>(Control::TextSize100) + i),
               values_.textSize == kTextSizes[i],
               TextOf(engine_, "SettingsTextSizeStep", {{"percent", std::to_string(kTextSizes[i])}}));

    // The volume's name and value over its track, smaller than the row labels to leave it room.
    const float small = 32 * k * ts;
    const std::string value =
        TextOf(engine_, "SettingsVolumeValue", {{"volume", std::to_string(values_.volume)}});
    // The value is measured first and keeps its full size; the name takes what remains after a gap
    // of 16 and shrinks if it must. The floor of zero keeps that room from turning negative.
    const float valueWidth = metrics.Width(value, small);
    const std::string name = TextOf(engine_, "SettingsVolume");
    const float nameRoom = std::max(l.volumeRoom - valueWidth - 16 * k, 0.0f);
    list.AddText({l.volumeLabel, Fitted(name, small, nameRoom), name, kInk, TextAlign::Left});
    list.AddText({l.volumeValue, small, value, kInk, TextAlign::Right});
    for (const Control c : {Control::VolumeDown, Control::VolumeUp}) {
        box(c, shade(c, kControl), 20);
        const Vec2 at = l[c].center;
        list.AddRect({at, Vec2(40, 9) * k, kInk, 1.0f, 3 * k, false});
        // The plus is the minus with an upright bar added over it.
        if (c == Control::VolumeUp) list.AddRect({at, Vec2(9, 40) * k, kInk, 1.0f, 3 * k, false});
    }
    const Box& track = l.volumeTrack;
    const float u = static_cast<float>(values_.volume) / 100.0f;
    list.AddRect({track.center, track.size, kControl, 1.0f, track.size.y * 0.5f, false});
    // The same shape again in the accent colour, with u as the filled share in place of the full
    // 1.0.
    list.AddRect({track.center, track.size, kAccent, u, track.size.y * 0.5f, false});
    // The track's middle stands for 50: a volume of 70 puts the knob 0.2 of the track's width to
    // the right. This is the inverse of the mapping in VolumeAt.
    const Vec2 knob(track.center.x + (u - 0.5f) * track.size.x, track.center.y);
    list.AddRect({knob, Vec2(56 * k), press_ == Control::VolumeBar ? kPressed : kInk, 1.0f, 0.0f, true});

    box(Control::Done, shade(Control::Done, kAccent), 28);
    inside(Control::Done, 44, TextOf(engine_, "Done"), kInk);
    if (controls_ != nullptr) {
        box(Control::Controls, shade(Control::Controls, kControl), 28);
        inside(Control::Controls, 44, TextOf(engine_, ControlsText::kControls), kInk);
    }
}

// Uses controls_ without a test, so it may be called only when that is set, as AddScreen makes
// sure. The layout must be the one for the controls page.
void SettingsScreen::AddControlsPage(DrawList& list, Vec2, const Layout& l) const {
    const float k = l.scale;
    const float ts = textScale();
    const auto inside = [&](Control c, float size, const std::string& words, const Color& color) {
        list.AddText({l[c].center, Fitted(words, size * k * ts, l[c].size.x * 0.92f), words, color,
                      TextAlign::Center});
    };
    const auto shade = [&](Control c, const Color& normal) { return press_ == c ? kPressed : normal; };
    const auto box = [&](Control c, const Color& color, float radius) {
        list.AddRect({l[c].center, l[c].size, color, 1.0f, radius * k, false});
    };
    list.AddText({l.title, 60 * k * ts, TextOf(engine_, ControlsText::kControls), kInk, TextAlign::Center});
    for (int i = 0; i < GameControls::kActionCount; ++i) {
        const auto action = static_cast<GameControls::Action>(i);
        const auto c = static_cast<Control>(static_cast<int>(Control::BindLeft) + i);
        const std::string name = TextOf(engine_, ControlsText::kActions[static_cast<size_t>(i)]);
        list.AddText({l.actionLabels[static_cast<size_t>(i)], Fitted(name, kText * k * ts, l.actionRoom),
                      name, kInk, TextAlign::Left});
        // An empty awaiting_ equals no action, so with no wait running no button is lit.
        const bool waiting = awaiting_ == action;
        box(c, shade(c, waiting ? kAccent : kControl), 20);
        // Two keys at most fit the button; the rest are counted.
        std::string keys = controls_->KeysLabel(action, TextOf(engine_, ControlsText::kNoKey));
        if (const size_t second = keys.find(", "); second != std::string::npos) {
            // Cuts before the third key and counts the separators from there on: "A, B, C, D"
            // keeps "A, B" and reports 2 more. With one or two keys the label stays whole.
            if (const size_t third = keys.find(", ", second + 2); third != std::string::npos)
                keys = TextOf(engine_, ControlsText::kMoreKeys,
                              {{"keys", keys.substr(0, third)},
                               {"more", std::to_string(std::count(keys.begin() + static_cast<long>(third),
                                                                  keys.end(), ','))}});
        }
        // The prompt replaces the key names while this action waits, and they return when the wait
        // ends by a key or by cancelling.
        inside(c, 32, waiting ? TextOf(engine_, ControlsText::kPressAKey) : keys, waiting ? kInk : kDim);
    }
    box(Control::ControlsDefaults, shade(Control::ControlsDefaults, kControl), 28);
    inside(Control::ControlsDefaults, 44, TextOf(engine_, ControlsText::kDefaults), kInk);
    box(Control::ControlsBack, shade(Control::ControlsBack, kAccent), 28);
    inside(Control::ControlsBack, 44, TextOf(engine_, ControlsText::kBack), kInk);
}

}  // namespace coil
