// Keys, pad buttons and sticks driving actions by their bindings' control paths.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/input/InputActionAsset.h"
#include "platform/input/KeyNames.h"

namespace coil {
namespace {

// The order of the bindings matters: the test rebinds index 0, which must be the Space key. Jump
// has two keys so that one can be let go while the other still holds it.
const char* const kKeysAsset = R"({
  "name": "Keys",
  "maps": [
    {"name": "Play",
     "actions": [{"name": "Jump", "type": "Button"}, {"name": "Move", "type": "Value"}],
     "bindings": [
       {"path": "<Keyboard>/Space", "action": "Jump", "groups": "Keyboard"},
       {"path": "<Keyboard>/KeyW", "action": "Jump", "groups": "Keyboard"},
       {"path": "<Gamepad>/buttonSouth", "action": "Jump", "groups": "Gamepad"},
       {"path": "<Gamepad>/leftStick", "action": "Move", "groups": "Gamepad"}]}
  ]
})";

struct ControlPhases {
    std::vector<std::string> seen;
    // The callbacks keep this recorder's address and a reference to the action, so neither may
    // move or go away while the action can still fire.
    void Watch(InputAction& a) {
        a.started.Subscribe([this, &a](const CallbackContext&) { seen.push_back(a.name() + " started"); });
        a.performed.Subscribe(
            [this, &a](const CallbackContext&) { seen.push_back(a.name() + " performed"); });
        a.canceled.Subscribe([this, &a](const CallbackContext&) { seen.push_back(a.name() + " canceled"); });
    }
};

TEST(InputControl, AButtonIsHeldWhileAnyBoundControlIsAndAStickReadsItsAxes) {
    const auto asset = InputActionAsset::FromJson(kKeysAsset);
    InputAction& jump = *asset->FindAction("Jump", true);
    InputAction& move = *asset->FindAction("Move", true);
    ControlPhases p;
    p.Watch(jump);
    p.Watch(move);
    EXPECT_FALSE(asset->FeedControl("<Keyboard>/Space", true)) << "disabled: nothing";
    asset->Enable();
    EXPECT_TRUE(asset->FeedControl("<keyboard>/space", true)) << "paths ignore case";
    // A second key joins a press already under way, so it adds no events. Letting go of Space
    // leaves KeyW holding the action, and the cancel comes with KeyW's release.
    EXPECT_TRUE(asset->FeedControl("<Keyboard>/KeyW", true));
    EXPECT_TRUE(asset->FeedControl("<Keyboard>/Space", false));
    EXPECT_TRUE(jump.pressed()) << "W still holds it";
    // No binding names this key, so the feed reports that nothing took it.
    EXPECT_FALSE(asset->FeedControl("<Keyboard>/KeyQ", true));
    asset->FeedControl("<Keyboard>/KeyW", false);
    EXPECT_FALSE(jump.pressed());
    EXPECT_EQ(p.seen, (std::vector<std::string>{"Jump started", "Jump performed", "Jump canceled"}));

    p.seen.clear();
    // The four values give four events: leaving zero starts and performs, the repeat is silent, a
    // new non-zero value performs again without a start, and zero cancels.
    asset->FeedControlValue("<Gamepad>/leftStick", {0.5f, 0.0f});
    asset->FeedControlValue("<Gamepad>/leftStick", {0.5f, 0.0f});  // unchanged: nothing
    asset->FeedControlValue("<Gamepad>/leftStick", {0.0f, 1.0f});
    EXPECT_EQ(move.controlAxes(), glm::vec2(0.0f, 1.0f));
    asset->FeedControlValue("<Gamepad>/leftStick", {0.0f, 0.0f});
    EXPECT_EQ(p.seen, (std::vector<std::string>{"Move started", "Move performed", "Move performed",
                                                "Move canceled"}));

    // Rebound while held: the old key still lets go; the new one drives it.
    p.seen.clear();
    asset->FeedControl("<Keyboard>/Space", true);
    asset->actionMaps().front()->SetBindingPath(0, KeyPath("KeyJ"));
    asset->FeedControl("<Keyboard>/Space", false);
    EXPECT_FALSE(jump.pressed());
    EXPECT_TRUE(asset->FeedControl("<Keyboard>/KeyJ", true));
    // KeyJ is still down and gets no release of its own, so this call must end the press. That
    // makes the second group of three events, after the one from Space.
    asset->ReleaseControls();
    EXPECT_FALSE(jump.pressed());
    EXPECT_EQ(p.seen.size(), 6u);  // each press: started, performed, canceled
}

TEST(InputControl, KeyNamesGoBothWaysAndUnknownOnesAreNone) {
    for (const int usage : {4, 29, 39, 40, 44, 80, 82, 88, 230}) {
        SCOPED_TRACE(usage);
        const auto key = KeyByUsage(usage);
        // ASSERT guards the dereference below, and a failure ends the whole test, not just this
        // round of the loop.
        ASSERT_TRUE(key);
        // Goes full circle, from usage to key, code, path and back to the usage, so a mistake in
        // either direction shows up.
        EXPECT_EQ(KeyOfPath(KeyPath(key->code))->usage, usage);
    }
    EXPECT_FALSE(KeyByUsage(0));
    EXPECT_FALSE(KeyByUsage(1000));
    EXPECT_FALSE(KeyOfPath("<Keyboard>/"));
    EXPECT_FALSE(KeyOfPath("<Gamepad>/buttonSouth"));
    // The label can differ from the code in the path, as ArrowLeft becomes Left, and a pad control
    // gets a "Pad" prefix.
    EXPECT_EQ(ControlLabel("<Keyboard>/ArrowLeft"), "Left");
    EXPECT_EQ(ControlLabel("<Gamepad>/start"), "Pad Start");
}

}  // namespace
}  // namespace coil
