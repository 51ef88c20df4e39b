// Where the game makes its sounds: a recording back end on small fixtures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "hud/DeathScreen.h"
#include "platform/audio/Audio.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Button.h"
#include "support/SnakeWorld.h"

namespace coil {
namespace {

using test::SnakeWorld;

struct Sounding : SnakeWorld {
    // The engine gets a bare pointer to a member of this struct, so each test's world records into
    // its own list, which starts out empty.
    Sounding() { engine.audio = &audio; }
    // Members of a derived struct are destroyed before its base, so `audio` is gone by the time
    // SnakeWorld is torn down. Clearing the pointer first keeps that teardown from reaching a dead
    // recorder.
    ~Sounding() { engine.audio = nullptr; }
    RecordingAudio audio;
};

TEST(SoundHooks, ThePlayersQuickMealsPopHigherUntilAPause) {
    Sounding w;
    Snake* player = w.SpawnSnake({-10, 0, 0});
    Snake* bot = w.SpawnSnake({10, 0, 0});
    player->player = true;
    // Standing still keeps both snakes from running into anything during the simulated seconds,
    // which would add sounds or end the run early.
    player->speed = bot->speed = 0.0f;
    Food* food = w.SpawnFood("Pellet", {0, 0, 20});
    for (int i = 0; i < 4; ++i) {
        ASSERT_FALSE(player->dead() || bot->dead()) << i;
        player->Eat(food->nutrition);
        bot->Eat(food->nutrition);  // a bot's meal is silent
        w.RunFor(0.2f);
    }
    w.RunFor(2.0f);
    // This meal comes 2.2 s after the fourth one: the 0.2 s that closes the loop plus the 2 s
    // pause.
    player->Eat(food->nutrition);

    // Nine meals are eaten, five by the player and four by the bot. Comparing the whole list shows
    // both that each player meal sounds once and that the bot adds nothing.
    ASSERT_EQ(w.audio.Ids(), std::vector<SoundId>(5, SoundId::Eat));
    EXPECT_FLOAT_EQ(w.audio.played[0].pitch, 1.0f);
    for (size_t i = 1; i < 4; ++i) EXPECT_GT(w.audio.played[i].pitch, w.audio.played[i - 1].pitch) << i;
    EXPECT_FLOAT_EQ(w.audio.played[4].pitch, 1.0f) << "a pause starts the climb again";
}

TEST(SoundHooks, DeathsSoundOnceAndOnlyWhenThePlayerIsInvolved) {
    enum class Killer { None, Player, Bot };
    struct Case {
        const char* name;
        bool victimIsPlayer;
        Killer killer;
        std::vector<SoundId> heard;
    };
    const std::vector<Case> cases = {
        {"player by wall", true, Killer::None, {SoundId::Death}},
        {"player by bot", true, Killer::Bot, {SoundId::Death}},
        {"bot on the player's body", false, Killer::Player, {SoundId::Kill}},
        {"bot by bot", false, Killer::Bot, {}},
        {"bot by wall", false, Killer::None, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sounding w;
        Snake* victim = w.SpawnSnake({-10, 0, 0});
        Snake* other = w.SpawnSnake({10, 0, 0});
        victim->player = c.victimIsPlayer;
        other->player = c.killer == Killer::Player;
        // A null killer stands for a wall. The other snake exists in every case, so only the
        // pointer and the `player` flags differ between them.
        Snake* killer = c.killer == Killer::None ? nullptr : other;
        victim->Die(killer);
        victim->Die(killer);  // later contacts in the same frame find it dead
        w.Step();
        EXPECT_EQ(w.audio.Ids(), c.heard);
    }
}

TEST(SoundHooks, AHeadOnMeetingWonByThePlayerIsAKill) {
    Sounding w;
    // The heads start 1.2 units apart on the z axis, turned half a circle from each other, so a
    // few steps bring them together.
    Snake* player = w.SpawnSnake({0, 0, -0.6f}, 0.0f);
    Snake* bot = w.SpawnSnake({0, 0, 0.6f}, 180.0f);
    player->player = true;
    player->SetScore(500);
    SnakeWorld::Age(*player, 5.0f);
    SnakeWorld::Age(*bot, 5.0f);
    // A Ref turns false once its object is destroyed, so the outcome can be read after the steps
    // without touching the raw `bot` pointer, which dangles by then.
    const Ref<Snake> botAlive = bot;
    w.Step(3);
    EXPECT_FALSE(botAlive) << "the lower score dies";
    const std::vector<SoundId> ids = w.audio.Ids();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.front(), SoundId::Kill);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), SoundId::Kill), 1);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), SoundId::Death), 0);
    // The corpse food falls where the player's head is: it may pop as it is eaten.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), SoundId::Eat), static_cast<long>(ids.size()) - 1);
}

// A minimal target for the button: it accepts the one operation "Flip" and answers false to
// anything else, which lets the test choose whether a tap succeeds.
struct Flip : ComponentT<Flip> {
    static constexpr const char* kTypeName = "Flip";
    bool CallOperation(std::string_view op) override { return op == "Flip"; }
};

TEST(SoundHooks, AButtonTicksOnlyWhenItsOperationRuns) {
    Sounding w;
    GameObject* g = w.engine.CreateGameObject("Button");
    g->AddComponent<Flip>();
    Button* b = g->AddComponent<Button>();
    b->target = g;
    b->targetType = "Flip";
    b->operation = "Flip";
    EXPECT_TRUE(b->Tap());
    b->operation = "Missing";
    EXPECT_FALSE(b->Tap());
    // Both taps are judged here together: the list holds one tick, so the failed second tap added
    // none.
    EXPECT_EQ(w.audio.Ids(), std::vector<SoundId>{SoundId::Tap});
}

TEST(SoundHooks, TheEndScreenChimesAsItsBarStartsFillingForARunPastTheFirstGoal) {
    // The scores 500 and 501 pin the boundary: reaching the first goal exactly stays silent, and
    // one point more chimes.
    const std::vector<std::pair<int, bool>> cases = {
        {0, false}, {500, false}, {501, true}, {7000, true}, {9000, true}};
    for (const auto& [score, chimes] : cases) {
        SCOPED_TRACE(score);
        Sounding w;
        GameObject* g = w.engine.CreateGameObject("Death Screen");
        DeathScreen* screen = g->AddComponent<DeathScreen>();
        // Fade and fill take 0.2 s each. The first look, at 0.1 s, falls inside the fade; the
        // second, at about 0.6 s, is past both, so a chime that repeated during the fill would
        // show up as a longer list.
        screen->time = 0.2f;
        screen->fillTime = 0.2f;
        g->SetActive(false);
        screen->Activate(score);
        w.RunFor(0.1f);
        EXPECT_TRUE(w.audio.played.empty()) << "not over the fade-in";
        w.RunFor(0.5f);
        EXPECT_EQ(w.audio.Ids(), chimes ? std::vector<SoundId>{SoundId::Tier} : std::vector<SoundId>{});
    }
}

TEST(SoundHooks, NoAudioMeansSilenceWithoutFailing) {
    SnakeWorld w;
    // With no back end, a meal and a death of the player, both of which sound in the tests above,
    // must still run through and log nothing.
    w.engine.audio = nullptr;
    Snake* s = w.SpawnSnake();
    s->player = true;
    s->Eat(w.SpawnFood("Pellet", {0, 0, 20})->nutrition);
    s->Die(nullptr);
    w.Step();
    EXPECT_TRUE(w.logLines.empty());
}

}  // namespace
}  // namespace coil
