/*
 * Runs the tutorial as a chain of stages driven by ClickFood and by delayed calls. Start shows the
 * food stage; ClickFood then arms the rival watch, Update scans the bots, and a sighting schedules
 * EndLooking, which shows the rival stage. The next ClickFood schedules LeaderboardStage, the one
 * after it arms the kill watch, which leads to EndKilling, and the last one ends the tutorial.
 * ClickFood tells the stages apart by the two shown flags and by whether climbTheTop is active.
 */
#include "hud/MonoTutorial.h"

#include "bots/Bot.h"
#include "bots/LiveBots.h"
#include "flow/TapStart.h"
#include "food/FoodRegistry.h"
#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/physics/Bounds.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/UiRect.h"
#include "services/Progress.h"
#include "snake/Snake.h"

namespace coil {

namespace {

void SetActive(const Ref<UiRect>& r, bool on) {
    if (UiRect* u = r.get()) u->gameObject()->SetActive(on);
}

void SetActive(const Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.get()) o->SetActive(on);
}

// A missing element counts as 0 high, so the text distance then comes from the other height and
// kTextGap.
float Height(const Ref<UiRect>& r) {
    return r ? r->height() : 0.0f;
}

void SetTimeScale(Engine& engine, float scale) {
    engine.time().timeScale = scale;
}

}  // namespace

void MonoTutorial::Fields(FieldVisitor& v) {
    v.Field("background", background);
    v.Field("mask", mask);
    v.Field("foodText", foodText);
    v.Field("rivalsText", rivalsText);
    v.Field("climbTheTop", climbTheTop);
    v.Field("tapStart", tapStart);
    v.Field("killText", killText);
    v.Field("scope", scope);
}

// The names here must match the strings given to Invoke in Scan and ClickFood, since a delayed
// call is identified by its name alone.
bool MonoTutorial::CallOperation(std::string_view name) {
    if (name == "ClickFood") {
        ClickFood();
    } else if (name == "LeaderboardStage") {
        LeaderboardStage();
    } else if (name == "EndLooking") {
        EndLooking();
    } else if (name == "EndKilling") {
        EndKilling();
    } else {
        return false;
    }
    return true;
}

void MonoTutorial::Start() {
    mainCamera = Camera::main(engine());
    bots = &LiveBots::Of(engine()).Bots;
    if (!Progress(engine().settings).tutorialCompleted()) BeginTutorial();
}

void MonoTutorial::ShowStartControl(bool on) {
    if (TapStart* t = tapStart.get()) t->gameObject()->SetActive(on);
}

Vec3 MonoTutorial::ScreenPoint(const Vec3& world) const {
    const Camera* cam = mainCamera.get();
    return cam != nullptr ? cam->WorldToScreenPoint(world) : Vec3(0.0f);
}

bool MonoTutorial::IsInView(const Vec3& point) const {
    const Camera* cam = mainCamera.get();
    // Without a camera nothing is in view, so Scan schedules no stage.
    if (cam == nullptr) return false;
    // A box whose two corners are the same point turns the box test into a point test.
    return Camera::TestPlanesAABB(cam->FrustumPlanes(), Bounds{point, point});
}

void MonoTutorial::PlaceText(UiRect& text, const Vec3& marker, float distance) const {
    const float h = engine().screenSize.y;
    const Vec3 shift(0.0f, distance, 0.0f);
    // On a screen 1000 high with distance 100, a marker at y 700 puts the text at 600 and one at
    // 300 puts it at 400, so the text moves toward the middle.
    text.transform()->SetPosition(marker.y > h * 0.5f ? marker - shift : marker + shift);
}

void MonoTutorial::BeginTutorial() {
    ShowStartControl(false);
    SetActive(background, true);
    SetActive(mask, true);
    SetActive(foodText, true);

    // Nearest the world origin by stored position; the first in map order wins a tie.
    const StaticFoodMap& foods = FoodRegistry::Of(engine()).staticPositions;
    const StaticFoodMap::Entry* nearest = nullptr;
    float best = 0.0f;
    for (const StaticFoodMap::Entry& e : foods) {
        // The squared distance gives the same order as the distance and needs no square root.
        const float d = glm::dot(e.position, e.position);
        if (nearest == nullptr || d < best) {
            nearest = &e;
            best = d;
        }
    }
    if (nearest == nullptr) {
        engine().Log("MonoTutorial: no static food to point at; the food field must start first");
        return;
    }
    if (!mask) return;
    const Vec3 s = ScreenPoint(nearest->position);
    mask->transform()->SetPosition(s);
    if (UiRect* text = foodText.get()) PlaceText(*text, s, Height(mask) + Height(foodText) + kTextGap);
}

void MonoTutorial::Update() {
    if (bots == nullptr) return;
    if (watchingForTarget) Scan(watchingForTarget, "EndKilling");
    if (watchingForRival) Scan(watchingForRival, "EndLooking");
}

