/*
 * Feeds simulated pointer presses into actions loaded from a JSON asset and compares the events
 * they raise, in order, with expected lists. Pointer state lives in InputSystem behind static
 * calls, so it outlasts a single action or asset and has to be reset around each test. An action
 * must be enabled before a press can drive it, and handlers see the phase and position through the
 * callback context. The later tests cover changes to the handler list while an event is being
 * raised, lookup by name, id, path or group, and the enabled flags.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/input/InputActionAsset.h"
#include "platform/input/InputSystem.h"

namespace coil {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr InputDevice kTouch = InputDevice::Touchscreen;
constexpr InputDevice kMouse = InputDevice::Mouse;

// The lookup tests depend on details here. "Value" exists in both maps, "Pass" and "Check" have no
// id, the second binding names its action by id instead of name, and the last binding has no
// action. Binding order matters too, because FindBinding results are compared with fixed indexes
// from 0 to 7.
const char* const kAsset = R"({
  "name": "Test",
  "maps": [
    {"name": "Play", "id": "play-id",
     "actions": [
       {"name": "Value", "type": "Value", "id": "value-id"},
       {"name": "Button", "type": "Button", "id": "button-id"},
       {"name": "Pass", "type": "PassThrough"},
       {"name": "Check", "type": "Value", "initialStateCheck": true}],
     "bindings": [
       {"path": "<Touchscreen>/position", "action": "Value", "groups": "Phone", "id": "b-touch"},
       {"path": "<Mouse>/position", "action": "value-id", "groups": "Desk;Any", "id": "b-mouse"},
       {"path": "<Touchscreen>/position", "action": "Button"},
       {"path": "<Mouse>/position", "action": "Button"},
       {"path": "<Touchscreen>/position", "action": "Pass"},
       {"path": "<Mouse>/position", "action": "Pass"},
       {"path": "<Touchscreen>/position", "action": "Check"},
       {"path": "<Keyboard>/space", "action": ""}]},
    {"name": "Menu", "actions": [{"name": "Value", "type": "Value"}], "bindings": []}
  ]
})";

// Waiting and Disabled both become "other", which no expected list contains, so an event raised in
// such a phase shows up as a mismatch.
std::string Name(InputActionPhase phase) {
    switch (phase) {
        case InputActionPhase::Started:
            return "started";
        case InputActionPhase::Performed:
            return "performed";
        case InputActionPhase::Canceled:
            return "canceled";
        default:
            return "other";
    }
}

// Records every event of an action as "phase x,y".
struct Recorder {
    // The handlers capture this and are not unsubscribed, so a recorder must stay at one address
    // for as long as its action can raise events.
    explicit Recorder(InputAction& action) {
        for (InputActionEvent* event : {&action.started, &action.performed, &action.canceled}) {
            event->Subscribe([this](const CallbackContext& context) {
                // A stream prints whole floats without decimals, so the position {1, 2} is logged
                // as "1,2".
                std::ostringstream line;
                const glm::vec2 value = context.ReadValue<glm::vec2>();
                line << Name(context.phase()) << ' ' << value.x << ',' << value.y;
                log.push_back(line.str());
            });
        }
    }
    std::vector<std::string> log;
};

class InputActionFixture : public ::testing::Test {
  protected:
    // The asset member is already loaded when this runs, because members are initialized before
    // SetUp. The reset clears pointers that an earlier test left down.
    void SetUp() override { InputSystem::Reset(); }
    // Runs while the asset still exists, since members are destroyed after TearDown.
    void TearDown() override { InputSystem::Reset(); }

    // Passing true makes an unknown name throw, so the dereference never meets a null pointer. A
    // bare "Value" gives the action of the first map, Play.
    InputAction& Action(const char* name) { return *asset->FindAction(name, true); }

    std::unique_ptr<InputActionAsset> asset = InputActionAsset::FromJson(kAsset);
};

// One press with two moves tells the types apart. Value performs on the press and again on each
// changed position, Button performs once per press, and PassThrough performs like Value but has no
// started event. The canceled event carries the release position, here 5,6.
TEST_F(InputActionFixture, EachTypeTurnsAPressIntoPhases) {
    struct Case {
        const char* action;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"Value", {"started 1,2", "performed 1,2", "performed 3,4", "canceled 5,6"}},
        {"Button", {"started 1,2", "performed 1,2", "canceled 5,6"}},
        {"Pass", {"performed 1,2", "performed 3,4", "canceled 5,6"}},
    };
    for (const Case& c : cases) {
        // Adds the action name to failure messages, as the assertions below are shared by the
        // three cases.
        SCOPED_TRACE(c.action);
        InputAction& action = Action(c.action);
        Recorder recorder(action);
        action.Enable();
        InputSystem::PointerDown({1, 2}, kTouch);
        EXPECT_EQ(action.ReadValue<glm::vec2>(), glm::vec2(1, 2));
        InputSystem::PointerMove({3, 4}, kTouch);
        InputSystem::PointerMove({3, 4}, kTouch);  // no change, no event
        InputSystem::PointerUp({5, 6}, kTouch);
        EXPECT_EQ(recorder.log, c.expected);
        // The action is still enabled, so after the release it rests in Waiting rather than
        // Disabled, and its value falls back to zero.
        EXPECT_EQ(action.phase(), InputActionPhase::Waiting);
        EXPECT_EQ(action.ReadValue<glm::vec2>(), glm::vec2(0, 0));
        // The handlers stay subscribed after the recorder goes out of scope at the end of this
        // pass, so the action has to be off before the next case presses again.
        action.Disable();
    }
}

// Covers an action that was never enabled and one that was enabled and then disabled. No pointer
// is down during the Enable and Disable pair, so there is no press to cancel either.
TEST_F(InputActionFixture, DisabledActionsRaiseNothing) {
    InputAction& value = Action("Value");
    Recorder recorder(value);
    InputSystem::PointerDown({1, 1}, kTouch);
    InputSystem::PointerMove({2, 2}, kTouch);
    InputSystem::PointerUp({2, 2}, kTouch);
    value.Enable();
    value.Disable();
    InputSystem::PointerDown({1, 1}, kMouse);
    InputSystem::PointerUp({1, 1}, kMouse);
    EXPECT_THAT(recorder.log, IsEmpty());
    EXPECT_FALSE(value.enabled());
    EXPECT_EQ(value.phase(), InputActionPhase::Disabled);
}

// Disable ends a running press itself, with the last known position, so the later release adds no
// second canceled event. The second half presses while both actions are off and then enables them.
TEST_F(InputActionFixture, DisablingMidPressCancelsOnceAndEnablingChecksInitialStateOnlyWhenAsked) {
    InputAction& value = Action("Value");
    InputAction& check = Action("Check");
    Recorder valueLog(value);
    Recorder checkLog(check);
    value.Enable();
    InputSystem::PointerDown({1, 1}, kTouch);
    value.Disable();
    InputSystem::PointerUp({1, 1}, kTouch);
    EXPECT_THAT(valueLog.log, ElementsAre("started 1,1", "performed 1,1", "canceled 1,1"));

    // InputSystem remembers this press although no enabled action listens, which is what lets
    // Check find it later.
    InputSystem::PointerDown({7, 8}, kTouch);
    value.Enable();
    check.Enable();
    // Still the three entries from the first press: Value has no initialStateCheck, so it ignores
    // a pointer that was already down.
    EXPECT_EQ(valueLog.log.size(), 3u);
    // Check has the flag, so Enable alone raises started and performed at the held position,
    // without a new pointer event.
    EXPECT_THAT(checkLog.log, ElementsAre("started 7,8", "performed 7,8"));
}

// The pointer that starts a press owns the action until it is released. The mouse press at 9,9
// therefore leaves no entry, while the one at 4,4 starts a new press because the touch ended at
// 2,2.
TEST_F(InputActionFixture, OnePointerDrivesAnActionAtATime) {
    InputAction& value = Action("Value");
    Recorder recorder(value);
    value.Enable();
    InputSystem::PointerDown({1, 1}, kTouch);
    InputSystem::PointerDown({9, 9}, kMouse);
    InputSystem::PointerMove({8, 8}, kMouse);
    InputSystem::PointerUp({8, 8}, kMouse);
    InputSystem::PointerUp({2, 2}, kTouch);
    InputSystem::PointerMove({3, 3}, kTouch);  // not down: ignored
    InputSystem::PointerDown({4, 4}, kMouse);
    EXPECT_THAT(recorder.log,
                ElementsAre("started 1,1", "performed 1,1", "canceled 2,2", "started 4,4", "performed 4,4"));
    EXPECT_EQ(recorder.log.size(), 5u);
}

TEST_F(InputActionFixture, DevicesAndBindingMaskChooseWhichPointersDrive) {
    InputAction& value = Action("Value");
    Recorder recorder(value);
    value.Enable();
    // Only the mouse may drive now, so the touch press that follows is dropped. Passing
    // std::nullopt afterwards lifts the limit.
    asset->SetDevices(std::vector<InputDevice>{kMouse});
    InputSystem::PointerDown({1, 1}, kTouch);
    InputSystem::PointerUp({1, 1}, kTouch);
    asset->SetDevices(std::nullopt);
    // Of the bindings for Value, only the touch one is in "Phone"; the mouse one is in "Desk;Any",
    // so the mouse press at 2,2 raises nothing.
    asset->SetBindingMask(InputBinding::MaskByGroups("Phone"));
    InputSystem::PointerDown({2, 2}, kMouse);
    InputSystem::PointerUp({2, 2}, kMouse);
    InputSystem::PointerDown({3, 3}, kTouch);
    // A pointer that is masked away after it started still ends its press.
    asset->SetBindingMask(InputBinding::MaskByGroups("Desk"));
    // The touch binding no longer matches the mask, so this move gives no performed event. Only
    // the release at 5,5 gets through.
    InputSystem::PointerMove({4, 4}, kTouch);
    InputSystem::PointerUp({5, 5}, kTouch);
    EXPECT_THAT(recorder.log, ElementsAre("started 3,3", "performed 3,3", "canceled 5,5"));
}

// A handler can be removed by the token that Subscribe returns or by the optional identity pointer
// given to it. Only the addresses of a and b matter, not their values.
TEST(InputActionEvent, HandlersRunInOrderAndLeaveByTokenOrIdentity) {
    auto asset = InputActionAsset::FromJson(kAsset);
    InputAction& action = *asset->FindAction("Value");
    std::vector<std::string> log;
    int a = 0;
    int b = 0;
    action.performed.Subscribe([&](const CallbackContext&) { log.push_back("a1"); }, &a);
    const auto token = action.performed.Subscribe([&](const CallbackContext&) { log.push_back("anon"); });
    action.performed.Subscribe([&](const CallbackContext&) { log.push_back("b"); }, &b);
    action.performed.Subscribe([&](const CallbackContext&) { log.push_back("a2"); }, &a);

    // No fixture is used here, so the reset is done by hand. Handlers subscribed before it are
    // still called afterwards.
    InputSystem::Reset();
    action.Enable();
    // The position equals the resting value 0,0, yet the press still raises performed.
    InputSystem::PointerDown({0, 0}, kTouch);
    EXPECT_THAT(log, ElementsAre("a1", "anon", "b", "a2"));

    log.clear();
    EXPECT_TRUE(action.performed.Unsubscribe(&a));  // the latest of a's
    EXPECT_TRUE(action.performed.Unsubscribe(token));
    // A token works once; the second attempt reports false and changes nothing.
    EXPECT_FALSE(action.performed.Unsubscribe(token));
    EXPECT_FALSE(action.performed.Unsubscribe(static_cast<const void*>(nullptr)));
    // The position has to differ from 0,0, or no performed event would be raised.
    InputSystem::PointerMove({1, 0}, kTouch);
    EXPECT_THAT(log, ElementsAre("a1", "b"));
    EXPECT_EQ(action.performed.HandlerCount(), 2u);
    InputSystem::Reset();
}

// A handler removed during a call is skipped in that same call, and one added during a call first
// runs in the next. Each run of "first" adds another "late", so the three calls run zero, one and
// two of them.
TEST(InputActionEvent, ChangesDuringACallTakeEffectSafely) {
    auto asset = InputActionAsset::FromJson(kAsset);
    InputAction& action = *asset->FindAction("Value");
    std::vector<std::string> log;
    // Declared ahead of the first handler, which captures it by reference and reads it only when
    // the event is raised, after the token has been assigned.
    InputActionEvent::Token second;
    action.performed.Subscribe([&](const CallbackContext&) {
        log.push_back("first");
        action.performed.Unsubscribe(second);
        action.performed.Subscribe([&](const CallbackContext&) { log.push_back("late"); });
    });
    second = action.performed.Subscribe([&](const CallbackContext&) { log.push_back("second"); });

    InputSystem::Reset();
    action.Enable();
    InputSystem::PointerDown({0, 0}, kTouch);
    EXPECT_THAT(log, ElementsAre("first"));
    log.clear();
    InputSystem::PointerMove({1, 1}, kTouch);
    EXPECT_THAT(log, ElementsAre("first", "late"));

    // Destroying the whole asset from a handler stops the press there.
    log.clear();
    // From this call on, action refers to a destroyed object, so the code below may use only the
    // asset pointer, the log and InputSystem.
    action.performed.Subscribe([&](const CallbackContext&) { asset.reset(); });
    action.performed.Subscribe([&](const CallbackContext&) { log.push_back("after reset"); });
    InputSystem::PointerMove({2, 2}, kTouch);
    EXPECT_EQ(asset, nullptr);
    EXPECT_THAT(log, ElementsAre("first", "late", "late"));
    InputSystem::PointerUp({2, 2}, kTouch);
    InputSystem::Reset();
}

// The recorder subscribed first, so "started" is logged before Disable raises canceled from inside
// the same event. Performed must then not follow.
TEST_F(InputActionFixture, StartedHandlerThatDisablesSkipsPerformed) {
    InputAction& value = Action("Value");
    Recorder recorder(value);
    value.started.Subscribe([&](const CallbackContext&) { value.Disable(); });
    value.Enable();
    InputSystem::PointerDown({1, 1}, kTouch);
    EXPECT_THAT(recorder.log, ElementsAre("started 1,1", "canceled 1,1"));
}

TEST_F(InputActionFixture, FindsMapsActionsAndBindings) {
    EXPECT_EQ(asset->FindActionMap("PLAY-ID"), asset->actionMaps()[0].get());
    // Names and ids match without regard to case, and a bare name is taken from the first map that
    // has it.
    EXPECT_EQ(asset->FindAction("value"), asset->actionMaps()[0]->actions()[0].get());
    EXPECT_EQ(asset->FindAction("Value-ID"), asset->actionMaps()[0]->actions()[0].get());
    EXPECT_EQ(asset->FindAction("Menu/Value"), asset->actionMaps()[1]->actions()[0].get());
    EXPECT_EQ(asset->FindAction("Play/Pass"), asset->actionMaps()[0]->actions()[2].get());
    EXPECT_EQ(asset->FindAction("Menu/Pass"), nullptr);  // the named map only, not any map
    EXPECT_EQ(asset->FindAction("Nope"), nullptr);
    EXPECT_EQ(asset->FindAction(""), nullptr);  // actions without id do not match an empty id
    EXPECT_THROW(asset->FindAction("Nope", true), std::invalid_argument);
    // The first map is named "a", so splitting "a/b/c" at the first slash would look for "b/c"
    // there and find nothing. The lookup has to reach map "a/b" with action "c".
    const auto slashes = InputActionAsset::FromJson(
        R"({"name":"S","maps":[{"name":"a","actions":[],"bindings":[]},)"
        R"({"name":"a/b","actions":[{"name":"c","type":"Value"}],"bindings":[]}]})");
    EXPECT_NE(slashes->FindAction("a/b/c"), nullptr);
    EXPECT_THROW(asset->FindActionMap("Nope", true), std::invalid_argument);

    ASSERT_EQ(asset->bindings().size(), 8u);
    InputAction* found = nullptr;
    EXPECT_EQ(asset->FindBinding(InputBinding::MaskByPath("<mouse>/POSITION"), found), 1);
    // This binding refers to its action as "value-id", so the id must resolve to the same action
    // as the name.
    EXPECT_EQ(found, &Action("Value"));
    // Groups are split at semicolons, spaces around them are ignored, and one shared group is
    // enough: "Any" matches "Desk;Any".
    EXPECT_EQ(asset->FindBinding(InputBinding::MaskByGroups("x; Any"), found), 1);
    // A binding without an action is still found by index, but the output pointer is set to null.
    EXPECT_EQ(asset->FindBinding(InputBinding::MaskByPath("<Keyboard>/space"), found), 7);
    EXPECT_EQ(found, nullptr);
    InputBinding both = InputBinding::MaskByPath("<Touchscreen>/position");
    // Path and group must match on the same binding. The touch bindings have "Phone" or no group
    // at all, so the result is -1.
    both.groups = "Desk";
    EXPECT_EQ(asset->FindBinding(both, found), -1);
    EXPECT_EQ(found, nullptr);

    auto other = InputActionAsset::FromJson(kAsset);
    EXPECT_TRUE(asset->Contains(Action("Check")));
    // The other asset has the same names and ids, so Contains must go by object, not by name.
    EXPECT_FALSE(asset->Contains(*other->FindAction("Check")));

    std::vector<std::string> names;
    for (const InputAction& action : *asset) names.push_back(action.actionMap().name() + "/" + action.name());
    EXPECT_THAT(names, ElementsAre("Play/Value", "Play/Button", "Play/Pass", "Play/Check", "Menu/Value"));
}

// One enabled action is enough for its map and the asset to count as enabled, while the other map
// stays off.
TEST_F(InputActionFixture, EnabledFlagsFollowTheActions) {
    EXPECT_FALSE(asset->enabled());
    Action("Pass").Enable();
    EXPECT_TRUE(asset->actionMaps()[0]->enabled());
    EXPECT_FALSE(asset->actionMaps()[1]->enabled());
    EXPECT_TRUE(asset->enabled());
    asset->Enable();
    for (const InputAction& action : *asset) EXPECT_TRUE(action.enabled()) << action.name();
    asset->Disable();
    EXPECT_FALSE(asset->enabled());
}

}  // namespace
}  // namespace coil
