/*
 * Writes the end screen's labels in one pass from three sources: score and goal from the
 * DeathScreen, the circumstances of death from the Player, and the best score from Progress over
 * the engine's settings. Nothing is kept between calls, so the screen's fields must be final
 * before Show runs.
 */
#include "hud/EndScreenFacts.h"

#include <string>

#include "flow/Player.h"
#include "hud/DeathScreen.h"
#include "platform/content/TextTable.h"
#include "platform/core/Engine.h"
#include "platform/ui/Label.h"
#include "services/Progress.h"

namespace coil {

namespace {

void Write(const Ref<Label>& label, const std::string& text) {
    if (Label* l = label.get()) l->SetText(text);
}

}  // namespace

void EndScreenFacts::Fields(FieldVisitor& v) {
    v.Field("length", length);
    v.Field("best", best);
    v.Field("rank", rank);
    v.Field("cause", cause);
    v.Field("progress", progress);
    v.Field("covers", covers);
}

void EndScreenFacts::Show(const DeathScreen& s) {
    for (const Ref<GameObject>& g : covers)
        if (GameObject* o = g.get()) o->SetActive(false);
    const int32_t score = s.finalScore;
    const Player* player = engine().FindObjectOfType<Player>();
    // With no Player found, the labels are written from default facts.
    const Player::DeathFacts facts = player != nullptr ? player->deathFacts() : Player::DeathFacts{};
    const Progress reached(engine().settings);
    // When no progress is kept, this run's score stands in as the best.
    const int32_t bestNow = reached.kept() ? reached.reachedScore() : score;

    const Engine& e = engine();
    const std::string lengthText = std::to_string(score);
    Write(length, TextOf(e, "EndLength", {{"length", lengthText}}));
    // A new best must beat the earlier best strictly and not fall below the kept one. With 300
    // before, a run of 300 gets the plain best line.
    Write(best, score > facts.bestBefore && score >= bestNow
                    ? TextOf(e, "EndNewBest")
                    : TextOf(e, "EndBest", {{"best", std::to_string(bestNow)}}));
    Write(rank, facts.rank > 0 ? TextOf(e, "EndRank",
                                        {{"rank", std::to_string(facts.rank)},
                                         {"count", std::to_string(facts.snakeCount)}})
                               : std::string());
    // Order matters: wall is read only for a death, and it takes precedence over a killer's name.
    if (!facts.died)
        Write(cause, std::string());
    else if (facts.wall)
        Write(cause, TextOf(e, "EndWall"));
    else
        Write(cause, facts.killerName.empty() ? TextOf(e, "EndRanIntoSnake")
                                              : TextOf(e, "EndRanInto", {{"name", facts.killerName}}));
    // Goal 0 means no goal was left to name, so that text gets the length alone.
    Write(progress, s.goal > 0
                        ? TextOf(e, "EndProgress", {{"length", lengthText}, {"goal", std::to_string(s.goal)}})
                        : TextOf(e, "EndProgressTop", {{"length", lengthText}}));
}

}  // namespace coil
