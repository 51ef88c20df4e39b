/*
 * Builds one input asset from the embedded JSON and passes the collection calls on to it. The
 * wrapper owns the asset; the map and action pointers found in the constructor point into it and
 * are good only while it exists. Access goes through Live, so a call after Dispose throws instead
 * of following a null pointer. DefaultMapActions holds just a pointer back to the wrapper, so its
 * copies share one map and one callback receiver.
 */
#include "flow/InputActionsWrapper.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace coil {

// The constructor looks up DefaultMap and PointerPosition by these names, and both bindings refer
// to the action by name, so a rename must be made in every one of those places.
const std::string_view InputActionsWrapper::kAssetJson =
    "{\r\n"
    "    \"name\": \"InputActions\",\r\n"
    "    \"maps\": [\r\n"
    "        {\r\n"
    "            \"name\": \"DefaultMap\",\r\n"
    "            \"id\": \"43b8d558-d40b-4374-8e94-66e84f40f92c\",\r\n"
    "            \"actions\": [\r\n"
    "                {\r\n"
    "                    \"name\": \"PointerPosition\",\r\n"
    "                    \"type\": \"Value\",\r\n"
    "                    \"id\": \"2c75b183-02f7-4b8d-91f5-4e9f843f89c4\",\r\n"
    "                    \"expectedControlType\": \"Vector2\",\r\n"
    "                    \"processors\": \"\",\r\n"
    "                    \"interactions\": \"\",\r\n"
    "                    \"initialStateCheck\": true\r\n"
    "                }\r\n"
    "            ],\r\n"
    "            \"bindings\": [\r\n"
    "                {\r\n"
    "                    \"name\": \"\",\r\n"
    "                    \"id\": \"9e573141-d08c-4298-aa41-44754d0b73a1\",\r\n"
    "                    \"path\": \"<Touchscreen>/position\",\r\n"
    "                    \"interactions\": \"\",\r\n"
    "                    \"processors\": \"\",\r\n"
    "                    \"groups\": \"\",\r\n"
    "                    \"action\": \"PointerPosition\",\r\n"
    "                    \"isComposite\": false,\r\n"
    "                    \"isPartOfComposite\": false\r\n"
    "                },\r\n"
    "                {\r\n"
    "                    \"name\": \"\",\r\n"
    "                    \"id\": \"907cd872-c4cc-4645-9b4c-7970052abfab\",\r\n"
    "                    \"path\": \"<Mouse>/position\",\r\n"
    "                    \"interactions\": \"\",\r\n"
    "                    \"processors\": \"\",\r\n"
    "                    \"groups\": \"\",\r\n"
    "                    \"action\": \"PointerPosition\",\r\n"
    "                    \"isComposite\": false,\r\n"
    "                    \"isPartOfComposite\": false\r\n"
    "                }\r\n"
    "            ]\r\n"
    "        }\r\n"
    "    ],\r\n"
    "    \"controlSchemes\": []\r\n"
    "}";

namespace {

// The one check for use after Dispose: an empty pointer means the asset has been released. The
// reference returned is into the wrapper's asset and must not be kept past Dispose.
InputActionAsset& Live(const std::unique_ptr<InputActionAsset>& asset) {
    if (!asset) throw std::logic_error("InputActionsWrapper: used after Dispose");
    return *asset;
}

}  // namespace

// Members are initialised in the order the header declares them, whatever the order here. The
// asset has to stay declared before the two pointers, and the map before the action, because each
// lookup uses the one before it.
InputActionsWrapper::InputActionsWrapper()
    : asset(InputActionAsset::FromJson(std::string(kAssetJson))),
      defaultMap(asset->FindActionMap("DefaultMap", true)),
      pointerPositionAction(defaultMap->FindAction("PointerPosition", true)) {}

// The unique_ptr frees the asset, so calling Dispose first is optional.
InputActionsWrapper::~InputActionsWrapper() = default;

InputActionAsset& InputActionsWrapper::GetAsset() const {
    return Live(asset);
}

std::vector<InputBinding> InputActionsWrapper::bindings() const {
    return Live(asset).bindings();
}

