#pragma once

#include <string>
#include <vector>

#include "platform/input/InputBinding.h"

namespace coil {

// How an action turns pointer changes into phases; see InputAction.h.
enum class InputActionType { Value, Button, PassThrough };

// An asset as plain data, the shape of its JSON text. Processors and interactions are kept and written back;
// the pointer feed applies none of them.
struct InputActionDefinition {
    std::string name;
    InputActionType type = InputActionType::Value;
    std::string id;
    std::string expectedControlType;
    std::string processors;
    std::string interactions;
    bool initialStateCheck = false;
};

struct InputActionMapDefinition {
    std::string name;
    std::string id;
    std::vector<InputActionDefinition> actions;
    std::vector<InputBinding> bindings;
};

struct InputDeviceRequirement {
    std::string devicePath;
    bool isOptional = false;
    bool isOR = false;
};

struct InputControlScheme {
    std::string name;
    std::string bindingGroup;
    std::vector<InputDeviceRequirement> devices;
};

struct InputActionAssetDefinition {
    std::string name;
    std::vector<InputActionMapDefinition> maps;
    std::vector<InputControlScheme> controlSchemes;
};

}  // namespace coil
