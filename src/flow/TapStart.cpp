/*
 * A call named "Activate" builds the player's controller from a template, gives it a snake
 * template and the length label, then removes the control. The template is checked before the
 * latch is set, so a refused start can be tried again, while a second tap after a good one does
 * nothing.
 */
#include "flow/TapStart.h"

#include "flow/Player.h"
#include "platform/core/Engine.h"
#include "platform/ui/Label.h"
#include "services/Progress.h"
#include "snake/SnakeTypes.h"

namespace coil {

void TapStart::Fields(FieldVisitor& v) {
    v.Field("playerTemplate", playerTemplate);
    v.Field("text", text);
    v.Asset("snakeTypesKeeper", snakeTypesKeeper);
    v.Field("forcedSnake", forcedSnake);
}

bool TapStart::CallOperation(std::string_view name) {
    if (name != "Activate") return false;
    Activate();
    return true;
}

void TapStart::Activate() {
    if (activated_) return;
    if (playerTemplate == nullptr || playerTemplate->root()->GetComponent<Player>() == nullptr) {
        engine().Log("TapStart: playerTemplate must be a template with a Player; the run was not started");
        return;
    }
    activated_ = true;
    // The controller's start runs after this call, so what is set below reaches it.
    Player* player = engine().Instantiate(*playerTemplate)->GetComponent<Player>();
    // With point counts 0, 50 and 20 in list order, a best of 60 picks the third type. If none
    // qualifies, the controller keeps the snakeTemplate its own template gave it.
    const int best = Progress(engine().settings).reachedScore();
    // The last qualifying type in the list wins.
    if (snakeTypesKeeper != nullptr)
        for (const SnakeTypeSO& type : snakeTypesKeeper->SnakeTypes)
            if (best >= type.pointCount) player->snakeTemplate = type.Snake;
    if (forcedSnake != nullptr) player->snakeTemplate = forcedSnake;
    player->scoreText = text;
    engine().Destroy(gameObject());
}

}  // namespace coil
