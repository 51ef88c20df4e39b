#include "app/Headless.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "app/BotDeathCount.h"
#include "app/HostDriver.h"
#include "app/ReplayRun.h"
#include "app/Session.h"
#include "app/Soak.h"
#include "app/Survival.h"
#include "bots/Bot.h"
#include "bots/BotsManager.h"
#include "bots/BotsOptimizer.h"
#include "bots/LiveBots.h"
#include "flow/Player.h"
#include "food/Food.h"
#include "food/FoodManager.h"
#include "food/FoodRegistry.h"
#include "game/Autopilot.h"
#include "match/Match.h"
#include "platform/log/CrashReport.h"
#include "platform/log/StopSignal.h"
#include "platform/ui/Label.h"
#include "services/Progress.h"
#include "snake/AnyBodyPart.h"
#include "snake/Snake.h"
#include "snake/SnakeRegistry.h"

namespace coil {

namespace {

using Clock = std::chrono::steady_clock;

// The first active T of the scene, as FindObjectOfType finds it, looked for again only once the
// one held is gone or inactive: a walk of the scene every step costs more than the step.
template <class T>
T* Held(const Engine& engine, Ref<T>& held) {
    T* t = held.get();
    if (t == nullptr || !t->gameObject()->activeInHierarchy()) held = t = engine.FindObjectOfType<T>();
    return t;
}

// Watches the field: meals, deaths and bot replacements, from the snakes' own events.
class FieldWatch {
  public:
    void Observe(Engine& engine) {
        for (Snake* s : SnakeRegistry::Of(engine).snakes()) {
            auto it = known_.find(s);
            if (it != known_.end() && it->second) continue;
            known_[s] = Ref<Snake>(s);
            s->scoreChanged.Subscribe([this](int32_t) { ++meals; });
            s->died.Subscribe([this, s] {
                ++deaths;
                if (s->player) ++playerDeaths;
            });
        }
        // A new population manager means a new scene: its first bots are no replacements.
        const BotsManager* before = manager_.get();
        const bool newScene = Held(engine, manager_) != before;
        for (Bot* b : LiveBots::Of(engine).Bots) {
            auto it = knownBots_.find(b);
            if (it != knownBots_.end() && it->second) continue;
            knownBots_[b] = Ref<Bot>(b);
            if (!newScene) ++replacements;
        }
    }
    long meals = 0, deaths = 0, playerDeaths = 0, replacements = 0;

  private:
    std::unordered_map<Snake*, Ref<Snake>> known_;
    std::unordered_map<Bot*, Ref<Bot>> knownBots_;
    Ref<BotsManager> manager_;
};

// What ended the player's run, told from where its head is as it dies: another snake's part
// within touching distance, else the wall.
std::string CauseOfDeath(const Snake& snake) {
    if (!snake.head) return "unknown";
    const Vec3 h = snake.head->position();
    const Snake* nearest = nullptr;
    float best = 1.5f * 1.5f;
    for (GridElement* e : Match::Of(snake.engine()).grid.QueryRadius(h, 1.5f, false)) {
        if (e->anyBodyPart == nullptr) continue;
        const Snake* other = e->anyBodyPart->Snake.get();
        if (other == nullptr || other == &snake) continue;
        const Vec3 d = e->worldPosition - h;
        const float d2 = d.x * d.x + d.z * d.z;
        if (d2 < best) {
            best = d2;
            nearest = other;
        }
    }
    if (nearest == nullptr) return "hit the wall";
    return "ran into " + (nearest->nameField ? nearest->nameField->text : std::string("a snake"));
}

// One life of the player's snake: when it began and ended, and why.
struct RunWatch {
    Ref<Snake> snake;
    float bornAt = -1.0f;
    float diedAt = -1.0f;
    std::string cause;
    Ref<Player> player_;

    void Observe(Engine& engine) {
        if (snake || bornAt >= 0) return;
        Player* player = Held(engine, player_);
        if (player == nullptr || !player->playerSnake) return;
        snake = player->playerSnake;
        bornAt = engine.time().time;
        snake->died.Subscribe([this, &engine] {
            if (diedAt >= 0) return;
            diedAt = engine.time().time;
            cause = snake ? CauseOfDeath(*snake) : "unknown";
        });
    }
};

}  // namespace

int RunHeadless(const Options& o) {
    if (!o.replay.empty()) return RunReplayHeadless(o);
    if (o.soak) return RunSoak(o);
    if (o.survival > 0) return RunSurvival(o);
    // Without --data-dir the run keeps out of the player's folder: settings from defaults in
    // memory, and no replay.
    const std::filesystem::path dataDir = o.dataDir;
    Options played = o;
    if (dataDir.empty()) {
        played.settingsInMemory = true;
        // A single run skips the tutorial unless it is asked for; --tutorial starts fresh.
        if (o.untilDeath && !o.tutorial) played.seededSettings.emplace_back(Progress::kTutorialCompleted, 1);
    }
    Session session(played, dataDir);
    Engine& engine = session.engine();
    HostDriver host(session);
    const PilotKind kind =
        o.sightPlayer ? PilotKind::Sight : (o.foodPlayer ? PilotKind::Food : PilotKind::Autopilot);
    // The player by sight looks at a 390 x 844 phone at 3x, the UI laid out as the page lays it out.
    if (kind == PilotKind::Sight) {
        constexpr float r = SightPlayer::kPhonePixelRatio;
        host.Fit(ScreenMetrics{{SightPlayer::kPhoneWidthCss * r, SightPlayer::kPhoneHeightCss * r}, r, {}},
                 UiFloors::PhonePage());
    }
    Autopilot pilot(engine, kind);
    pilot.sight().pause = &host.pause();
    host.beforeFrame = [&] { pilot.BeforeFrame(); };
    RunWatch run;
    FieldWatch watch;
    BotDeathCount botDeaths(engine);

    double stepTotal = 0, stepWorst = 0;
    long steps = 0, botSteps = 0, avoidSteps = 0;
    Ref<BotsOptimizer> optimizer;
    Clock::time_point stepStart;
    engine.beforeFixedStep = [&] {
        botDeaths.Follow();
        stepStart = Clock::now();
    };
    engine.afterFixedStep = [&] {
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - stepStart).count();
        stepTotal += ms;
        stepWorst = std::max(stepWorst, ms);
        ++steps;
        if (BotsOptimizer* opt = Held(engine, optimizer)) {
            for (bool a : opt->avoiding) {
                ++botSteps;
                avoidSteps += a ? 1 : 0;
            }
        }
        watch.Observe(engine);
    };