InputAction* InputActionsWrapper::FindAction(std::string_view nameOrId, bool throwIfNotFound) const {
    return Live(asset).FindAction(nameOrId, throwIfNotFound);
}

int InputActionsWrapper::FindBinding(const InputBinding& mask, InputAction*& outAction) const {
    return Live(asset).FindBinding(mask, outAction);
}

std::optional<InputBinding> InputActionsWrapper::bindingMask() const {
    return Live(asset).bindingMask();
}

void InputActionsWrapper::SetBindingMask(std::optional<InputBinding> mask) {
    Live(asset).SetBindingMask(std::move(mask));
}

std::optional<std::vector<InputDevice>> InputActionsWrapper::devices() const {
    return Live(asset).devices();
}

void InputActionsWrapper::SetDevices(std::optional<std::vector<InputDevice>> devices) {
    Live(asset).SetDevices(std::move(devices));
}

const std::vector<InputControlScheme>& InputActionsWrapper::controlSchemes() const {
    return Live(asset).controlSchemes();
}

bool InputActionsWrapper::Contains(const InputAction& action) const {
    return Live(asset).Contains(action);
}

void InputActionsWrapper::Enable() {
    Live(asset).Enable();
}

void InputActionsWrapper::Disable() {
    Live(asset).Disable();
}

// Collects the action pointers before handing them over, so the enumerator walks a fixed list. The
// pointers still lead into the asset, and the enumerator must not be used after Dispose.
InputActionEnumerator InputActionsWrapper::GetEnumerator() const {
    std::vector<InputAction*> actions;
    for (InputAction& action : Live(asset)) actions.push_back(&action);
    return InputActionEnumerator(std::move(actions));
}

std::unique_ptr<IEnumerator> InputActionsWrapper::GetUntypedEnumerator() const {
    return std::make_unique<UntypedActionEnumerator>(GetEnumerator());
}

// Clears the borrowed pointers along with their owner so that none is left dangling. A second call
// finds everything null already and does nothing, which is why this method does not go through
// Live.
void InputActionsWrapper::Dispose() {
    callbacks = nullptr;  // its subscriptions go with the asset
    defaultMap = nullptr;
    pointerPositionAction = nullptr;
    asset.reset();
}

InputActionAsset::ActionIterator InputActionsWrapper::begin() const {
    return Live(asset).begin();
}

InputActionAsset::ActionIterator InputActionsWrapper::end() const {
    return Live(asset).end();
}

// Live is called just for its exception; its result is dropped. Without it, a view used after
// Dispose would dereference the null action pointer.
InputAction& DefaultMapActions::PointerPositionAction() const {
    Live(wrapper->asset);
    return *wrapper->pointerPositionAction;
}

InputActionMap& DefaultMapActions::GetMap() const {
    Live(wrapper->asset);
    return *wrapper->defaultMap;
}

void DefaultMapActions::EnableMap() const {
    GetMap().Enable();
}

void DefaultMapActions::DisableMap() const {
    GetMap().Disable();
}

bool DefaultMapActions::IsEnabled() const {
    return GetMap().enabled();
}

InputActionMap& DefaultMapActions::ToActionMap(const DefaultMapActions& view) {
    return view.GetMap();
}

// Fetching the action first means that a disposed wrapper throws before the receiver or its
// subscriptions are touched.
void DefaultMapActions::SetCallbacks(IDefaultMapActions* receiver) const {
    InputAction& action = PointerPositionAction();
    // The receiver's address is the key for its three subscriptions. Removing the old ones first
    // means that setting the same receiver twice still delivers each event once.
    if (IDefaultMapActions* current = wrapper->callbacks) {
        action.started.Unsubscribe(current);
        action.performed.Unsubscribe(current);
        action.canceled.Unsubscribe(current);
    }
    wrapper->callbacks = receiver;
    if (receiver != nullptr) {
        // The lambda and the wrapper both keep the bare pointer, so a receiver must be replaced,
        // or cleared with null, before it is destroyed.
        const auto forward = [receiver](const CallbackContext& context) {
            receiver->OnPointerPosition(context);
        };
        action.started.Subscribe(forward, receiver);
        action.performed.Subscribe(forward, receiver);
        action.canceled.Subscribe(forward, receiver);
    }
}

}  // namespace coil
