#include "app/HostDriver.h"

#include <algorithm>

#include "app/Session.h"
#include "app/SettingsScreen.h"
#include "flow/Player.h"
#include "grid/GridElement.h"
#include "platform/content/TextTable.h"
#include "platform/core/Engine.h"
#include "platform/render/SceneView.h"
#include "platform/replay/Replay.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UiRect.h"
#include "snake/Snake.h"
#include "snake/SnakeRegistry.h"

namespace coil {

namespace {

void ScaleUi(DrawList& list, float scale) {
    for (auto& item : list.ui) {
        if (item.isText) {
            item.text.position *= scale;
            item.text.pixelHeight *= scale;
        } else {
            item.rect.position *= scale;
            item.rect.size *= scale;
            item.rect.cornerRadius *= scale;
        }
    }
}

// The pointer a focus press taps with: no finger or mouse has it.
constexpr int64_t kFocusPointer = -7;

}  // namespace

HostDriver::HostDriver(Session& session, const SettingsValues& defaults)
    : engine_(session.engine()),
      controls_(std::make_unique<GameControls>()),
      router_(engine_),
      settings_(std::make_unique<SettingsScreen>(engine_, session.settings(), pause_, nullptr, defaults)),
      clock_(engine_.time().fixedDeltaTime) {
    controls_->Load(session.settings(), Settings::LogToStderr);
    settings_->SetControls(controls_.get());
    ui_.logical = engine_.screenSize;
    pending_.screen = engine_.screenSize;
    settings_->onChanged = [this](const SettingsValues& v) {
        router_.leftHanded = v.leftHanded;
        ApplyTextSize();
        if (apply_) apply_(v);
    };
    router_.leftHanded = settings_->values().leftHanded;
    pause_.words = {TextOf(engine_, "Paused"), TextOf(engine_, "TapToResume"), TextOf(engine_, "Settings")};
}

HostDriver::~HostDriver() = default;

void HostDriver::OnSettings(std::function<void(const SettingsValues&)> apply) {
    apply_ = std::move(apply);
    settings_->onChanged(settings_->values());
}

void HostDriver::ApplyTextSize() {
    // At once, even while the game stands still under the settings screen.
    Canvas* c = engine_.FindObjectOfType<Canvas>(true);
    const float before = c != nullptr ? c->textScale() : 1.0f;
    if (c != nullptr) c->ScaleTexts(engine_.textScale);
    if (fitted_) Fit(fitted_->first, fitted_->second);
    if (c != nullptr && before != engine_.textScale)
        c->Layout(engine_.screenSize, engine_.safeInsets, engine_.mirrorUi);
}

const UiLayout& HostDriver::Fit(const ScreenMetrics& screen, const UiFloors& floors) {
    fitted_.emplace(screen, floors);
    UiNeeds needs;
    if (const Canvas* c = engine_.FindObjectOfType<Canvas>(true)) needs = NeedsOf(*c, pause_.buttonSize);
    UiFloors raised = floors;
    raised.text *= engine_.textScale;
    ui_ = UiLayout::Compute(screen, needs, raised);
    engine_.screenSize = ui_.logical;
    engine_.safeInsets = ui_.safe;
    pause_.safe = ui_.safe;
    pending_.screen = ui_.logical;
    return ui_;
}

bool HostDriver::Halted() const {
    return pause_.paused() || settings_->open();
}

void HostDriver::Handle(const WindowEvents& raw) {
    WindowEvents ev = raw;
    if (settings_->AwaitingKey()) {
        // The controls page waits for a key: the first one pressed is its, and nothing else's.
        auto& c = ev.controls;
        const auto key =
            std::find_if(c.begin(), c.end(), [](const ControlEvent& e) { return e.down && !e.repeat; });
        if (key != c.end()) {
            settings_->KeyPressed(key->path);
            if (!settings_->AwaitingKey()) c.erase(key);
        }
    }
    controls_->Translate(ev);
    if (ev.focusLost || ev.backgrounded) controls_->Release();
    if (ev.focusLost) pause_.Pause(PauseControl::Reason::FocusLost);
    if (ev.backgrounded) pause_.Pause(PauseControl::Reason::Background);
    if (ev.backPressed) settings_->Back();
    if (!ev.pointers.empty()) focus_.Hide();  // touch and mouse look as they always have
    for (const PointerEvent& p : ev.pointers) {
        const StepPointer sp{p.phase, p.position / ui_.scale, p.isTouch, p.id};
        if (Halted())
            settings_->Route(router_, sp.phase, sp.point, ui_.logical, sp.touch, sp.id);  // resume, settings
        else
            pending_.pointers.push_back(sp);
    }
    for (const MenuKey key : ev.menuKeys) MenuKeyPressed(key);
    pending_.keyAxes = ev.keyAxes;
    pending_.padAxes = ev.stickAxes;
    // Focus or Escape may have paused with no pointer event.
    if (Halted()) {
        router_.Cancel();
        pending_.pointers.clear();
        clock_.Halt();
    }
}

bool HostDriver::MenuMode() const {
    return Halted() || settings_->EndScreenUp() || players_.Active(engine_) == nullptr ||
           engine_.time().timeScale == 0.0f;
}

std::vector<FocusTarget> HostDriver::FocusTargets() const {
    std::vector<FocusTarget> out;
    const Vec2 screen = ui_.logical;
    const auto add = [&](std::string id, Vec2 center, Vec2 size) {
        out.push_back({std::move(id), center, size, center});
    };
    if (settings_->open()) {
        const SettingsScreen::Layout l = settings_->LayoutFor(screen);
        for (size_t i = 0; i < l.controls.size(); ++i) {
            const auto c = static_cast<SettingsScreen::Control>(i);
            // The bar follows a finger; its two step buttons do the same by key.
            if (c == SettingsScreen::Control::Gear || c == SettingsScreen::Control::VolumeBar) continue;
            if (l.controls[i].size.x > 0)
                add("settings/" + std::to_string(i), l.controls[i].center, l.controls[i].size);
        }
        return out;
    }
    if (pause_.paused()) {
        // Any press but on "Settings" resumes: the panel that says so stands for it.
        add("pause/resume", screen * 0.5f + Vec2(0, 8), {440, 250});
        if (pause_.onSettings)
            add("pause/settings", pause_.SettingsButtonCenter(screen), pause_.settingsButtonSize);
        return out;
    }
    if (settings_->GearShown()) {
        const SettingsScreen::Box gear = settings_->GearBox(screen);
        add("gear", gear.center, gear.size);
    }
    std::vector<Button*> buttons;
    engine_.FindObjectsOfType(buttons);
    for (Button* b : buttons) {
        const UiRect* rect = b->gameObject()->GetComponent<UiRect>();
        if (rect == nullptr) continue;
        const Vec2 center = rect->center(), size = glm::abs(rect->scaledSize());
        if (size.x <= 0 || size.y <= 0) continue;
        // A point of it that a tap would bring to it: not under another button, the gear or
        // the pause button. A control covered all over is not offered.
        std::optional<Vec2> free;
        for (int i = 0; i < 81 && !free; ++i) {
            const int gx = i % 9, gy = i / 9;
            // From the centre outwards.
            const Vec2 u((gx % 2 == 0 ? gx : -gx - 1) / 18.0f, (gy % 2 == 0 ? gy : -gy - 1) / 18.0f);
            const Vec2 p = center + u * size * 0.98f;
            if (Button::HitTest(engine_, p) != b || pause_.InButton(p, screen)) continue;
            if (settings_->GearShown() && settings_->GearBox(screen).Contains(p)) continue;
            free = p;
        }
        if (!free) continue;
        // The start screen's focus starts on starting.
        const bool start = b->targetType == "TapStart";
        out.push_back({"button/" + b->gameObject()->name, center, size, *free, start});
    }
    return out;
}

std::optional<FocusTarget> HostDriver::Focused() const {
    const std::vector<FocusTarget> targets = FocusTargets();
    if (const FocusTarget* t = focus_.Current(targets)) return *t;
    return std::nullopt;
}

void HostDriver::PressAt(Vec2 point) {
    for (const PointerPhase change : {PointerPhase::Down, PointerPhase::Up}) {
        if (Halted())
            settings_->Route(router_, change, point, ui_.logical, false, kFocusPointer);
        else
            pending_.pointers.push_back({change, point, false, kFocusPointer});
    }
}

void HostDriver::MenuKeyPressed(MenuKey key) {
    if (key == MenuKey::Pause) {
        // A pad's Start: leaves the settings for the game and pauses or resumes it.
        if (settings_->open()) {
            settings_->Close();
            pause_.Resume();
        } else {
            settings_->Back();
        }
        return;
    }
    const bool arrow =
        key == MenuKey::Up || key == MenuKey::Down || key == MenuKey::Left || key == MenuKey::Right;
    if (arrow && !MenuMode()) return;  // they steer
    const std::vector<FocusTarget> targets = FocusTargets();
    if (key != MenuKey::Confirm) {
        focus_.Move(key, targets);
        return;
    }
    if (const FocusTarget* t = focus_.Current(targets))
        PressAt(t->pressAt);
    else
        focus_.Move(key, targets);  // the first press shows where the focus is
}

void HostDriver::Deliver(const StepInput& in) {
    for (const StepPointer& p : in.pointers)
        settings_->Route(router_, p.phase, p.point, in.screen, p.touch, p.id);
    if (Halted()) {
        router_.Cancel();  // a tap on pause lets go of the stick at once
        return;
    }
    router_.SetKeyAxes(in.keyAxes);
    router_.SetPadAxes(in.padAxes);
    router_.Apply();
}

bool HostDriver::Step() {
    if (Halted()) return false;
    StepInput in = std::move(pending_);
    pending_ = StepInput{};
    pending_.screen = ui_.logical;
    pending_.keyAxes = in.keyAxes;  // held keys stay held until the next poll says otherwise
    pending_.padAxes = in.padAxes;
    in.screen = ui_.logical;
    if (onStep) onStep(in, stepCount_);
    Deliver(in);
    if (beforeFrame && !Halted()) beforeFrame();
    ++stepCount_;
    // A start tap makes the run's controller before the frame it goes in with.
    if (!player_)
        if (Player* p = players_.Active(engine_)) {
            player_ = p;
            runStart_ = frameCount_;
        }
    in.dt = clock_.step();
    return RunFrame(in, false);
}

bool HostDriver::Feed(const StepInput& recorded) {
    bool found = true;
    for (const Vec2 at : recorded.taps) {
        Button* b = Button::HitTest(engine_, at);
        if (b == nullptr) {
            found = false;
            continue;
        }
        b->Tap();
    }
    if (Joystick* stick = router_.joystick()) stick->ForceAxes(recorded.stick);
    if (!found) return false;  // the record and the game part here: no frame
    if (beforeFrame) beforeFrame();
    ++stepCount_;
    StepInput in = recorded;
    RunFrame(in, true);
    return true;
}

void HostDriver::Record(StepRecorder* recorder) {
    recorder_ = recorder;
    ButtonTaps& taps = engine_.GameOwned<ButtonTaps>();
    taps.noted = recorder != nullptr;
    taps.at.clear();
}

bool HostDriver::RunFrame(StepInput& in, bool fed) {
    if (!fed && Halted()) return false;
    if (recorder_ != nullptr) {
        in.stick = Vec2(0.0f);
        if (Joystick* stick = router_.joystick()) {
            // The game reads the snapped axes, so the record holds exactly what it read.
            stick->ForceAxes(SnapAxes(stick->axes()));
            in.stick = stick->axes();
        }
        std::vector<Vec2>& taps = engine_.GameOwned<ButtonTaps>().at;
        in.taps = std::move(taps);
        taps.clear();
        recorder_->BeforeFrame(in);
    }
    // A fed frame plays a record: the host's own controls (pause, settings) have no say in it.
    if (fed)
        engine_.Frame(in.dt);
    else if (!settings_->Advance(in.dt))
        return false;
    ++frameCount_;
    if (recorder_ != nullptr) recorder_->AfterFrame();
    return true;
}

int HostDriver::Advance(double realSeconds) {
    if (Halted()) {
        clock_.Halt();
        return 0;
    }
    const int due = clock_.Add(realSeconds);
    int ran = 0;
    for (int i = 0; i < due; ++i) {
        if (!Step()) {
            clock_.Halt();
            break;
        }
        ++ran;
    }
    return ran;
}

void HostDriver::BuildFrame(DrawList& list, bool interpolate) const {
    BuildDrawList(engine_, list, interpolate ? clock_.Alpha() : 1.0f);
    const size_t sceneUi = list.ui.size();
    settings_->AddUi(list, ui_.logical);
    if (focus_.shown()) {
        const std::vector<FocusTarget> targets = FocusTargets();
        if (const FocusTarget* t = focus_.Current(targets)) MenuFocus::AddRing(list, *t, ui_.logical);
    }
    HideWorldTextsUnderUi(list, ui_.logical, sceneUi);
    ScaleUi(list, ui_.scale);
}

Player* HostDriver::player() const {
    return players_.Active(engine_);
}

uint64_t HostDriver::PositionChecksum(Engine& engine) {
    return SnakeRegistry::Of(engine).PositionChecksum();
}

}  // namespace coil
