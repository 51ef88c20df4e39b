/*
 * Brings up the end screen when a player's run ends and animates it in two chained sequences. The
 * event handler passes the final score to Activate, which picks goal and tier, shows the tier's
 * object and starts Core. Core gathers the images, fades them in and starts Fill, which reuses
 * that same image list. Each sequence is a closure that returns true while it has more steps to
 * run and false once done.
 */
#include "hud/DeathScreen.h"

#include <memory>

#include "flow/Player.h"
#include "hud/EndScreenFacts.h"
#include "platform/audio/Audio.h"
#include "platform/content/TextTable.h"
#include "platform/core/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace coil {

namespace {

// The screen starts hidden, so inactive objects are searched too.
const Event<Player&>::Token kShowsTheEnd = Player::ended().Subscribe([](Player& player) {
    if (DeathScreen* screen = player.engine().FindObjectOfType<DeathScreen>(true))
        screen->Activate(player.finalScore());
});

}  // namespace

void DeathScreen::Fields(FieldVisitor& v) {
    v.Field("time", time);
    v.Field("fillTime", fillTime);
    v.Field("whatToEnable", whatToEnable);
    v.Field("text", text);
}

// A score of 2500 picks 7000, then 2500, and stops there with tier 1. Above 7000 nothing is
// chosen: tierIndex, goal and the label keep what they had, by default tier 2 and goal 0.
void DeathScreen::Activate(int32_t score) {
    gameObject()->SetActive(true);
    finalScore = score;
    // From the top goal down, so each lower goal that still holds overrides the one above.
    auto choose = [this](int32_t index, int32_t value) {
        tierIndex = index;
        if (Label* l = text.get()) l->SetText(TextOf(engine(), "Goal", {{"goal", std::to_string(value)}}));
        goal = value;
    };
    if (score <= 7000) choose(2, 7000);
    if (score <= 2500) choose(1, 2500);
    if (score <= 500) choose(0, 500);
    const size_t tier = static_cast<size_t>(tierIndex);
    if (tier < whatToEnable.size())
        if (GameObject* g = whatToEnable[tier].get()) g->SetActive(true);
    // Must follow the choice above, because Show reads finalScore and goal from this screen.
    if (EndScreenFacts* facts = gameObject()->GetComponent<EndScreenFacts>()) facts->Show(*this);
    StartSequence("Core");
}

std::function<bool()> DeathScreen::MakeSequence(std::string_view name) {
    if (name == "Core") return Core();
    if (name == "Fill") return Fill();
    return {};
}

std::function<bool()> DeathScreen::Core() {
    tierImages.clear();
    const size_t tier = static_cast<size_t>(tierIndex);
    if (tier < whatToEnable.size())
        if (GameObject* g = whatToEnable[tier].get()) {
            std::vector<Image*> found;
            g->GetComponentsInChildren(found);
            tierImages.assign(found.begin(), found.end());
        }
    // Held by shared pointer so that copies of the returned function advance one common clock.
    auto elapsed = std::make_shared<float>(0.0f);
    return [this, elapsed] {
        // Tested before the division below, so a time of 0 goes straight on to Fill without
        // dividing by zero.
        if (!(*elapsed < time)) {
            if (tierIndex > 0) PlaySound(engine(), SoundId::Tier);  // a run past the first goal
            StartSequence("Fill");
            return false;
        }
        for (const Ref<Image>& r : tierImages)
            if (Image* img = r.get()) img->color.a = *elapsed / time;
        *elapsed += engine().time().deltaTime;
        return true;
    };
}

std::function<bool()> DeathScreen::Fill() {
    auto elapsed = std::make_shared<float>(0.0f);
    return [this, elapsed] {
        if (!(*elapsed < fillTime)) return false;
        // Time share multiplied by score share: 300 of 500, halfway through fillTime, gives 0.5 *
        // 0.6 = 0.3. Goal 0 is caught first, as it would be a zero divisor, and shows the images
        // full from the first step.
        const float amount =
            goal == 0 ? 1.0f
                      : (*elapsed / fillTime) * static_cast<float>(finalScore) / static_cast<float>(goal);
        for (const Ref<Image>& r : tierImages)
            if (Image* img = r.get()) img->SetFillAmount(amount);
        *elapsed += engine().time().deltaTime;
        return true;
    };
}

}  // namespace coil
