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
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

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

    // Narrows the range a component type's field accepts from game data (counts and costs the
    // game must be able to run with), on top of the range the component itself declares.
    void Limit(const std::string& type, const std::string& field, Range<int> r) {
        intLimits_[{type, field}] = r;
    }
    void Limit(const std::string& type, const std::string& field, Range<float> r) {
        floatLimits_[{type, field}] = r;
    }
    Range<int> Narrow(const std::string& type, const char* field, Range<int> r) const;
    Range<float> Narrow(const std::string& type, const char* field, Range<float> r) const;

  private:
    std::map<std::string, Factory> factories_;
    std::map<std::pair<std::string, std::string>, Range<int>> intLimits_;
    std::map<std::pair<std::string, std::string>, Range<float>> floatLimits_;
};

class ContentLoader {
  public:
    // Bounds on what game data may build, far above the shipped data and low enough that a
    // scene with the most bots and food the game allows still runs.
    static constexpr int kMaxTemplateChain = 16;     // a template using a template using ...
    static constexpr int kMaxObjectDepth = 32;       // levels of the object hierarchy, templates included
    static constexpr int kMaxTemplateObjects = 256;  // objects one template creates (a snake: 20)
    static constexpr int kMaxSceneObjects = 2048;    // prototype objects of a scene (shipped: 75)
    static constexpr int kMaxRepeat = 256;
    // Every number in game data; the arena is 48 units wide.
    static constexpr float kMaxMagnitude = 1e6f;

    ContentLoader(Engine& engine, const ComponentRegistry& registry) : engine_(engine), registry_(registry) {}

    // Templates are read from this JSON object (name -> node) and built on first use.
    void SetTemplateSource(const nlohmann::json& templates, std::string path);
    // Builds (or returns) a template by name; throws ContentError naming `usePath` if unknown.
    const Template& GetTemplate(const std::string& name, const std::string& usePath);
    void BuildAllTemplates();
    // Objects one instance of a built template creates; 0 for none or a template built elsewhere.
    int ObjectCount(TemplateRef t) const;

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
    GameObject* BuildNode(const nlohmann::json& node, const std::string& path, Transform* parent, int depth,
                          Scope& scope);
    void CountObjects(Scope& scope, int count, const std::string& path) const;
    void ResolveFields(Scope& scope);
    struct Built;
    const Built& BuildTemplate(const std::string& name, const std::string& usePath);

    Engine& engine_;
    const ComponentRegistry& registry_;
    const nlohmann::json* templateSource_ = nullptr;
    std::string templatePath_;
    struct Built {
        const Template* t;
        int objects;
        int height;  // levels of its hierarchy
    };
    std::map<std::string, Built> built_;
    std::vector<std::string> building_;
    struct AssetEntry {
        std::type_index type;
        const void* ptr;
    };
    std::map<std::string, AssetEntry> assets_;
};

}  // namespace coil
