// What the shipped HUD shows and where its taps go: the tutorial's tap control and the end
// screen layered above it, the end screen's facts, the start screen's swatches and locks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bots/Bot.h"
#include "bots/LiveBots.h"
#include "flow/Player.h"
#include "flow/SnakeChoiceButton.h"
#include "flow/SnakeSwatch.h"
#include "flow/TapStart.h"
#include "hud/DeathScreen.h"
#include "hud/MonoTutorial.h"
#include "hud/ShippedScene.h"
#include "platform/core/Template.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneView.h"
#include "platform/ui/Image.h"
#include "snake/Snake.h"
#include "snake/SnakeRegistry.h"

namespace coil {
namespace {

using test::ShippedScene;

// Gives a printable answer in each state: "<gone>" without a TapStart, "none" when no snake is
// forced, otherwise the template's name. Testing the TapStart first lets callers ask after a tap
// that may have removed it.
std::string ForcedSnake(const ShippedScene& s) {
    const TapStart* t = s.engine.FindObjectOfType<TapStart>(true);
    return t == nullptr ? "<gone>" : t->forcedSnake == nullptr ? "none" : t->forcedSnake->name();
}

// Index in the frame's UI draw order of the first text that starts with `text`, or -1.
int DrawIndexOfText(Engine& engine, const std::string& text) {
    DrawList list;
    BuildDrawList(engine, list);
    // rfind with position 0 can match nowhere but at the start, so "Retry" finds "Retry now" but
    // not "Tap Retry". Callers test for 0 or more, as index 0 is a valid hit.
    for (size_t i = 0; i < list.ui.size(); ++i)
        if (list.ui[i].isText && list.ui[i].text.text.rfind(text, 0) == 0) return static_cast<int>(i);
    return -1;
}

// Each case puts a scene in one state, taps one object and compares all four outcomes with the
// expected one. A tap that does two things at once therefore fails, as does one that does nothing.
TEST(TutorialTaps, TheStageControlTakesTapsOnlyWhileAStageShowsAndTheEndScreenComesFirst) {
    enum class Got { Acknowledged, ChoseMint, Started, Retried };
    struct Case {
        const char* name;
        std::function<void(ShippedScene&)> setUp;
        std::string tapOn;  // an object whose centre is tapped
        Got got;
    };
    // A scene built without settings opens in the food stage, which the first case relies on with
    // its empty set-up. ClickFood puts that stage away.
    auto noStage = [](ShippedScene& s) { s.engine.FindObjectOfType<MonoTutorial>()->ClickFood(); };
    auto leaderboardStage = [](ShippedScene& s) {
        s.engine.FindObjectOfType<MonoTutorial>()->LeaderboardStage();
    };
    // The end screen comes up first and the stage second, so the end screen has to win by its
    // layer and not by having been shown last.
    auto endScreenOverAStage = [](ShippedScene& s) {
        s.engine.FindObjectOfType<DeathScreen>(true)->Activate(120);
        s.engine.FindObjectOfType<MonoTutorial>()->LeaderboardStage();
    };
    // The last two cases share a set-up and differ in where the tap lands: on Retry it goes to the
    // button, while elsewhere on the end screen it falls through to the stage's control.
    const std::vector<Case> cases = {
        {"food stage, tap on a colour", [](ShippedScene&) {}, "ChooseMint", Got::Acknowledged},
        {"no stage, tap on a colour", noStage, "ChooseMint", Got::ChoseMint},
        {"no stage, tap on the arena", noStage, "Prompt", Got::Started},
        {"leaderboard stage, tap on a colour", leaderboardStage, "ChooseMint", Got::Acknowledged},
        {"end screen over a stage, tap on Retry", endScreenOverAStage, "Retry", Got::Retried},
        {"end screen over a stage, tap beside Retry", endScreenOverAStage, "EndRank", Got::Acknowledged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShippedScene s;
        c.setUp(s);
        s.Frames(1);
        MonoTutorial* tutorial = s.engine.FindObjectOfType<MonoTutorial>();
        ASSERT_NE(tutorial, nullptr);
        // Sampled before the tap because an inactive background afterwards proves nothing alone:
        // with no stage it was inactive all along, and that must not count as an acknowledgement.
        const bool stageBefore = s.Find("Background")->activeSelf();
        // A Ref reads as false once its object is destroyed, so it can be tested after a retry has
        // replaced the scene, when a raw pointer would dangle.
        Ref<DeathScreen> screen = s.engine.FindObjectOfType<DeathScreen>(true);

        s.Tap(s.Where(c.tapOn));
        s.Frames(2);

        // After a retry, Find looks in the fresh scene. Its background has to be active again, or
        // the retry would also be taken for an acknowledgement.
        const bool acknowledged = stageBefore && !s.Find("Background")->activeSelf();
        EXPECT_EQ(acknowledged, c.got == Got::Acknowledged);
        EXPECT_EQ(ForcedSnake(s) == "SnakeMint", c.got == Got::ChoseMint) << ForcedSnake(s);
        EXPECT_EQ(s.engine.FindObjectOfType<Player>() != nullptr, c.got == Got::Started);
        EXPECT_EQ(!screen, c.got == Got::Retried) << "a retry loads a fresh scene";
    }
}

// How many UI items the frame draws, and how many once every tutorial stage is put away.
std::pair<size_t, size_t> UiItemsWithAndWithoutStages(ShippedScene& s) {
    DrawList list;
    BuildDrawList(s.engine, list);
    // The second build reuses the same list, so this count has to be copied out first.
    const size_t with = list.ui.size();
    std::vector<GameObject*> shown;
    for (const char* name :
         {"Background", "Mask", "FoodText", "RivalsText", "KillText", "Scope", "ClimbTheTop"})
        if (GameObject* g = s.Find(name); g != nullptr && g->activeSelf()) shown.push_back(g);
    // Just the objects that were active are hidden, and the same ones are restored below, so the
    // caller's scene is left as it was. No frame runs between the two builds, so a difference in
    // count comes from the stages alone.
    for (GameObject* g : shown) g->SetActive(false);
    BuildDrawList(s.engine, list);
    for (GameObject* g : shown) g->SetActive(true);
    return {with, list.ui.size()};
}

// Covers both orders, a stage raised before the end screen appears and one raised over it, each in
// portrait and landscape. Both paths end with the end screen up, nothing of a stage drawn and
// Retry taking the tap.
TEST(TutorialTaps, TheEndScreenAlwaysWinsOverAStage) {
    struct Case {
        const char* name;
        bool stageAtDeath;  // else the stage comes once the end screen is up
        Vec2 screen;
    };
    const std::vector<Case> cases = {
        {"a stage shown at the moment of death, portrait", true, {720, 1280}},
        {"a stage shown at the moment of death, landscape", true, {1280, 720}},
        {"a stage over the end screen, portrait", false, {720, 1280}},
        {"a stage over the end screen, landscape", false, {1280, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShippedScene s;
        s.engine.screenSize = c.screen;
        MonoTutorial* tutorial = s.engine.FindObjectOfType<MonoTutorial>();
        // Clears the opening food stage so that the leaderboard stage raised later is the one
        // under test.
        tutorial->ClickFood();
        s.engine.FindObjectOfType<TapStart>()->Activate();
        // The player and its snake have to exist before the lines below dereference them.
        s.Frames(3);
        Ref<DeathScreen> screen = s.engine.FindObjectOfType<DeathScreen>(true);
        s.engine.FindObjectOfType<Player>()->playerSnake->Die(nullptr);
        if (c.stageAtDeath) {
            // The stage stops the clock before the end screen's half second is up: the stage
            // shows alone, and the end screen follows once it is acknowledged.
            tutorial->LeaderboardStage();
            // The other branch shows that 30 frames bring the end screen up when the clock runs.
            // Its absence after 60 therefore means that the wait is held, not merely unfinished.
            s.Frames(60);
            EXPECT_FALSE(screen->gameObject()->activeSelf());
            EXPECT_GE(DrawIndexOfText(s.engine, "Climb to the top"), 0);
            // The centre of the screen, (360, 640) for a 720 by 1280 portrait.
            s.Tap(c.screen * 0.5f);
            s.Frames(2);
            EXPECT_FALSE(s.Find("ClimbTheTop")->activeSelf()) << "the tap acknowledges the stage";
            s.Frames(30);
        } else {
            s.Frames(30);
            tutorial->LeaderboardStage();
            s.Frames(1);
            // The stage's object stays active here although nothing of it may be drawn, so the
            // draw list has to be checked separately below.
            EXPECT_TRUE(s.Find("ClimbTheTop")->activeSelf()) << "the stage is shown, under the rules";
        }
        ASSERT_TRUE(screen->gameObject()->activeSelf());
        // Equal counts mean that hiding the stage objects removed nothing from the frame.
        const auto [with, without] = UiItemsWithAndWithoutStages(s);
        EXPECT_EQ(with, without) << "something of a stage is drawn with the end screen up";
        EXPECT_GE(DrawIndexOfText(s.engine, "Retry"), 0);
        s.Tap(s.Where("Retry"));
        s.Frames(2);
        EXPECT_FALSE(screen) << "Retry takes the first tap";
    }
}

// Sets the flag directly instead of playing up to the kill stage. An authored alpha of 0.8, for
// example, would have to drop below 0.4 while the flag is set.
TEST(TutorialLook, TheMaskShownAgainInTheKillStageIsOnlyAFaintTrace) {
    ShippedScene s;
    MonoTutorial* tutorial = s.engine.FindObjectOfType<MonoTutorial>();
    const Image* mask = s.Get<Image>("Mask");
    // Copied by value, since mask points at the live image whose colour is about to change.
    const Color authored = mask->color;
    tutorial->killStageShown = true;
    s.Frames(1);
    EXPECT_LT(mask->color.a, authored.a * 0.5f);
    tutorial->killStageShown = false;
    s.Frames(1);
    // Exact equality, so the authored colour must be restored as it was and not scaled back up
    // with rounding.
    EXPECT_EQ(mask->color, authored);
}

// A run started and its snake killed, either by the wall or by a bot's body.
struct EndedRun {
    // The constructor plays the run up to the death and returns before the end screen is up, so a
    // test can step the scene through its appearance. The expected facts are gathered before Die,
    // while the snake and its killer are still registered and readable.
    EndedRun(const std::string& settings, bool byBot) : scene(settings) {
        scene.engine.FindObjectOfType<TapStart>()->Activate();
        scene.Frames(3);
        Player* player = scene.engine.FindObjectOfType<Player>();
        Snake* snake = player->playerSnake.get();
        score = snake->score;
        count = static_cast<int>(SnakeRegistry::Of(scene.engine).snakes().size());
        // Counted here by hand: longer snakes, and equal ones that registered first.
        const auto& all = SnakeRegistry::Of(scene.engine).snakes();
        const auto self = std::find(all.begin(), all.end(), snake);
        // One more than the number of snakes ahead. With scores 120, 100, 100 and 80 in
        // registration order, the second 100 has two ahead and ranks 3, while the first ranks 2.
        // The snake never counts itself, because its own position isn't before itself.
        rank =
            1 + static_cast<int>(std::count_if(all.begin(), all.end(), [&](const Snake* o) {
                return o->score > score || (o->score == score && std::find(all.begin(), all.end(), o) < self);
            }));
        // Stays null for the wall case, which the end screen reports as hitting the wall.
        Snake* killer = nullptr;
        if (byBot) {
            killer = LiveBots::Of(scene.engine).Bots.front()->snakeInstance.get();
            killerName = killer->nameField->text;
        }
        snake->Die(killer);
    }
    ShippedScene scene;
    int32_t score = 0;
    int count = 0;
    int rank = 0;
    std::string killerName;
};

TEST(EndScreenFacts, TellLengthBestRankWhatEndedTheRunAndTheGoalAsNumbers) {
    struct Case {
        const char* settings;
        bool byBot;
        std::string best;
    };
    // Without a stored reachedScore the run counts as a new best. A stored 900 must exceed what
    // this short run scores for the text to show the old best.
    const std::vector<Case> cases = {
        {R"({"tutorialCompleted": 1})", false, "New best!"},
        {R"({"tutorialCompleted": 1, "reachedScore": 900})", true, "Best 900"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        EndedRun run(c.settings, c.byBot);
        ShippedScene& s = run.scene;
        // An empty name would leave the expected cause as a bare "You ran into ", which could
        // match a screen that had lost the name.
        ASSERT_FALSE(c.byBot && run.killerName.empty());
        const DeathScreen* screen = s.engine.FindObjectOfType<DeathScreen>(true);
        // Frame by frame up to the screen: the bar is empty when it first shows, and stays so
        // through the fade.
        int frames = 0;
        while (!screen->gameObject()->activeSelf() && frames++ < 100) s.Frames(1);
        // The loop above gives up after about 100 frames, so this tells a screen that came up from
        // one that never did.
        ASSERT_TRUE(screen->gameObject()->activeSelf());
        // The step sits in the loop's increment, so pass 0 examines the very frame in which the
        // screen first shows.
        for (int i = 0; i < 10; ++i, s.Frames(1)) {
            std::vector<Image*> bar;
            s.Find("Tier0")->GetComponentsInChildren(bar);
            // With no images found, the loop below would pass without checking anything.
            ASSERT_FALSE(bar.empty());
            for (const Image* img : bar) EXPECT_EQ(img->fillAmount(), 0.0f) << "frame " << i;
        }
        EXPECT_EQ(s.Text("EndLength"), "Length " + std::to_string(run.score));
        EXPECT_EQ(s.Text("EndBest"), c.best);
        EXPECT_EQ(s.Text("EndRank"),
                  "Rank #" + std::to_string(run.rank) + " of " + std::to_string(run.count));
        EXPECT_EQ(s.Text("EndCause"), c.byBot ? "You ran into " + run.killerName : "You hit the wall");
        // Both cases expect the goal 500, even the one with a stored best of 900, so the goal
        // doesn't move on with the best length. A run of 120 would read "120 / 500".
        EXPECT_EQ(s.Text("EndProgress"), std::to_string(run.score) + " / 500");
        EXPECT_EQ(s.Text("Goal"), "Reach 500") << "the goal itself is the screen's own";
    }
}

TEST(StartScreen, SwatchesShowLocksAndThePick) {
    struct Case {
        const char* settings;
        std::string best;
        std::vector<bool> locked;  // Mint, Ocean, Ember, Royal
        std::string pick;
    };
    // A snake unlocks when the best length reaches its threshold: 600 passes 500 but not 2500, and
    // exactly 7000 is enough for Royal. The pick is the unlocked snake with the highest threshold.
    const std::vector<Case> cases = {
        {R"({"tutorialCompleted": 1})", "", {false, true, true, true}, "ChooseMint"},
        {R"({"tutorialCompleted": 1, "reachedScore": 600})",
         "Best length: 600",
         {false, false, true, true},
         "ChooseOcean"},
        {R"({"tutorialCompleted": 1, "reachedScore": 7000})",
         "Best length: 7000",
         {false, false, false, false},
         "ChooseRoyal"},
    };
    const std::vector<std::string> swatches = {"ChooseMint", "ChooseOcean", "ChooseEmber", "ChooseRoyal"};
    // Parallel to swatches and to each case's locked list; index i must mean the same snake in all
    // three.
    const std::vector<std::string> unlocks = {"0", "500", "2500", "7000"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        ShippedScene s(c.settings);
        EXPECT_EQ(s.Text("BestLength"), c.best);
        for (size_t i = 0; i < swatches.size(); ++i) {
            SCOPED_TRACE(swatches[i]);
            const GameObject* g = s.Find(swatches[i]);
            const SnakeSwatch* sw = g->GetComponent<SnakeSwatch>();
            EXPECT_EQ(sw->locked(), c.locked[i]);
            EXPECT_EQ(sw->lockMark->activeSelf(), c.locked[i]);
            // The threshold is written on unlocked swatches as well, so the lock mark's visibility
            // is what tells the two states apart.
            EXPECT_EQ(sw->lockText->text, unlocks[i]);
            EXPECT_EQ(sw->highlight->activeSelf(), swatches[i] == c.pick);
            // Drawn in the snake's own head colour, dimmed while locked.
            const Snake* snake = g->GetComponent<SnakeChoiceButton>()->snake->root()->GetComponent<Snake>();
            const Color head = snake->head->gameObject()->GetComponent<MeshRenderer>()->color;
            const Color shown = sw->parts.front()->GetComponent<Image>()->color;
            // Alpha is forced to 1 on both sides because locking dims through alpha, which the
            // next line checks separately.
            EXPECT_EQ((Color{shown.r, shown.g, shown.b, 1}), (Color{head.r, head.g, head.b, 1}));
            EXPECT_EQ(shown.a < head.a, c.locked[i]);
        }
    }
}

// The lock tells what a start alone would give; a tap on a swatch plays its snake anyway.
TEST(StartScreen, ATapOnAnySwatchPlaysItsSnakeWhateverTheBestLength) {
    struct Case {
        const char* swatch;
        const char* snake;
        const char* name;
    };
    const std::vector<Case> cases = {
        {"ChooseMint", "SnakeMint", "Mint"},
        {"ChooseOcean", "SnakeOcean", "Ocean"},
        {"ChooseEmber", "SnakeEmber", "Ember"},
        {"ChooseRoyal", "SnakeRoyal", "Royal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swatch);
        // With no stored best length, the swatches other than Mint start out locked, so three of
        // the four cases tap a locked one.
        ShippedScene s(R"({"tutorialCompleted": 1})");
        s.Tap(s.Where(c.swatch));
        s.Frames(1);
        EXPECT_EQ(ForcedSnake(s), c.snake);
        // The panel is removed by the choice, so a second pick isn't possible and the message has
        // to live outside it.
        EXPECT_EQ(s.Find("ChoicePanel"), nullptr);
        EXPECT_EQ(s.Text("Message"), std::string("Playing as ") + c.name)
            << "the choice is still told once the panel is gone";
        // The first tap just chooses; this second one, away from the swatches, starts the run.
        s.Tap(s.Where("Prompt"));
        s.Frames(2);
        const Player* player = s.engine.FindObjectOfType<Player>();
        ASSERT_NE(player, nullptr);
        ASSERT_NE(player->snakeTemplate, nullptr);
        // The forced choice must reach the player itself, not just the start control, whose state
        // was checked before the run began.
        EXPECT_EQ(player->snakeTemplate->name(), c.snake);
        ASSERT_TRUE(player->playerSnake);
    }
}

}  // namespace
}  // namespace coil
