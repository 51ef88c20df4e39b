#pragma once

#include <string>
#include <string_view>

#include "platform/input/InputActionDefinition.h"

namespace coil {

// Reads the JSON text of an input action asset. Throws std::runtime_error naming the JSON path of the first
// fault, e.g. "maps[0].actions[1].name: expected a string"; faults of the whole text name "(root)".
// Unknown fields are faults too, so a misspelt field cannot fall back to a default.
InputActionAssetDefinition ParseInputAssetJson(const std::string& text);

// Writes the canonical text: CR LF line breaks, four-space indents, fields in the asset's order,
// `"key": value`, empty arrays as [], and no line break after the closing brace.
std::string WriteInputAssetJson(const InputActionAssetDefinition& asset);

// text as a JSON string literal, for messages that quote names.
std::string QuoteInputText(std::string_view text);

const char* InputActionTypeName(InputActionType type);

}  // namespace coil
