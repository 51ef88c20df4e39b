#pragma once
// The settings screen: left-handed play, vibration, the frame cap, the drawing effects, reduced
// motion, the text size and the sound volume, opened
// from the paused screen's "Settings" button or from the gear shown on the start screen. It
// sits in front of the pause control: pointers reach it first, then the pause control, then
// the game. While it is open the game is not advanced and no tap reaches it. Every change is
// saved at once through the settings file's own entries and handed to the host to apply.
// Its "Controls" button opens a second page listing the game's bindings, where choosing one waits
// for the key that becomes it. Positions are UI pixels from the bottom-left, as for PauseControl.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/GameControls.h"
#include "platform/core/Math.h"
#include "platform/core/SceneLookup.h"
#include "platform/render/DrawList.h"
#include "platform/render/QualityStep.h"
#include "platform/ui/PauseControl.h"
#include "platform/ui/PointerRouter.h"

namespace coil {

class DeathScreen;
class Engine;
class Settings;
class TapStart;

struct SettingsValues {
    bool leftHanded = false;
    bool haptics = true;
    int frameCap = 60;  // 30 or 60
    int volume = 80;    // 0..100
    bool reducedMotion = false;
    // The settings file's "effects": 0 auto, 1 full, 2 low (QualityStep).
    EffectsMode effects = EffectsMode::Auto;
    int textSize = 100;  // per cent of the UI's authored text: 100, 125 or 150
    bool operator==(const SettingsValues&) const = default;
};

// The entries as the settings file holds them; a value the game does not know is named once
// through `log` and its default used, and the file is left as it is. `defaults` stand where
// the file has no entry (the page's own reduced-motion wish).
SettingsValues ReadSettingsValues(const Settings& settings,
                                  const std::function<void(const std::string&)>& log,
                                  const SettingsValues& defaults = {});

class SettingsScreen {
  public:
    enum class Control : uint8_t {
        None,
        Gear,
        LeftHanded,
        Haptics,
        FrameCap30,
        FrameCap60,
        VolumeDown,
        VolumeBar,
        VolumeUp,
        ReducedMotion,
        TextSize100,
        TextSize125,
        TextSize150,
        EffectsAuto,  // EffectsMode's order
        EffectsFull,
        EffectsLow,
        Done,
        Controls,  // opens the controls page
        // The controls page: one key button per action (GameControls::Action order), then its own two.
        BindLeft,
        BindRight,
        BindUp,
        BindDown,
        BindPause,
        BindConfirm,
        BindBack,
        ControlsDefaults,
        ControlsBack,
        Count
    };
    enum class Page : uint8_t { Main, Controls };
    struct Box {
        Vec2 center{0.0f};
        Vec2 size{0.0f};
        bool Contains(Vec2 p) const;
    };
    // Where everything goes on a screen of the given size: one column in portrait, two where
    // that gives bigger controls.
    struct Layout {
        float scale = 1.0f;  // of the design sizes below
        bool twoColumns = false;
        Box panel;
        Vec2 title{0.0f};
        std::array<Box, static_cast<size_t>(Control::Count)> controls{};
        // Left ends: left-handed, vibration, frame rate, effects, reduced motion, text size.
        std::array<Vec2, 6> labels{};
        std::array<float, 6> labelRoom{};  // the width each may take before its control
        // The volume's name and value stand over its track, inside the VolumeBar control.
        Vec2 volumeLabel{0.0f};  // left end
        Vec2 volumeValue{0.0f};  // right end
        float volumeRoom = 0.0f;
        Box volumeTrack;  // the drawn bar inside the VolumeBar control
        // The controls page: each action's name, at its left end.
        std::array<Vec2, GameControls::kActionCount> actionLabels{};
        float actionRoom = 0.0f;  // their width before the key buttons
        const Box& operator[](Control c) const { return controls[static_cast<size_t>(c)]; }
    };

    // Reads the entries; `log` names bad ones (default: the terminal).
    SettingsScreen(Engine& engine, Settings& settings, PauseControl& pause,
                   const std::function<void(const std::string&)>& log = {},
                   const SettingsValues& defaults = {});
    SettingsScreen(const SettingsScreen&) = delete;
    SettingsScreen& operator=(const SettingsScreen&) = delete;
    ~SettingsScreen();

