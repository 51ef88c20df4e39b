#include "app/HostDriver.h"

#include "app/Session.h"
#include "app/SettingsScreen.h"
#include "grid/GridElement.h"
#include "match/Match.h"
#include "match/Player.h"
#include "platform/core/Engine.h"
#include "platform/render/SceneView.h"
#include "platform/ui/Canvas.h"
#include "snake/Snake.h"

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

PointerChange ChangeOf(PointerPhase phase) {
    return phase == PointerPhase::Down   ? PointerChange::Down
           : phase == PointerPhase::Move ? PointerChange::Move
                                         : PointerChange::Up;
}

}  // namespace

HostDriver::HostDriver(Session& session)
    : engine_(session.engine()),
      router_(engine_),
      settings_(std::make_unique<SettingsScreen>(engine_, session.settings(), pause_)),
      clock_(engine_.time().fixedDeltaTime) {
    ui_.logical = engine_.screenSize;
    pending_.screen = engine_.screenSize;
    settings_->onChanged = [this](const SettingsValues& v) {
        router_.leftHanded = v.leftHanded;
        if (apply_) apply_(v);
    };
    router_.leftHanded = settings_->values().leftHanded;
}

HostDriver::~HostDriver() = default;

void HostDriver::OnSettings(std::function<void(const SettingsValues&)> apply) {
    apply_ = std::move(apply);
    settings_->onChanged(settings_->values());
}

const UiLayout& HostDriver::Fit(const ScreenMetrics& screen, const UiFloors& floors) {
    UiNeeds needs;
    if (const Canvas* c = engine_.FindObjectOfType<Canvas>(true)) needs = NeedsOf(*c, pause_.buttonSize);
    ui_ = UiLayout::Compute(screen, needs, floors);
    engine_.screenSize = ui_.logical;
    engine_.safeInsets = ui_.safe;
    pause_.safe = ui_.safe;
    pending_.screen = ui_.logical;
    return ui_;
}

bool HostDriver::Halted() const {
    return pause_.paused() || settings_->open();
}

void HostDriver::Handle(const WindowEvents& ev) {
    if (ev.focusLost) pause_.Pause(PauseControl::Reason::FocusLost);
    if (ev.backgrounded) pause_.Pause(PauseControl::Reason::Background);
    if (ev.backPressed) settings_->Back();
    for (const PointerEvent& p : ev.pointers) {
        const StepPointer sp{ChangeOf(p.phase), p.position / ui_.scale, p.isTouch, p.id};
        if (Halted())
            settings_->Route(router_, sp.change, sp.point, ui_.logical, sp.touch, sp.id);  // resume, settings
        else
            pending_.pointers.push_back(sp);
    }
    pending_.keyAxes = ev.keyAxes;
    pending_.padAxes = ev.stickAxes;
    // Focus or Escape may have paused with no pointer event.
    if (Halted()) {
        router_.Cancel();
        pending_.pointers.clear();
        clock_.Halt();
    }
}

void HostDriver::Deliver(const StepInput& in) {
    for (const StepPointer& p : in.pointers)
        settings_->Route(router_, p.change, p.point, in.screen, p.touch, p.id);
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
        if (Player* p = engine_.FindObjectOfType<Player>()) {
            player_ = p;
            runStart_ = frameCount_;
        }
    const bool ran = settings_->Advance(clock_.step());
    if (ran) ++frameCount_;
    return ran;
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
    HideWorldTextsUnderUi(list, ui_.logical, sceneUi);
    ScaleUi(list, ui_.scale);
}

uint64_t HostDriver::PositionChecksum(Engine& engine) {
    uint64_t h = 1469598103934665603ULL;
    for (const Snake* s : Match::Of(engine).snakes.snakes())
        for (const auto& e : s->gridElements) {
            if (!e) continue;
            const Vec3 p = e->transform()->position();
            const auto* bytes = reinterpret_cast<const unsigned char*>(&p);
            for (size_t i = 0; i < sizeof p; ++i) h = (h ^ bytes[i]) * 1099511628211ULL;
        }
    return h;
}

}  // namespace coil