    RunRecorder recorder(host, StartOf(o, session), dataDir,
                         dataDir.empty() ? RunRecorder::Keep::Nothing : RunRecorder::Keep::Run);
    int bestLength = 0;
    const float dt = engine.time().fixedDeltaTime;
    long frame = 0;
    const long maxFrames = static_cast<long>(o.seconds / dt + 0.5f);
    // A stop signal ends the run as the time cap would: summary, replay and all.
    while (frame < maxFrames && stop::Requested() == 0) {
        if (o.crashAt >= 0.0f && engine.time().time >= o.crashAt) crash::CrashForTesting();
        host.Step();
        ++frame;
        watch.Observe(engine);
        for (Snake* s : SnakeRegistry::Of(engine).snakes())
            if (s->player) bestLength = std::max(bestLength, static_cast<int>(s->score));
        if (o.untilDeath) {
            run.Observe(engine);
            if (run.diedAt >= 0) break;
        }
    }
    engine.beforeFixedStep = nullptr;
    engine.afterFixedStep = nullptr;

    int neededBots = 0;
    if (BotsManager* m = engine.FindObjectOfType<BotsManager>()) neededBots = m->neededBotsCount;
    const Match& match = Match::Of(engine);
    const std::vector<Ref<Food>>& food = FoodRegistry::Of(engine).existing;
    size_t corpse = 0;
    for (const auto& f : food)
        if (f && f->gameObject()->name == "CorpseFood")
            ++corpse;  // corpse pieces carry their template's name

    std::printf("coil headless: %.1f s of game time, seed %llu\n", static_cast<double>(o.seconds), o.seed);
    std::printf("fixed steps: %ld (mean %.3f ms, worst %.3f ms)\n", steps, steps ? stepTotal / steps : 0.0,
                stepWorst);
    std::printf("snakes: %zu live, parts filed in the grid: %zu\n", SnakeRegistry::Of(engine).size(),
                match.grid.FiledCount());
    std::printf("meals: %ld, deaths: %ld (player %ld, bots %ld)\n", watch.meals, watch.deaths,
                watch.playerDeaths, botDeaths.count());
    std::printf("bots: %zu live of %d needed, %ld replacements, avoiding in %.1f%% of bot steps\n",
                LiveBots::Of(engine).Bots.size(), neededBots, watch.replacements,
                botSteps ? 100.0 * static_cast<double>(avoidSteps) / static_cast<double>(botSteps) : 0.0);
    std::printf("food registered: %zu (stock %zu, corpse %zu)\n", food.size(), food.size() - corpse, corpse);
    std::printf("runs: %d played, %d retries, best length %d, reachedScore %d, tutorialCompleted %d\n",
                pilot.runsStarted(), pilot.retries(), bestLength,
                session.settings().GetInt(Progress::kReachedScore),
                session.settings().GetInt(Progress::kTutorialCompleted));
    const std::vector<Snake*> ranked = SnakeRegistry::Of(engine).Ranked();
    std::printf("scores:");
    for (Snake* s : ranked) {
        const std::string name = s->player ? "You" : (s->nameField ? s->nameField->text : "?");
        std::printf(" %s %d", name.c_str(), static_cast<int>(s->score));
    }
    std::printf("\nchecksum: %016" PRIx64 "\n", HostDriver::PositionChecksum(engine));
    if (!dataDir.empty()) {
        std::string why;
        if (const auto saved = recorder.Save(dataDir, why))
            std::printf("replay: %s\n", saved->c_str());
        else
            std::fprintf(stderr, "coil: the run's replay was not saved: %s\n", why.c_str());
    }
    if (o.untilDeath) {
        // One line for the survival table to read.
        const float end = run.diedAt >= 0 ? run.diedAt : engine.time().time;
        const float lived = run.bornAt >= 0 ? std::max(0.0f, end - run.bornAt) : 0.0f;
        std::printf(
            "%s%llu lived %.2f s, length %d, %s\n", kRunLinePrefix, o.seed, static_cast<double>(lived),
            bestLength,
            run.bornAt < 0 ? "never started" : (run.diedAt >= 0 ? run.cause.c_str() : "alive at the cap"));
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace coil