// Every bot in view this frame schedules its own check; the last one in list order is spotted.
void MonoTutorial::Scan(bool& watching, const char* operation) {
    for (size_t i = 0; i < bots->size(); ++i) {
        const Bot* bot = (*bots)[i];
        const Snake* snake = bot->snakeInstance.get();
        // A bot without a snake, a head or a mesh has no position to point at and is passed over.
        if (snake == nullptr || !snake->head) continue;
        const MeshRenderer* mesh = snake->head->gameObject()->GetComponentInChildren<MeshRenderer>();
        if (mesh == nullptr) continue;
        Transform* t = mesh->transform();
        if (!IsInView(t->position())) continue;
        spottedBot = t;
        // Disarming here takes effect from the next Update, so the same sighting is not scheduled
        // again on each frame of the delay.
        watching = false;
        Invoke(operation, kLookDelay);
    }
}

bool MonoTutorial::CheckSpotted(bool& watching, Vec3& screenPoint) {
    // The snake died during the wait: nothing re-arms the watch.
    const Transform* t = spottedBot.get();
    if (t == nullptr) return false;
    screenPoint = ScreenPoint(t->position());
    const Vec2 size = engine().screenSize;
    const float w = size.x;
    const float h = size.y;
    // Central means the middle 60 percent of each axis: on a 1000 by 500 screen, x between 200 and
    // 800 and y between 100 and 400, limits excluded.
    const bool central = screenPoint.x > 2 * w / 10 && screenPoint.x < 8 * w / 10 &&
                         screenPoint.y > 2 * h / 10 && screenPoint.y < 8 * h / 10;
    // The bot may have moved during the delay. The view test is needed beside the screen range
    // because a point behind the camera has no meaningful projection and could still land inside
    // it.
    if (!central || !IsInView(t->position())) {
        watching = true;
        return false;
    }
    return true;
}

void MonoTutorial::EndLooking() {
    Vec3 s;
    if (!CheckSpotted(watchingForRival, s)) return;
    SetActive(background, true);
    SetActive(mask, true);
    SetActive(rivalsText, true);
    rivalsStageShown = true;
    if (UiRect* m = mask.get()) m->transform()->SetPosition(s);
    // Heights of 100 for the mask and 50 for the text give a distance of 100 + 50 + 25 = 175
    // pixels.
    if (UiRect* text = rivalsText.get()) PlaceText(*text, s, Height(mask) + Height(rivalsText) + kTextGap);
    SetTimeScale(engine(), 0.0f);
}

void MonoTutorial::EndKilling() {
    Vec3 s;
    if (!CheckSpotted(watchingForTarget, s)) return;
    // The mask stays where the rival stage put it.
    SetActive(background, true);
    SetActive(scope, true);
    SetActive(killText, true);
    SetActive(mask, true);
    killStageShown = true;
    if (UiRect* sc = scope.get()) sc->transform()->SetPosition(s);
    if (UiRect* text = killText.get()) PlaceText(*text, s, Height(scope) + Height(killText) + kTextGap);
    SetTimeScale(engine(), 0.0f);
}

// No flag is set for this stage: ClickFood recognises it by climbTheTop being active.
void MonoTutorial::LeaderboardStage() {
    SetActive(climbTheTop, true);
    SetActive(background, true);
    SetTimeScale(engine(), 0.0f);
}

void MonoTutorial::ClickFood() {
    // Each stage's branch returns, so one call dismisses one stage; the lines at the end run when
    // none of these three is showing.
    if (killStageShown) {
        killStageShown = false;
        SetActive(background, false);
        SetActive(scope, false);
        SetActive(killText, false);
        SetActive(mask, false);
        // The calls after this one still go through this object, so they rely on it outliving the
        // call to Destroy.
        engine().Destroy(gameObject());  // pending calls die with it
        SetTimeScale(engine(), 1.0f);
        Progress(engine().settings).CompleteTutorial();
        return;
    }
    if (climbTheTop && climbTheTop->activeSelf()) {
        SetActive(climbTheTop, false);
        SetActive(background, false);
        watchingForTarget = true;
        ShowStartControl(true);
        SetTimeScale(engine(), 1.0f);
        return;
    }
    if (rivalsStageShown) {
        rivalsStageShown = false;
        // Keeps Update from scheduling another EndLooking once the rival stage is dismissed.
        watchingForRival = false;
        SetActive(mask, false);
        SetActive(rivalsText, false);
        SetActive(background, false);
        Invoke("LeaderboardStage", kLeaderboardDelay);
        SetTimeScale(engine(), 1.0f);
        return;
    }
    // The food stage, or a tap while watching: arms the rival watch (again).
    SetActive(background, false);
    SetActive(mask, false);
    SetActive(foodText, false);
    watchingForRival = true;
    ShowStartControl(true);
}

}  // namespace coil
