/*
 * Loads the game scene when the operation Activate arrives by name; other names return false.
 */
#include "hud/RetryButton.h"

#include "platform/core/Engine.h"

namespace coil {

bool RetryButton::CallOperation(std::string_view name) {
    if (name != "Activate") return false;
    Activate();
    return true;
}

void RetryButton::Activate() {
    engine().LoadScene(kSceneName);
}

}  // namespace coil
