/*
 * Turns the asset's JSON text into plain definitions and back. Reading parses the whole text into
 * a tree, then walks it from the root through maps, actions, bindings and control schemes, with an
 * ObjectReader checking each object and carrying its JSON path for error messages. The first fault
 * throws, so a caller never gets a half-read asset. Writing builds an ordered tree and prints it
 * with one fixed layout. Reading checks the shape and types of fields, not whether names are
 * unique or a binding's action exists.
 */
#include "platform/input/InputAssetJson.h"

#include <cstdio>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/content/JsonText.h"

namespace coil {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

constexpr const char* kNewLine = "\r\n";

std::string Where(const std::string& path) {
    return path.empty() ? "(root)" : path;
}

// Marked noreturn so that functions such as ReadType may end in a call to it without returning a
// value.
[[noreturn]] void FailJson(const std::string& path, const std::string& what) {
    throw std::runtime_error(Where(path) + ": " + what);
}

// The root has an empty path, so its fields get no leading dot: "" and "maps" give "maps", while
// "maps[0]" and "name" give "maps[0].name".
std::string Child(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

// Indexes count from 0, so the second item of "maps" is "maps[1]".
std::string Item(const std::string& path, std::size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

// One JSON object of the asset: reads its fields by name and refuses fields it does not know.
class ObjectReader {
  public:
    // Checks the whole object before any field is read, so an unknown field is reported ahead of a
    // missing or mistyped one in the same object. The list in known must hold every name later
    // asked for: a field read but not listed would be refused whenever the text contains it.
    ObjectReader(const Json& value, std::string objectPath, std::initializer_list<std::string_view> known)
        : object(value), path(std::move(objectPath)) {
        if (!object.is_object()) FailJson(path, "expected an object");
        for (const auto& [key, unused] : object.items()) {
            bool isKnown = false;
            for (std::string_view name : known) isKnown = isKnown || key == name;
            if (!isKnown) FailJson(path, "unknown field " + QuoteInputText(key));
        }
    }

    // A missing optional field reads as empty text, the same as a field written as "". With
    // required set, the field must be present but may still be empty; Name is the stricter form.
    std::string String(std::string_view key, bool required) const {
        const Json* value = Find(key);
        if (value == nullptr) {
            if (required) FailJson(Child(path, key), "missing (expected a string)");
            return {};
        }
        if (!value->is_string()) FailJson(Child(path, key), "expected a string");
        return value->get<std::string>();
    }

    // For names that lookups and messages depend on: the field must be present and hold at least
    // one character.
    std::string Name(std::string_view key) const {
        std::string text = String(key, true);
        if (text.empty()) FailJson(Child(path, key), "expected a non-empty string");
        return text;
    }

    // There is no required form: a missing flag is false. Numbers and strings are refused, so 1 or
    // "true" does not count as true.
    bool Bool(std::string_view key) const {
        const Json* value = Find(key);
        if (value == nullptr) return false;
        if (!value->is_boolean()) FailJson(Child(path, key), "expected true or false");
        return value->get<bool>();
    }

    // Calls read(item, itemPath) for each item of the array field key.
    template <class Read>
    void Array(std::string_view key, bool required, Read read) const {
        const Json* value = Find(key);
        const std::string arrayPath = Child(path, key);
        if (value == nullptr) {
            if (required) FailJson(arrayPath, "missing (expected an array)");
            return;
        }
        if (!value->is_array()) FailJson(arrayPath, "expected an array");
        // Items are read in text order and each gets its own path, so a fault in the third map is
        // reported under "maps[2]". An exception from read ends the loop at once.
        for (std::size_t i = 0; i < value->size(); ++i) read((*value)[i], Item(arrayPath, i));
    }

    const std::string& Path() const { return path; }

  private:
    // Null means the field is absent. A field written as JSON null is found and then fails the
    // caller's type check, so null cannot stand in for leaving an optional field out.
    const Json* Find(std::string_view key) const {
        const auto found = object.find(key);
        return found == object.end() ? nullptr : &*found;
    }

    // A reference, not a copy: the parsed tree must outlive the reader. Each reader here is a
    // local used while its item is still in the tree.
    const Json& object;
    std::string path;
};

// The comparison is exact, unlike name lookups elsewhere: "button" is refused. A new action type
// needs a line here and one in InputActionTypeName, or written text could not be read back.
InputActionType ReadType(const ObjectReader& reader) {
    const std::string type = reader.String("type", true);
    if (type == "Value") return InputActionType::Value;
    if (type == "Button") return InputActionType::Button;
    if (type == "PassThrough") return InputActionType::PassThrough;
    FailJson(Child(reader.Path(), "type"),
             "expected \"Value\", \"Button\" or \"PassThrough\", got " + QuoteInputText(type));
}

// Only name and type are required; the other fields fall back to empty text or false, matching the
// defaults of InputActionDefinition.
InputActionDefinition ReadAction(const Json& value, const std::string& path) {
    const ObjectReader reader(
        value, path,
        {"name", "type", "id", "expectedControlType", "processors", "interactions", "initialStateCheck"});
    InputActionDefinition action;
    action.name = reader.Name("name");
    action.type = ReadType(reader);
    action.id = reader.String("id", false);
    action.expectedControlType = reader.String("expectedControlType", false);
    action.processors = reader.String("processors", false);
    action.interactions = reader.String("interactions", false);
    action.initialStateCheck = reader.Bool("initialStateCheck");
    return action;
}

// Only path must be present, and it may be empty, which is how a binding without a control is
// stored. The action name is taken as it stands, without looking for it among the map's actions.
InputBinding ReadBinding(const Json& value, const std::string& path) {
    const ObjectReader reader(value, path,
                              {"name", "id", "path", "interactions", "processors", "groups", "action",
                               "isComposite", "isPartOfComposite"});
    InputBinding binding;
    binding.name = reader.String("name", false);
    binding.id = reader.String("id", false);
    binding.path = reader.String("path", true);
    binding.interactions = reader.String("interactions", false);
    binding.processors = reader.String("processors", false);
    binding.groups = reader.String("groups", false);
    binding.action = reader.String("action", false);
    binding.isComposite = reader.Bool("isComposite");
    binding.isPartOfComposite = reader.Bool("isPartOfComposite");
    return binding;
}

// Both arrays must be present, though either may be empty. Actions are read before bindings, so a
// bad action is reported first even if the bindings come earlier in the text.
InputActionMapDefinition ReadMap(const Json& value, const std::string& path) {
    const ObjectReader reader(value, path, {"name", "id", "actions", "bindings"});
    InputActionMapDefinition map;
    map.name = reader.Name("name");
    map.id = reader.String("id", false);
    reader.Array("actions", true, [&](const Json& item, const std::string& at) {
        map.actions.push_back(ReadAction(item, at));
    });
    reader.Array("bindings", true, [&](const Json& item, const std::string& at) {
        map.bindings.push_back(ReadBinding(item, at));
    });
    return map;
}

// Devices may be left out, which gives an empty list; a listed device must have a devicePath,
// while its two flags default to false.
InputControlScheme ReadControlScheme(const Json& value, const std::string& path) {
    const ObjectReader reader(value, path, {"name", "bindingGroup", "devices"});
    InputControlScheme scheme;
    scheme.name = reader.Name("name");
    scheme.bindingGroup = reader.String("bindingGroup", false);
    reader.Array("devices", false, [&](const Json& item, const std::string& at) {
        const ObjectReader device(item, at, {"devicePath", "isOptional", "isOR"});
        scheme.devices.push_back(
            {device.String("devicePath", true), device.Bool("isOptional"), device.Bool("isOR")});
    });
    return scheme;
}

// Recursion is bounded by the asset's own shape (six levels), never by the input.
void Write(const OrderedJson& value, int depth, std::string& out) {
    const auto indent = [&](int level) { out.append(static_cast<std::size_t>(level) * 4, ' '); };
    if (value.is_object() || value.is_array()) {
        const bool isObject = value.is_object();
        // Handled apart so that an empty container stays on one line, with no breaks between its
        // brackets.
        if (value.empty()) {
            out += isObject ? "{}" : "[]";
            return;
        }
        out += isObject ? '{' : '[';
        out += kNewLine;
        // Counts down so that the last entry gets no comma: with three entries, left becomes 2, 1,
        // 0 and only the first two are followed by one.
        std::size_t left = value.size();
        for (auto it = value.begin(); it != value.end(); ++it) {
            indent(depth + 1);
            // Array items have no key, and asking the iterator for one would throw.
            if (isObject) {
                out += QuoteInputText(it.key());
                out += ": ";
            }
            // The nested value starts on the current line, right after its key or indent, so it
            // writes no indent before its own opening bracket. It gets depth + 1 so that its
            // closing bracket lines up with the line it began on.
            Write(it.value(), depth + 1, out);
            if (--left > 0) out += ',';
            out += kNewLine;
        }
        indent(depth);
        out += isObject ? '}' : ']';
    } else if (value.is_string()) {
        out += QuoteInputText(value.get_ref<const std::string&>());
    } else if (value.is_boolean()) {
        out += value.get<bool>() ? "true" : "false";
    } else {
        // ToTree builds only objects, arrays, strings and booleans. A number added there would
        // come out as null until this function gets a branch for it.
        out += "null";
    }
}

// The order of the assignments is the order of the fields in the text, because ordered_json keeps
// insertion order where plain json sorts its keys. Every field is written, defaults included: an
// asset read without controlSchemes is written with an empty array for it. A field added to a
// definition must be added both here and in its reader, whose known list would otherwise refuse
// the written text.
OrderedJson ToTree(const InputActionAssetDefinition& asset) {
    OrderedJson root = OrderedJson::object();
    root["name"] = asset.name;
    root["maps"] = OrderedJson::array();
    for (const InputActionMapDefinition& map : asset.maps) {
        OrderedJson mapJson = OrderedJson::object();
        mapJson["name"] = map.name;
        mapJson["id"] = map.id;
        mapJson["actions"] = OrderedJson::array();
        for (const InputActionDefinition& action : map.actions) {
            OrderedJson actionJson = OrderedJson::object();
            actionJson["name"] = action.name;
            actionJson["type"] = InputActionTypeName(action.type);
            actionJson["id"] = action.id;
            actionJson["expectedControlType"] = action.expectedControlType;
            actionJson["processors"] = action.processors;
            actionJson["interactions"] = action.interactions;
            actionJson["initialStateCheck"] = action.initialStateCheck;
            mapJson["actions"].push_back(std::move(actionJson));
        }
        mapJson["bindings"] = OrderedJson::array();
        for (const InputBinding& binding : map.bindings) {
            OrderedJson bindingJson = OrderedJson::object();
            bindingJson["name"] = binding.name;
            bindingJson["id"] = binding.id;
            bindingJson["path"] = binding.path;
            bindingJson["interactions"] = binding.interactions;
            bindingJson["processors"] = binding.processors;
            bindingJson["groups"] = binding.groups;
            bindingJson["action"] = binding.action;
            bindingJson["isComposite"] = binding.isComposite;
            bindingJson["isPartOfComposite"] = binding.isPartOfComposite;
            mapJson["bindings"].push_back(std::move(bindingJson));
        }
        root["maps"].push_back(std::move(mapJson));
    }
    root["controlSchemes"] = OrderedJson::array();
    for (const InputControlScheme& scheme : asset.controlSchemes) {
        OrderedJson schemeJson = OrderedJson::object();
        schemeJson["name"] = scheme.name;
        schemeJson["bindingGroup"] = scheme.bindingGroup;
        schemeJson["devices"] = OrderedJson::array();
        for (const InputDeviceRequirement& device : scheme.devices) {
            OrderedJson deviceJson = OrderedJson::object();
            deviceJson["devicePath"] = device.devicePath;
            deviceJson["isOptional"] = device.isOptional;
            deviceJson["isOR"] = device.isOR;
            schemeJson["devices"].push_back(std::move(deviceJson));
        }
        root["controlSchemes"].push_back(std::move(schemeJson));
    }
    return root;
}

}  // namespace

// Faults surface in reading order: text that does not parse, then the root's own fields, then
// maps, then control schemes. The asset's name must be present but may be empty, unlike the names
// of maps, actions and schemes.
InputActionAssetDefinition ParseInputAssetJson(const std::string& text) {
    Json root;
    std::string problem;
    if (!ParseJsonText(text, root, problem)) FailJson("", problem);
    const ObjectReader reader(root, "", {"name", "maps", "controlSchemes"});
    InputActionAssetDefinition asset;
    asset.name = reader.String("name", true);
    reader.Array("maps", true,
                 [&](const Json& item, const std::string& at) { asset.maps.push_back(ReadMap(item, at)); });
    reader.Array("controlSchemes", false, [&](const Json& item, const std::string& at) {
        asset.controlSchemes.push_back(ReadControlScheme(item, at));
    });
    return asset;
}

std::string WriteInputAssetJson(const InputActionAssetDefinition& asset) {
    std::string out;
    Write(ToTree(asset), 0, out);
    return out;
}

// Used for both the written text and error messages. Only quotes, backslashes and control
// characters are escaped; bytes from 0x80 up pass through unchanged, so UTF-8 text stays as it is.
std::string QuoteInputText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

const char* InputActionTypeName(InputActionType type) {
    switch (type) {
        case InputActionType::Value:
            return "Value";
        case InputActionType::Button:
            return "Button";
        case InputActionType::PassThrough:
            return "PassThrough";
    }
    // Reached only by a value outside the enumerators; it still yields a name that ReadType
    // accepts.
    return "Value";
}

}  // namespace coil
