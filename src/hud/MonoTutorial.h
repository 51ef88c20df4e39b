#pragma once
// The first-run tutorial: points at a food item, a rival bot, the leaderboard and a bot to
// kill, one stage per tap, pausing the game (time scale 0) during the last three. Finishing
// it stores "tutorialCompleted" = 1 and it never starts again.
#include <vector>

#include "platform/core/GameObject.h"

namespace coil {

class Bot;
class Camera;
class TapStart;
class UiRect;

class MonoTutorial : public ComponentT<MonoTutorial> {
  public:
    static constexpr const char* kTypeName = "MonoTutorial";
    static constexpr float kLookDelay = 1.0f;         // "EndLooking", "EndKilling"
    static constexpr float kLeaderboardDelay = 5.0f;  // "LeaderboardStage"
    static constexpr float kTextGap = 25.0f;          // pixels between marker and text

    Ref<UiRect> background;
    Ref<UiRect> mask;
    Ref<UiRect> foodText;
    Ref<UiRect> rivalsText;
    Ref<GameObject> climbTheTop;
    Ref<TapStart> tapStart;
    Ref<UiRect> killText;
    Ref<UiRect> scope;

    Ref<Camera> mainCamera;
    const std::vector<Bot*>* bots = nullptr;  // the match's live list, so later changes are seen
    bool watchingForRival = false;
    bool watchingForTarget = false;
    bool rivalsStageShown = false;
    bool killStageShown = false;
    Ref<Transform> spottedBot;  // the visible mesh under the head of the bot last found in view

    void Fields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;  // the watch for bots in view
    bool CallOperation(std::string_view name) override;

    void ClickFood();
    void BeginTutorial();
    void LeaderboardStage();
    void EndLooking();
    void EndKilling();
    bool IsInView(const Vec3& point) const;

  private:
    void Scan(bool& watching, const char* operation);
    // The spotted bot's screen point when it is central and in view; otherwise re-arms `watching`.
    bool CheckSpotted(bool& watching, Vec3& screenPoint);
    // The text below the marker in the upper half of the screen, above it otherwise.
    void PlaceText(UiRect& text, const Vec3& marker, float distance) const;
    Vec3 ScreenPoint(const Vec3& world) const;
    void ShowStartControl(bool on);
};

}  // namespace coil
