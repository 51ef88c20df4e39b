#pragma once
// Builds templates and scene prototypes from game data (JSON).
//
// A node:   { "name": "Head", "id": "head", "active": true, "position": [x,y,z],
//             "rotation": [xDeg,yDeg,zDeg], "scale": [x,y,z],
//             "components": [ { "type": "GridElement", <every field> }, ... ],
//             "children": [ <node>, ... ] }
// A node may instead copy a template: { "use": "Segment", "position": ... } (pose, name, active,
// extra components and children may be given), and may be repeated: "repeat": 10,
// "step": [0, 0, -0.45] places copies at position + i * step.
// Component fields are all required; unknown keys are errors. References name an "id" of the same
// template or scene; template references name a template; assets name a registered asset.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/ContentError.h"
#include "platform/core/Engine.h"

namespace coil {

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    template <class T>
    void Register() {
        factories_[std::string(T::kTypeName)] = [] { return std::make_unique<T>(); };
    }
    std::unique_ptr<Component> Create(const std::string& type) const {
        auto it = factories_.find(type);
        return it == factories_.end() ? nullptr : it->second();
    }
    bool Has(const std::string& type) const { return factories_.count(type) > 0; }

private:
    std::map<std::string, Factory> factories_;
};

class ContentLoader {
public:
    ContentLoader(Engine& engine, const ComponentRegistry& registry) : engine_(engine), registry_(registry) {}

    // Templates are read from this JSON object (name -> node) and built on first use.
    void SetTemplateSource(const nlohmann::json& templates, std::string path);
    // Builds (or returns) a template by name; throws ContentError naming `usePath` if unknown.
    const Template& GetTemplate(const std::string& name, const std::string& usePath);
    void BuildAllTemplates();

    // Named data assets that component fields may point at.
    void AddAsset(const std::string& name, std::type_index type, const void* asset);

    // Prototype roots of a scene: a JSON array of nodes. All ids share one scope.
    std::vector<GameObject*> BuildPrototypes(const nlohmann::json& nodes, const std::string& path);

    // Readers for plain values, shared with the game's own data.
    static float ReadFloat(const nlohmann::json& j, const std::string& path, Range<float> r = {});
    static int ReadInt(const nlohmann::json& j, const std::string& path, Range<int> r = {});
    static bool ReadBool(const nlohmann::json& j, const std::string& path);
    static std::string ReadString(const nlohmann::json& j, const std::string& path);
    static Vec3 ReadVec3(const nlohmann::json& j, const std::string& path);
    static const nlohmann::json& Require(const nlohmann::json& obj, const char* key, const std::string& path);

private:
    struct Scope;
    GameObject* BuildNode(const nlohmann::json& node, const std::string& path, Transform* parent, Scope& scope);
    void ResolveFields(Scope& scope);

    Engine& engine_;
    const ComponentRegistry& registry_;
    const nlohmann::json* templateSource_ = nullptr;
    std::string templatePath_;
    std::map<std::string, const Template*> built_;
    std::vector<std::string> building_;
    struct AssetEntry {
        std::type_index type;
        const void* ptr;
    };
    std::map<std::string, AssetEntry> assets_;
};

}  // namespace coil
