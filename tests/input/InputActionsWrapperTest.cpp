/*
 * Checks the wrapper around the game's input actions: the exact layout of its JSON text, the
 * actions and bindings loaded from it, the calls it passes on to the asset, and how it connects a
 * callback receiver to the action events. Simulated presses travel from InputSystem through the
 * enabled action to the receiver, which writes them to a log. InputSystem is shared between tests,
 * so each one starts and ends with a reset. Disposal is tested both from outside and from within a
 * callback.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <stdexcept>
#include <string>
#include <vector>

#include "flow/InputActionsWrapper.h"
#include "platform/input/InputSystem.h"

namespace coil {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Logs "tag phase x,y" for each call.
struct Receiver : IDefaultMapActions {
    // The log is held by reference, so several receivers can write to one list and their relative
    // order stays visible. The list must outlive the receivers' callbacks.
    Receiver(const char* name, std::vector<std::string>& shared) : tag(name), log(shared) {}
    void OnPointerPosition(const CallbackContext& context) override {
        const glm::vec2 value = context.ReadValue<glm::vec2>();
        // Whatever is neither Started nor Performed is logged as "canceled".
        const char* phase = context.phase() == InputActionPhase::Started     ? "started"
                            : context.phase() == InputActionPhase::Performed ? "performed"
                                                                             : "canceled";
        // The casts drop the fraction, because std::to_string on a float would print 1 as
        // "1.000000".
        log.push_back(tag + " " + phase + " " + std::to_string(int(value.x)) + "," +
                      std::to_string(int(value.y)));
    }
    std::string tag;
    std::vector<std::string>& log;
};

class WrapperFixture : public ::testing::Test {
  protected:
    void SetUp() override { InputSystem::Reset(); }
    void TearDown() override { InputSystem::Reset(); }

    // On an enabled action a full press gives four events: started 1,2, performed 1,2, performed
    // 3,4 and canceled 3,4. The release repeats the last position, so it adds no new coordinates.
    static void Press(InputDevice device) {
        InputSystem::PointerDown({1, 2}, device);
        InputSystem::PointerMove({3, 4}, device);
        InputSystem::PointerUp({3, 4}, device);
    }

    InputActionsWrapper wrapper;
};

// Serializing the loaded asset must give back the embedded text byte for byte. The layout is then
// checked on the text alone, so the serializer and the text cannot agree on a wrong format
// unnoticed.
TEST_F(WrapperFixture, AssetTextIsTheCanonicalText) {
    const std::string text(InputActionsWrapper::kAssetJson);
    EXPECT_EQ(wrapper.GetAsset().ToJson(), text);

    // Every line ends in CR LF and is indented by four spaces per open bracket.
    int depth = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        // The last line has no line feed, so end is npos there and the CR check is skipped.
        const std::size_t end = text.find('\n', start);
        const std::string line =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end != std::string::npos) {
            ASSERT_FALSE(line.empty());
            ASSERT_EQ(line.back(), '\r') << "line without CR: " << line;
        }
        const std::string body = end == std::string::npos ? line : line.substr(0, line.size() - 1);
        // A line of spaces only yields a space here, and the indent check below then fails on
        // npos.
        const char first =
            body.find_first_not_of(' ') == std::string::npos ? ' ' : body[body.find_first_not_of(' ')];
        // A closing bracket stands one level further out than the content before it: at depth 3 a
        // line starting with "}" must have 2 * 4 = 8 spaces.
        const int expected = (first == '}' || first == ']') ? depth - 1 : depth;
        EXPECT_EQ(body.find_first_not_of(' '), static_cast<std::size_t>(expected * 4)) << body;
        const char last = body.back();
        // Opening is judged by the last character and closing by the first, so a line such as
        // "controlSchemes": [] leaves the depth unchanged. The update comes after the indent check
        // because an opening line itself still belongs to the outer level.
        if (last == '{' || last == '[') ++depth;
        if (first == '}' || first == ']') --depth;
        // Adding 1 to npos would wrap to 0 and restart the loop from the top, so the last line
        // jumps to the end instead.
        start = end == std::string::npos ? text.size() : end + 1;
    }
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(text.back(), '}');

    // Field order inside each kind of object.
    const auto inOrder = [&](std::size_t from, std::vector<std::string> keys) {
        for (const std::string& key : keys) {
            // Each search begins where the previous key was found, so a key that appears only
            // earlier is missed. This proves the relative order, not that the fields are adjacent.
            const std::size_t at = text.find("\"" + key + "\": ", from);
            ASSERT_NE(at, std::string::npos) << key;
            from = at;
        }
    };
    inOrder(0, {"name", "maps", "controlSchemes"});
    inOrder(text.find("\"maps\""), {"name", "id", "actions", "bindings"});
    inOrder(text.find("\"actions\""),
            {"name", "type", "id", "expectedControlType", "processors", "interactions", "initialStateCheck"});
    for (const char* id : {"9e573141", "907cd872"}) {
        // Goes back from the id to the nearest opening brace, which begins the binding that holds
        // it, so the search starts at that binding's first field.
        inOrder(text.rfind('{', text.find(id)), {"name", "id", "path", "interactions", "processors", "groups",
                                                 "action", "isComposite", "isPartOfComposite"});
    }
    EXPECT_NE(text.find("\"controlSchemes\": []\r\n}"), std::string::npos);
}

TEST_F(WrapperFixture, AssetHoldsTheGameActions) {
    const InputActionAsset& asset = wrapper.GetAsset();
    EXPECT_EQ(asset.name(), "InputActions");
    // ASSERT stops the test here, as the index access below needs at least one map.
    ASSERT_EQ(asset.actionMaps().size(), 1u);
    const InputActionMap& map = *asset.actionMaps()[0];
    EXPECT_EQ(map.name(), "DefaultMap");
    EXPECT_EQ(map.id(), "43b8d558-d40b-4374-8e94-66e84f40f92c");
    ASSERT_EQ(map.actions().size(), 1u);
    const InputAction& action = *map.actions()[0];
    EXPECT_EQ(action.name(), "PointerPosition");
    EXPECT_EQ(action.type(), InputActionType::Value);
    EXPECT_EQ(action.id(), "2c75b183-02f7-4b8d-91f5-4e9f843f89c4");
    EXPECT_EQ(action.expectedControlType(), "Vector2");
    EXPECT_TRUE(action.initialStateCheck());
    const std::vector<InputBinding> bindings = wrapper.bindings();
    ASSERT_EQ(bindings.size(), 2u);
    EXPECT_EQ(bindings[0].id, "9e573141-d08c-4298-aa41-44754d0b73a1");
    EXPECT_EQ(bindings[0].path, "<Touchscreen>/position");
    EXPECT_EQ(bindings[1].id, "907cd872-c4cc-4645-9b4c-7970052abfab");
    EXPECT_EQ(bindings[1].path, "<Mouse>/position");
    // Both bindings must resolve to this action, not merely be present in the asset.
    EXPECT_EQ(action.bindings().size(), 2u);
    EXPECT_THAT(wrapper.controlSchemes(), IsEmpty());
}

// Exercises the wrapper both directly and through the IInputActionCollection interface. Actions
// are compared by address, so a lookup that returned a copy would fail.
TEST_F(WrapperFixture, ForwardsToTheAsset) {
    InputAction& action = wrapper.GetDefaultMap().PointerPositionAction();
    EXPECT_EQ(wrapper.FindAction("DefaultMap/PointerPosition"), &action);
    EXPECT_EQ(wrapper.FindAction("2c75b183-02f7-4b8d-91f5-4e9f843f89c4"), &action);
    EXPECT_THROW(wrapper.FindAction("Jump", true), std::invalid_argument);
    InputAction* found = nullptr;
    EXPECT_EQ(wrapper.FindBinding(InputBinding::MaskByPath("<Mouse>/position"), found), 1);
    EXPECT_EQ(found, &action);
    EXPECT_TRUE(wrapper.Contains(action));

    IInputActionCollection& collection = wrapper;
    collection.SetDevices(std::vector<InputDevice>{InputDevice::Mouse});
    EXPECT_EQ(wrapper.GetAsset().devices(), std::vector<InputDevice>{InputDevice::Mouse});
    collection.SetBindingMask(InputBinding::MaskByGroups("Phone"));
    EXPECT_EQ(collection.bindingMask()->groups, "Phone");
    // Passing std::nullopt removes the device limit and the mask; an empty optional means that no
    // restriction is set.
    collection.SetDevices(std::nullopt);
    collection.SetBindingMask(std::nullopt);
    EXPECT_FALSE(wrapper.devices().has_value());

    collection.Enable();
    EXPECT_TRUE(wrapper.GetDefaultMap().IsEnabled());
    collection.Disable();
    EXPECT_FALSE(DefaultMapActions::ToActionMap(wrapper.GetDefaultMap()).enabled());

    // The enumerator starts before the first action, so MoveNext has to succeed before Current may
    // be read. Once it has run past the end, Current throws.
    InputActionEnumerator typed = collection.GetEnumerator();
    ASSERT_TRUE(typed.MoveNext());
    EXPECT_EQ(&typed.Current(), &action);
    EXPECT_FALSE(typed.MoveNext());
    EXPECT_THROW(typed.Current(), std::out_of_range);
    auto untyped = collection.GetUntypedEnumerator();
    ASSERT_TRUE(untyped->MoveNext());
    // The std::any holds a plain InputAction pointer, and any_cast needs exactly that type or it
    // throws.
    EXPECT_EQ(std::any_cast<InputAction*>(untyped->Current()), &action);
    EXPECT_FALSE(untyped->MoveNext());

    std::vector<InputAction*> walked;
    for (InputAction& each : wrapper) walked.push_back(&each);
    EXPECT_THAT(walked, ElementsAre(&action));

    // After disposal, access to the asset or the map throws std::logic_error, while a second
    // Dispose does nothing harmful and must not throw.
    collection.Dispose();
    EXPECT_THROW(wrapper.GetAsset(), std::logic_error);
    EXPECT_THROW(wrapper.GetDefaultMap().EnableMap(), std::logic_error);
    collection.Dispose();
}

// SetCallbacks keeps one receiver at a time, with one handler on each of the three events. Both
// receivers share a log, so a leftover handler of the first would show up in the second round.
TEST_F(WrapperFixture, SetCallbacksMovesTheEventsBetweenReceivers) {
    DefaultMapActions map = wrapper.GetDefaultMap();
    InputAction& action = map.PointerPositionAction();
    std::vector<std::string> log;
    Receiver first("first", log);
    Receiver second("second", log);
    map.SetCallbacks(&first);
    EXPECT_EQ(action.started.HandlerCount(), 1u);
    EXPECT_EQ(action.performed.HandlerCount(), 1u);
    EXPECT_EQ(action.canceled.HandlerCount(), 1u);
    map.EnableMap();
    Press(InputDevice::Touchscreen);
    EXPECT_THAT(log, ElementsAre("first started 1,2", "first performed 1,2", "first performed 3,4",
                                 "first canceled 3,4"));

    log.clear();
    map.SetCallbacks(&second);
    Press(InputDevice::Mouse);
    EXPECT_THAT(log, ElementsAre("second started 1,2", "second performed 1,2", "second performed 3,4",
                                 "second canceled 3,4"));

    log.clear();
    // Null detaches the current receiver without adding another, although the map itself stays
    // enabled.
    map.SetCallbacks(nullptr);
    Press(InputDevice::Touchscreen);
    EXPECT_THAT(log, IsEmpty());
    EXPECT_EQ(
        action.started.HandlerCount() + action.performed.HandlerCount() + action.canceled.HandlerCount(), 0u);
}

// Setting the same receiver again removes its handlers and adds them at the end. If they were left
// in place, "first started" would come before "other started"; if they were only added, it would
// appear twice.
TEST_F(WrapperFixture, SettingTheSameReceiverAgainMovesItLastWithoutDoubling) {
    DefaultMapActions map = wrapper.GetDefaultMap();
    std::vector<std::string> log;
    Receiver first("first", log);
    map.SetCallbacks(&first);
    map.PointerPositionAction().started.Subscribe(
        [&](const CallbackContext&) { log.push_back("other started"); });
    map.SetCallbacks(&first);
    map.EnableMap();
    InputSystem::PointerDown({1, 2}, InputDevice::Touchscreen);
    EXPECT_THAT(log, ElementsAre("other started", "first started 1,2", "first performed 1,2"));
}

TEST_F(WrapperFixture, DisabledMapRaisesNothing) {
    std::vector<std::string> log;
    Receiver receiver("receiver", log);
    wrapper.GetDefaultMap().SetCallbacks(&receiver);
    // This press is already over when the map is enabled, so the action's initial state check
    // finds no held pointer to report.
    Press(InputDevice::Touchscreen);
    wrapper.GetDefaultMap().EnableMap();
    wrapper.GetDefaultMap().DisableMap();
    Press(InputDevice::Mouse);
    EXPECT_THAT(log, IsEmpty());
}

// The receiver disposes the wrapper in its very first callback, started. Neither performed, which
// would normally follow on the same press, nor canceled may reach it afterwards, so the count
// stays at 1.
TEST(InputActionsWrapper, DisposingFromACallbackIsSafe) {
    InputSystem::Reset();
    InputActionsWrapper wrapper;
    struct Disposer : IDefaultMapActions {
        explicit Disposer(InputActionsWrapper& w) : wrapper(w) {}
        void OnPointerPosition(const CallbackContext&) override {
            // Counted before disposal, so any further callback would raise the total above 1.
            ++calls;
            wrapper.Dispose();
        }
        InputActionsWrapper& wrapper;
        int calls = 0;
    } disposer(wrapper);
    wrapper.GetDefaultMap().SetCallbacks(&disposer);
    wrapper.Enable();
    InputSystem::PointerDown({1, 1}, InputDevice::Touchscreen);
    // The release arrives after the actions are gone and must be handled without calling the
    // receiver.
    InputSystem::PointerUp({1, 1}, InputDevice::Touchscreen);
    EXPECT_EQ(disposer.calls, 1);
    EXPECT_THROW(wrapper.GetAsset(), std::logic_error);
    InputSystem::Reset();
}

}  // namespace
}  // namespace coil
