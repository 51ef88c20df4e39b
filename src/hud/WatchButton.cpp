/*
 * Leaves kRequest in the engine's hostRequest when the operation Activate arrives; other names
 * return false.
 */
#include "hud/WatchButton.h"

#include "platform/core/Engine.h"

namespace coil {

bool WatchButton::CallOperation(std::string_view name) {
    if (name != "Activate") return false;
    Activate();
    return true;
}

void WatchButton::Activate() {
    engine().hostRequest = kRequest;
}

}  // namespace coil
