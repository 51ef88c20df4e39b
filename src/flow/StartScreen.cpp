#include "flow/StartScreen.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Label.h"

namespace coil {

void StartScreen::Start() {
    const Settings* settings = engine().settings;
    const int best = settings != nullptr ? settings->GetInt("reachedScore", 0) : 0;
    if (Label* l = this->best.get())
        l->SetText(best > 0 ? "Best length: " + std::to_string(best) : std::string());
}

}  // namespace coil