    const SettingsValues& values() const { return values_; }
    // Each saves the entry and calls the hooks when the value changes; out-of-range values are
    // clamped to what the game knows.
    void SetLeftHanded(bool on);
    void SetHaptics(bool on);
    void SetFrameCap(int fps);
    void SetEffects(EffectsMode mode);
    void SetVolume(int volume);
    void SetReducedMotion(bool on);
    void SetTextSize(int percent);  // to the nearest step
    float textScale() const;        // the text size as a factor

    // After every change, with all values: the host applies them (stick side, haptics, cap).
    std::function<void(const SettingsValues&)> onChanged;
    // After a change of the volume, 0..100: for the sound.
    std::function<void(int)> onVolumeChanged;

    void Open();
    void Close();
    bool open() const { return open_; }
    Page page() const { return page_; }

    // The bindings the controls page shows and changes (saved in the same file); none: no page.
    void SetControls(GameControls* controls) { controls_ = controls; }
    // The controls page waits for the key of an action.
    bool AwaitingKey() const { return awaiting_.has_value(); }
    // The key pressed while waiting: Escape (or a pad's B) leaves the binding as it was; another
    // key becomes the action's key. A pad's other buttons are not keys: it waits on.
    void KeyPressed(const std::string& path);
    // The gear: on the start screen, while nothing covers it.
    bool GearShown() const;

    // The host's way in, in place of the pause control's own: see PauseControl::Route.
    void Route(PointerRouter& router, PointerPhase change, Vec2 position, Vec2 screen, bool touch,
               int64_t id = 0);
    // Escape / back: stops waiting for a key, or leaves the controls page, or closes the screen
    // if open, else pauses or resumes; on the end screen it
    // only resumes a game paused by other means (the window losing focus).
    void Back();
    // The end screen is up: the pause button is not offered and back does not pause.
    bool EndScreenUp() const;
    // One frame of the engine unless the screen is open or the game paused; true when it ran.
    bool Advance(float realDeltaTime);
    // The pause control's UI, the gear and, when open, the screen over everything.
    void AddUi(DrawList& list, Vec2 screen) const;

    Layout LayoutFor(Vec2 screen) const;
    Box GearBox(Vec2 screen) const;

    // The gear's centre from the top-left corner, below the pause button; square.
    Vec2 gearOffset{68, -168};
    float gearSize = 96;

  private:
    bool PointerDown(Vec2 position, Vec2 screen, int64_t id);
    bool PointerMove(Vec2 position, Vec2 screen, int64_t id);
    bool PointerUp(Vec2 position, Vec2 screen, int64_t id);
    Control HitTest(Vec2 position, Vec2 screen) const;
    void Activate(Control c);
    void VolumeAt(Vec2 position, Vec2 screen);
    void Changed();
    void Mirror();
    void Offer() const;
    void AddGear(DrawList& list, Vec2 screen) const;
    void AddScreen(DrawList& list, Vec2 screen) const;
    void AddControlsPage(DrawList& list, Vec2 screen, const Layout& l) const;
    Layout ControlsLayoutFor(Vec2 screen) const;
    // The panel and its title for `rows` rows of `pitch`, or four rows to a column in two
    // columns where that fits the screen larger; its Slot(i) is where row i stands.
    struct Frame;
    static Frame FrameFor(Vec2 screen, int rows, float pitch, Layout& l);

    Engine& engine_;
    Settings& settings_;
    PauseControl& pause_;
    SettingsValues values_;
    bool open_ = false;
    Page page_ = Page::Main;
    GameControls* controls_ = nullptr;
    std::optional<GameControls::Action> awaiting_;
    Control press_ = Control::None;  // what the pointer that is down belongs to
    int64_t pressId_ = 0;
    // Asked every frame: held, not looked for in the whole scene each time.
    mutable SceneLookup<DeathScreen> endScreen_{SceneLookup<DeathScreen>::Comes::WithScene};
    mutable SceneLookup<TapStart> tapStart_{SceneLookup<TapStart>::Comes::WithScene};
};

}  // namespace coil
