/*
 * Writes the best length to its label once at start, or empties the label while there is no best
 * above zero.
 */
#include "flow/StartScreen.h"

#include <string>

#include "platform/content/TextTable.h"
#include "platform/core/Engine.h"
#include "platform/ui/Label.h"
#include "services/Progress.h"

namespace coil {

void StartScreen::Start() {
    const int best = Progress(engine().settings).reachedScore();
    // The local best hides the label member, hence this->.
    if (Label* l = this->best.get())
        l->SetText(best > 0 ? TextOf(engine(), "BestLength", {{"best", std::to_string(best)}})
                            : std::string());
}

}  // namespace coil
