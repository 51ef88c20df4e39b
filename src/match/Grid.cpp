/*
 * Hands the ground's scale to the match's arena on Awake, then builds the cell grid from the
 * arena's copy, so SetGround must come before SetUp.
 */
#include "match/Grid.h"

#include "match/Match.h"

namespace coil {

void Grid::Fields(FieldVisitor& v) {
    v.Field("groundTransform", groundTransform);
}

void Grid::Awake() {
    Match& match = Match::Of(engine());
    auto log = [this](const std::string& line) { engine().Log(line); };
    if (!groundTransform) {
        match.grid.SetUpNone(" (no groundTransform set)", log);
        return;
    }
    match.arena.SetGround(groundTransform->localScale());
    match.grid.SetUp(match.arena.groundScale(), log);
}

}  // namespace coil
