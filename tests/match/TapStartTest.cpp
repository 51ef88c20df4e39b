/*
 * Checks how a tap becomes a run: TapStart reads the best length, picks a snake type from the
 * keeper's list unless one was forced, creates the player and goes away at the end of the frame.
 * StartScreen wires this up by hand, with a separate template for each type, so the choice shows
 * as a pointer. A choice button must act before the tap, since afterwards there is no control left
 * to take its choice. The last test builds a similar screen from JSON and works it through hit
 * tests and button taps, which also covers the names that link the parts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/Player.h"
#include "flow/SnakeChoiceButton.h"
#include "flow/TapStart.h"
#include "hud/HudWorld.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRect.h"
#include "snake/SnakeTypes.h"

namespace coil {
namespace {

using test::HudWorld;

// The game screen before the run: a length label and the start control.
struct StartScreen {
    StartScreen() {
        GameObject* canvas = world.engine.CreateGameObject("HUD");
        canvas->AddComponent<Canvas>();
        lengthLabel = test::AddLabel(world.engine, canvas->transform(), "Length");
        GameObject* g = world.engine.CreateGameObject("Tap To Start", &canvas->transform());
        tap = g->AddComponent<TapStart>();
        tap->playerTemplate = &world.Tpl("Player");
        tap->text = lengthLabel;
        // The keeper's list starts empty; a test that needs types to choose from fills it before
        // the tap.
        tap->snakeTypesKeeper = &keeper;
        // Distinct templates stand for the snake types; the player's own template names "Snake".
        for (const char* name : {"A", "B", "C"}) types.push_back(MakeType(name));
    }

    // These templates are bare objects with no snake on them. Tests in which one is chosen compare
    // pointers right after the tap and run no further frame, in which the player would start with
    // it.
    const Template* MakeType(const std::string& name) {
        GameObject* root = world.engine.CreatePrototypeObject(name);
        return &world.engine.AddTemplate(name, root);
    }

    Player* FindPlayer() { return world.engine.FindObjectOfType<Player>(); }

    HudWorld world;
    SnakeTypesKeeperSO keeper;
    std::vector<const Template*> types;
    Label* lengthLabel = nullptr;
    TapStart* tap = nullptr;
};

class TapStartTest : public ::testing::Test, protected StartScreen {};

TEST(TapStart, BestLengthPicksTheLastQualifyingTypeAndTheChoicePanelOverrides) {
    struct Case {
        // Entry k is the count for type k, so a case can list at most three, one for each template
        // in types.
        std::vector<int> pointCounts;
        int best;
        int forced;    // index into types, or -1
        int expected;  // index into types, or -1 for the player template's own snake
    };
    // With counts 0, 100 and 500 and a best of 120, the first two qualify and the later one, index
    // 1, is taken. A best equal to the count is enough: 500 reaches index 2. With 100 and 200 a
    // best of 99 reaches neither, so the player keeps its template's own snake.
    const std::vector<Case> cases = {
        {{0, 100, 500}, 120, -1, 1}, {{0, 100, 500}, 500, -1, 2},
        {{0, 100, 500}, 0, -1, 0},   {{500, 0}, 600, -1, 1},  // the later entry wins, not the higher count
        {{0, 1000}, 0, 1, 1},                                 // forced above the best
        {{0, 100}, 500, 2, 2},                                // forced over a qualifying type
        {{100, 200}, 99, -1, -1},                             // nothing qualifies
        {{}, 5000, -1, -1},                                   // empty list
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const Case& c = cases[i];
        StartScreen fresh;
        Settings& s = fresh.world.UseSettings();
        s.SetInt("reachedScore", c.best);
        for (size_t k = 0; k < c.pointCounts.size(); ++k)
            fresh.keeper.SnakeTypes.push_back({fresh.types[k], c.pointCounts[k]});
        // A forced type need not be in the keeper's list: the case that forces index 2 lists only
        // two types.
        if (c.forced >= 0) fresh.tap->forcedSnake = fresh.types[static_cast<size_t>(c.forced)];
        // Taken after the best length is stored, so that a save made by this setup doesn't count
        // against the tap.
        const int savesBefore = fresh.world.saves;

        fresh.tap->Activate();
        // No frame has run yet: the player must exist, with its snake chosen, as soon as Activate
        // returns.
        Player* player = fresh.FindPlayer();
        ASSERT_NE(player, nullptr);
        const Template* expected =
            c.expected >= 0 ? fresh.types[static_cast<size_t>(c.expected)] : &fresh.world.Tpl("Snake");
        EXPECT_EQ(player->snakeTemplate, expected);
        EXPECT_EQ(s.GetInt("reachedScore"), c.best);
        EXPECT_EQ(fresh.world.saves, savesBefore) << "the tap only reads the best length";
    }
}

TEST_F(TapStartTest, OneTapCreatesOneControllerWithTheLabelAndRemovesTheControl) {
    // Gives the template a position of its own, so the checks below can tell that the player keeps
    // it and doesn't take over the control's place or its canvas parent.
    world.Tpl("Player").root()->transform().SetLocalPosition(Vec3(3, 0, 4));
    // A Ref turns empty once its object is destroyed, so it can still be asked after the frame,
    // when a raw pointer would dangle.
    Ref<GameObject> control = tap->gameObject();
    // Goes through the operation name, as a button does; the direct call that follows is the
    // second tap and must create nothing.
    ASSERT_TRUE(tap->CallOperation("Activate"));
    tap->Activate();  // same frame: the control is still there until the frame ends

    std::vector<Player*> players;
    world.engine.FindObjectsOfType(players);
    ASSERT_EQ(players.size(), 1u);
    Player* p = players[0];
    EXPECT_EQ(p->transform()->parent(), nullptr);
    EXPECT_EQ(p->transform()->position(), Vec3(3, 0, 4));
    EXPECT_EQ(p->scoreText.get(), lengthLabel);
    EXPECT_FALSE(p->isStarted());                      // the settings above reach its start
    EXPECT_EQ(p->snakeTemplate, &world.Tpl("Snake"));  // no settings: best 0, no types

    // This frame does two things: it starts the player, which writes the label, and it removes the
    // control at its end.
    world.Frame();
    EXPECT_FALSE(control);
    EXPECT_TRUE(p->isStarted());
    EXPECT_EQ(lengthLabel->text, "Your length: 100");
}

TEST_F(TapStartTest, ChoicePanelButtonForcesItsSnakeAndGoesAway) {
    GameObject* panel = world.engine.CreateGameObject("Choice Panel");
    GameObject* buttonObj = world.engine.CreateGameObject("Pick C", &panel->transform());
    SnakeChoiceButton* choice = buttonObj->AddComponent<SnakeChoiceButton>();
    choice->snake = types[2];
    choice->snakeChoicePanel = panel;
    choice->tapStart = tap;
    Button* button = buttonObj->AddComponent<Button>();
    // A button finds its action by three things: the object, the component's type name and the
    // operation's name.
    button->target = buttonObj;
    button->targetType = "SnakeChoiceButton";
    button->operation = "ChooseSnake";
    Ref<GameObject> panelRef = panel;

    // Type A needs 0 points and would qualify with no best length stored, so getting C can only
    // come from the forced choice.
    keeper.SnakeTypes = {{types[0], 0}};
    ASSERT_TRUE(button->Tap());
    EXPECT_EQ(tap->forcedSnake, types[2]);
    // The panel goes at the end of this frame and takes the button, its child, with it.
    world.Frame();
    EXPECT_FALSE(panelRef);

    tap->Activate();
    EXPECT_EQ(FindPlayer()->snakeTemplate, types[2]);
}

TEST_F(TapStartTest, ChoiceAfterTheTapChangesNothing) {
    GameObject* panel = world.engine.CreateGameObject("Choice Panel");
    SnakeChoiceButton* choice = panel->AddComponent<SnakeChoiceButton>();
    choice->snake = types[1];
    choice->snakeChoicePanel = panel;
    choice->tapStart = tap;

    tap->Activate();
    world.Frame();
    Player* p = FindPlayer();
    // Keeps the choice made at the tap, to compare with the player's template after the late
    // choice.
    const TemplateRef chosen = p->snakeTemplate;
    // The control went away in the frame above, so the button's target is gone; the call must cope
    // with that and leave the player alone.
    choice->ChooseSnake();
    world.Frame();
    EXPECT_EQ(p->snakeTemplate, chosen);
    EXPECT_EQ(world.engine.FindObjectOfType<TapStart>(true), nullptr);
}

TEST_F(TapStartTest, ATemplateWithoutAControllerIsRefusedAndTheControlStays) {
    // Type A's template has no Player on it, so a copy of it can't serve as a controller.
    tap->playerTemplate = types[0];
    tap->Activate();
    world.Frame();
    EXPECT_EQ(FindPlayer(), nullptr);
    // Asked after a whole frame, so the control was not merely waiting to be destroyed.
    EXPECT_NE(world.engine.FindObjectOfType<TapStart>(), nullptr);
    ASSERT_FALSE(world.logLines.empty());
    // The last log line must name the field at fault, so that whoever edits the scene knows what
    // to correct.
    EXPECT_NE(world.logLines.back().find("playerTemplate"), std::string::npos);
}

TEST(TapStart, BuildsFromGameDataAndPlaysThroughItsButtons) {
    HudWorld world;
    // The loader looks up each "type" string here and rejects unknown ones, so the types have to
    // be registered before the scene is built.
    ComponentRegistry& r = world.registry();
    r.Register<Canvas>();
    r.Register<UiRect>();
    r.Register<Button>();
    r.Register<TapStart>();
    r.Register<SnakeChoiceButton>();
    // The plain snake needs 0 points and would be picked by default, so ending up with "Mover"
    // shows that the choice button did its work.
    SnakeTypesKeeperSO keeper{{{&world.Tpl("Snake"), 0}}};
    // The scene's "SnakeTypes" resolves to this very object, as the pointer check below confirms.
    world.loader().AddAsset("SnakeTypes", typeid(SnakeTypesKeeperSO), &keeper);
    // Objects refer to each other by "id", not by "name". A reference may point at its own object,
    // as the tap button's target does, or at its parent, as "panel" does from the pick button.
    const nlohmann::json scene = nlohmann::json::parse(R"json([
      {"name": "HUD", "components": [{"type": "Canvas", "referenceResolution": [1080, 1920]}], "children": [
        {"name": "Length", "id": "length",
         "components": [{"type": "Label", "text": "", "color": [1, 1, 1, 1], "fontSize": 40}]},
        {"name": "Tap", "id": "tap", "position": [500, 500, 0], "components": [
          {"type": "TapStart", "playerTemplate": "Player", "text": "length", "snakeTypesKeeper": "SnakeTypes",
           "forcedSnake": null},
          {"type": "UiRect", "size": [1000, 1000], "anchor": [0.5, 0.5]},
          {"type": "Button", "target": "tap", "targetType": "TapStart", "operation": "Activate"}]},
        {"name": "Panel", "id": "panel", "children": [
          {"name": "Pick", "id": "pick", "position": [100, 1800, 0], "components": [
            {"type": "SnakeChoiceButton", "snake": "Mover", "snakeChoicePanel": "panel", "tapStart": "tap"},
            {"type": "UiRect", "size": [100, 100], "anchor": [0.5, 0.5]},
            {"type": "Button", "target": "pick", "targetType": "SnakeChoiceButton", "operation": "ChooseSnake"}]}]}
      ]}
    ])json");
    world.engine.InstantiateGroup(world.loader().BuildPrototypes(scene, "scene"));
    world.Frame();
    TapStart* tap = world.engine.FindObjectOfType<TapStart>();
    ASSERT_NE(tap, nullptr);
    EXPECT_EQ(tap->snakeTypesKeeper, &keeper);
    EXPECT_EQ(tap->forcedSnake, nullptr);

    // The pick button covers x 50 to 150 and y 1750 to 1850. The start button covers 0 to 1000 on
    // both axes, so the two don't overlap and each point hits one of them.
    Button* pick = Button::HitTest(world.engine, Vec2(100, 1800));
    ASSERT_NE(pick, nullptr);
    ASSERT_TRUE(pick->Tap());
    // Lets the panel go before the start control is tapped.
    world.Frame();
    Button* start = Button::HitTest(world.engine, Vec2(500, 500));
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start->Tap());
    Player* player = world.engine.FindObjectOfType<Player>();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->snakeTemplate, &world.Tpl("Mover"));
    world.Frame();
    EXPECT_EQ(player->scoreText->text, "Your length: 100");
    EXPECT_EQ(world.engine.FindObjectOfType<TapStart>(true), nullptr);
}

}  // namespace
}  // namespace coil
