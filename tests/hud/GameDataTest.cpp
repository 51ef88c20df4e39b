/*
 * Loads a small HUD scene written as JSON and checks that the fields read from it reach the C++
 * components. The fixture registers the component types the scene names, on top of those HudWorld
 * registers itself. One test builds prototypes, instantiates them, runs a frame and compares
 * fields with the JSON. The other removes one field from a parsed copy and expects the build to
 * throw an error that names it.
 */
#include <gtest/gtest.h>

#include "flow/TapStart.h"
#include "hud/DeathScreen.h"
#include "hud/HudWorld.h"
#include "hud/LeaderBoardLine.h"
#include "hud/MonoTutorial.h"
#include "hud/RetryButton.h"
#include "hud/TapText.h"
#include "platform/content/ContentError.h"

namespace coil {
namespace {

using test::HudWorld;

// References between objects go by "id", while the tests compare "name": "t2" in whatToEnable must
// resolve to the object named "T2". The order of the children matters too, since the missing-field
// test reaches the DeathScreen by its index under the HUD.
const char* kHud = R"json([
  {"name": "HUD", "components": [{"type": "Canvas", "referenceResolution": [1080, 1920]}], "children": [
    {"name": "Board", "components": [{"type": "LeaderBoard"}], "children": [
      {"name": "Row", "id": "row", "components": [{"type": "LeaderBoardLine", "nameField": "rowName", "scoreField": "rowScore"}],
       "children": [
         {"name": "Name", "id": "rowName", "components": [{"type": "Label", "text": "", "color": [1, 1, 1], "fontSize": 30}]},
         {"name": "Score", "id": "rowScore", "components": [{"type": "Label", "text": "", "color": [1, 1, 1], "fontSize": 30}]}]}]},
    {"name": "End", "id": "end", "active": false,
     "components": [{"type": "DeathScreen", "time": 0.4, "fillTime": 1.2, "whatToEnable": ["t0", "t1", "t2"], "text": "goal"}],
     "children": [
       {"name": "Goal", "id": "goal", "components": [{"type": "Label", "text": "Top", "color": [1, 1, 1], "fontSize": 50}]},
       {"name": "T0", "id": "t0", "active": false, "components": [{"type": "Image", "color": [1, 1, 1, 1], "fillAmount": 0, "circle": false}]},
       {"name": "T1", "id": "t1", "active": false, "components": [{"type": "Image", "color": [1, 1, 1, 1], "fillAmount": 0, "circle": false}]},
       {"name": "T2", "id": "t2", "active": false, "components": [{"type": "Image", "color": [1, 1, 1, 1], "fillAmount": 0, "circle": false}]},
       {"name": "Retry", "components": [{"type": "RetryButton"}]}]},
    {"name": "Tap", "id": "tap", "components": [
      {"type": "TapStart", "playerTemplate": "Player", "text": null, "snakeTypesKeeper": null, "forcedSnake": null},
      {"type": "TapText", "scaleMultip": 1.2, "scaleTime": 0.6, "ease": "InOutSine"}]},
    {"name": "Tutorial", "components": [
      {"type": "MonoTutorial", "background": "bg", "mask": "mask", "foodText": "food", "rivalsText": "rivals",
       "climbTheTop": "top", "tapStart": "tap", "killText": "kill", "scope": "scope"}]},
    {"name": "Bg", "id": "bg", "active": false, "components": [{"type": "UiRect", "size": [1080, 1920], "anchor": [0.5, 0.5]}]},
    {"name": "Mask", "id": "mask", "active": false, "components": [{"type": "UiRect", "size": [200, 200], "anchor": [0.5, 0.5]}]},
    {"name": "Food", "id": "food", "active": false, "components": [{"type": "UiRect", "size": [400, 80], "anchor": [0.5, 0.5]}]},
    {"name": "Rivals", "id": "rivals", "active": false, "components": [{"type": "UiRect", "size": [400, 80], "anchor": [0.5, 0.5]}]},
    {"name": "Top", "id": "top", "active": false},
    {"name": "Kill", "id": "kill", "active": false, "components": [{"type": "UiRect", "size": [400, 80], "anchor": [0.5, 0.5]}]},
    {"name": "Scope", "id": "scope", "active": false, "components": [{"type": "UiRect", "size": [150, 150], "anchor": [0.5, 0.5]}]}
  ]}
])json";

class GameDataTest : public ::testing::Test {
  protected:
    // The loader looks component types up in this registry, so a type added to kHud needs a line
    // here. Label is absent because HudWorld's constructor has already registered it.
    GameDataTest() {
        ComponentRegistry& r = world.registry();
        r.Register<Canvas>();
        r.Register<UiRect>();
        r.Register<Image>();
        r.Register<LeaderBoard>();
        r.Register<LeaderBoardLine>();
        r.Register<DeathScreen>();
        r.Register<RetryButton>();
        r.Register<TapStart>();
        r.Register<TapText>();
        r.Register<MonoTutorial>();
    }
    // GoogleTest constructs the fixture anew for each test, so no objects or registrations carry
    // over between them.
    HudWorld world;
};

TEST_F(GameDataTest, HudComponentsReadEveryFieldFromTheGameData) {
    world.engine.InstantiateGroup(world.loader().BuildPrototypes(nlohmann::json::parse(kHud), "scene"));
    world.Frame();
    const LeaderBoardLine* row = world.engine.FindObjectOfType<LeaderBoardLine>();
    ASSERT_NE(row->nameField.get(), nullptr);
    // The Score label is authored with empty text, so "0" can't come from the JSON; it is written
    // once the scene is live.
    EXPECT_EQ(row->scoreField->text, "0");
    // The End object is authored inactive, so the search has to include inactive objects.
    const DeathScreen* end = world.engine.FindObjectOfType<DeathScreen>(true);
    EXPECT_FLOAT_EQ(end->time, 0.4f);
    EXPECT_FLOAT_EQ(end->fillTime, 1.2f);
    // An assertion rather than an expectation, because the next line indexes element 2.
    ASSERT_EQ(end->whatToEnable.size(), 3u);
    EXPECT_EQ(end->whatToEnable[2]->name, "T2");
    EXPECT_EQ(end->text->text, "Top");
    const TapText* pulse = world.engine.FindObjectOfType<TapText>(true);
    ASSERT_NE(pulse, nullptr);
    EXPECT_EQ(pulse->ease, Ease::InOutSine);
    const MonoTutorial* tutorial = world.engine.FindObjectOfType<MonoTutorial>();
    ASSERT_NE(tutorial, nullptr);
    // The scope is authored as 150 by 150, which tells it apart from the 200 by 200 mask and the
    // 400 by 80 texts if a reference resolved to the wrong rectangle.
    EXPECT_EQ(tutorial->scope->height(), 150.0f);
    EXPECT_EQ(tutorial->climbTheTop->name, "Top");
    EXPECT_NE(tutorial->tapStart.get(), nullptr);
}

TEST_F(GameDataTest, AMissingFieldIsAnErrorNamingIt) {
    nlohmann::json hud = nlohmann::json::parse(kHud);
    // The path runs from the HUD, to its second child End, to that object's first component, the
    // DeathScreen. Reordering kHud would make this erase from something else.
    hud[0]["children"][1]["components"][0].erase("fillTime");
    try {
        world.loader().BuildPrototypes(hud, "scene");
        // Reached when the build doesn't throw, so a loader that silently filled in a default
        // would fail here.
        FAIL() << "loaded without fillTime";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("fillTime"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace coil
