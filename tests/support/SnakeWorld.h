#pragma once
// A headless engine with the grid set up and the snake and food templates built from one JSON
// text, for the snake and food tests and the step benchmark.
#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "food/Food.h"
#include "food/FoodManager.h"
#include "food/FoodRegistry.h"
#include "grid/GridElement.h"
#include "hud/LeaderBoard.h"
#include "match/Grid.h"
#include "match/Match.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraShaker.h"
#include "platform/content/ContentLoader.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/Haptics.h"
#include "platform/ui/Label.h"
#include "snake/AnyBodyPart.h"
#include "snake/Head.h"
#include "snake/Snake.h"
#include "snake/Tooth.h"
#include "snake/Wall.h"

namespace coil::test {

// Segment spacing of the templates: parts stand 0.45 apart along the snake's -z.
inline constexpr float kSpacing = 0.45f;

// Head radius 0.5, segments 0.25, tail 0.2. "Meat" is the corpse food (dynamic, nutrition 3,
// turned 45 degrees), "Pellet" a static stock item (nutrition 1), "Crumb" a dynamic one (nutrition 2).
inline const char* kTemplatesJson = R"json({
  "Segment": {
    "components": [
      {"type": "AnyBodyPart"},
      {"type": "GridElement", "food": false, "useSphere": true, "boxCenter": [0, 0, 0], "boxSize": [1, 1, 1],
       "sphereCenter": [0, 0, 0], "sphereRadius": 0.25, "worldPosition": [0, 0, 0]}
    ]
  },
  "Puff": {},
  "Meat": {
    "rotation": [0, 45, 0],
    "components": [
      {"type": "Food", "nutrition": 3, "Static": false, "particlesTemplate": "Puff"},
      {"type": "GridElement", "food": true, "useSphere": true, "boxCenter": [0, 0, 0], "boxSize": [1, 1, 1],
       "sphereCenter": [0, 0, 0], "sphereRadius": 0.3, "worldPosition": [0, 0, 0]},
      {"type": "Collider", "isTrigger": true, "sphere": true, "center": [0, 0, 0], "size": [1, 1, 1], "radius": 0.3}
    ]
  },
  "Pellet": {
    "components": [
      {"type": "Food", "nutrition": 1, "Static": true, "particlesTemplate": "Puff"},
      {"type": "GridElement", "food": true, "useSphere": true, "boxCenter": [0, 0, 0], "boxSize": [1, 1, 1],
       "sphereCenter": [0, 0, 0], "sphereRadius": 0.2, "worldPosition": [0, 0, 0]},
      {"type": "Collider", "isTrigger": true, "sphere": true, "center": [0, 0, 0], "size": [1, 1, 1], "radius": 0.2}
    ]
  },
  "Crumb": {
    "components": [
      {"type": "Food", "nutrition": 2, "Static": false, "particlesTemplate": "Puff"},
      {"type": "GridElement", "food": true, "useSphere": true, "boxCenter": [0, 0, 0], "boxSize": [1, 1, 1],
       "sphereCenter": [0, 0, 0], "sphereRadius": 0.2, "worldPosition": [0, 0, 0]},
      {"type": "Collider", "isTrigger": true, "sphere": true, "center": [0, 0, 0], "size": [1, 1, 1], "radius": 0.2}
    ]
  },
  "Snake": {
    "id": "snake",
    "components": [
      {"type": "Snake", "head": "head", "bodyTemplate": "Segment", "bodyPartsGO": "body", "tail": "tail",
       "bodyPartCost": 10, "overTime": 0.1, "speed": 5, "angleChangePerSecond": 180, "eatingEasing": "Linear",
       "scaleMultiplier": 2, "eatingTweenDuration": 0.1, "arrow": "arrow", "corpseMeat": "Meat"}
    ],
    "children": [
      {"name": "Head", "id": "head",
       "components": [
         {"type": "AnyBodyPart"},
         {"type": "GridElement", "food": false, "useSphere": true, "boxCenter": [0, 0, 0], "boxSize": [1, 1, 1],
          "sphereCenter": [0, 0, 0], "sphereRadius": 0.5, "worldPosition": [0, 0, 0]},
         {"type": "Head", "snake": "snake"},
         {"type": "Rigidbody"},
         {"type": "Collider", "isTrigger": false, "sphere": true, "center": [0, 0, 0], "size": [1, 1, 1], "radius": 0.5}
       ],
       "children": [
         {"name": "Jaw", "position": [0, 0, 0.4],
          "components": [{"type": "Tooth", "angle": 20, "duration": 0.25, "verticalAxis": true}]},
         {"name": "Name", "position": [0, 1, 0],
          "components": [{"type": "Label", "text": "", "color": [1, 1, 1], "fontSize": 0.5}]}
       ]},
      {"name": "Body", "id": "body",
       "children": [{"use": "Segment", "repeat": 10, "position": [0, 0, -0.45], "step": [0, 0, -0.45]}]},
      {"name": "Tail", "id": "tail", "position": [0, 0, -4.95],
       "components": [
         {"type": "AnyBodyPart"},
         {"type": "GridElement", "food": false, "useSphere": true, "boxCenter": [0, 0, 0], "boxSize": [1, 1, 1],
          "sphereCenter": [0, 0, 0], "sphereRadius": 0.2, "worldPosition": [0, 0, 0]}
       ]},
      {"name": "Arrow", "id": "arrow", "active": false}
    ]
  }
})json";

// The templates, plus "SnakeN" variants with N initial segments.
inline nlohmann::json TemplateSource() {
    nlohmann::json j = nlohmann::json::parse(kTemplatesJson);
    for (int n : {1, 2, 4, 10}) {
        nlohmann::json s = j["Snake"];
        s["children"][1]["children"][0]["repeat"] = n;
        s["children"][2]["position"] = {0.0f, 0.0f, -kSpacing * static_cast<float>(n + 1)};
        j["Snake" + std::to_string(n)] = s;
    }
    return j;
}

inline void RegisterComponents(ComponentRegistry& r) {
    r.Register<Snake>();
    r.Register<Head>();
    r.Register<AnyBodyPart>();
    r.Register<Tooth>();
    r.Register<Wall>();
    r.Register<Food>();
    r.Register<FoodManager>();
    r.Register<GridElement>();
    r.Register<Collider>();
    r.Register<Rigidbody>();
    r.Register<Label>();
}

class SnakeWorld {
  public:
    // The grid has round(9 * gridScale) cells along x and z, centred on the origin.
    explicit SnakeWorld(float gridScale = 10.0f) : source_(TemplateSource()), loader_(engine, registry_) {
        engine.log = [this](const std::string& line) { logLines.push_back(line); };
        engine.haptics = &haptics;
        Match::Of(engine).grid.SetUp(Vec3(gridScale));
        RegisterComponents(registry_);
        loader_.SetTemplateSource(source_, "templates");
        loader_.BuildAllTemplates();
        logLines.clear();  // the grid's size line
    }
    ~SnakeWorld() {
        engine.DestroyAllNow();
        engine.log = {};
        engine.haptics = nullptr;
    }
    SnakeWorld(const SnakeWorld&) = delete;
    SnakeWorld& operator=(const SnakeWorld&) = delete;

    const Template& Tpl(const std::string& name) { return loader_.GetTemplate(name, "test"); }

    // A snake whose root stands at `position`, turned `yawDeg` about y; its head is at the root.
    Snake* SpawnSnake(const Vec3& position = Vec3(0.0f), float yawDeg = 0.0f,
                      const std::string& tpl = "Snake") {
        GameObject* g = engine.Instantiate(Tpl(tpl), position, FromEuler(0.0f, yawDeg, 0.0f));
        return g->GetComponent<Snake>();
    }

    // A food item copied from a template, at a spot.
    Food* SpawnFood(const std::string& tpl, const Vec3& position) {
        return engine.Instantiate(Tpl(tpl), position, IdentityQuat())->GetComponent<Food>();
    }

    // A stray part of `owner`: a sphere element with a marker, filed in the grid at `position`,
    // `age` seconds old. Parented to the owner, so it goes with it.
    GridElement* MakePart(Snake& owner, const Vec3& position, float radius, float age) {
        GameObject* g = engine.CreateGameObject("Part", owner.transform());
        g->transform().SetPosition(position);
        AnyBodyPart* part = g->AddComponent<AnyBodyPart>();
        part->birthTime -= age;
        GridElement* e = g->AddComponent<GridElement>();
        e->useSphere = true;
        e->sphereRadius = radius;
        e->worldPosition = position;
        Match::Of(engine).grid.Add(*e);
        return e;
    }

    // Moves a part and its grid entry together.
    void MovePart(GridElement& e, const Vec3& position) {
        e.transform()->SetPosition(position);
        Match::Of(engine).grid.Move(e, position);
    }

    // Makes every part of the snake `seconds` older.
    static void Age(Snake& snake, float seconds) {
        std::vector<AnyBodyPart*> parts;
        snake.gameObject()->GetComponentsInChildren(parts, true);
        for (AnyBodyPart* p : parts) p->birthTime -= seconds;
    }

    // A camera with a shaker, so death effects have something to shake.
    CameraShaker* AddCamera() {
        GameObject* g = engine.CreateGameObject("Camera");
        g->AddComponent<Camera>();
        return g->AddComponent<CameraShaker>();
    }

    // One fixed step per frame.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.Frame(engine.time().fixedDeltaTime);
    }
    void RunFor(float seconds) { Step(static_cast<int>(seconds / engine.time().fixedDeltaTime + 0.5f)); }

    // Scene roots with this name (copies of a template carry its name).
    size_t CountRoots(const std::string& name) const {
        const auto& roots = engine.roots();
        return static_cast<size_t>(
            std::count_if(roots.begin(), roots.end(), [&](const GameObject* g) { return g->name == name; }));
    }

    // Is this element held anywhere in the grid? Compares addresses only.
    bool GridHolds(const GridElement* e) {
        const CellIndex n = Match::Of(engine).grid.gridSize();
        for (int32_t x = 0; x < n.x; ++x)
            for (int32_t z = 0; z < n.z; ++z) {
                const auto& cell = Match::Of(engine).grid.CellList(x, z);
                if (std::find(cell.begin(), cell.end(), e) != cell.end()) return true;
            }
        return false;
    }

    // Registries agree: each item once, in exactly one position registry, its element listed.
    std::string CheckFoodRegistries() {
        const auto& foods = FoodRegistry::Of(engine).existing;
        const auto& statics = FoodRegistry::Of(engine).staticPositions;
        const auto& dynamics = FoodRegistry::Of(engine).dynamicTransforms;
        const auto& elements = FoodRegistry::Of(engine).gridElements;
        if (foods.size() != statics.size() + dynamics.size())
            return "counts: " + std::to_string(foods.size()) + " items, " + std::to_string(statics.size()) +
                   " static + " + std::to_string(dynamics.size()) + " dynamic";
        if (foods.size() != elements.size()) return "grid element count differs from item count";
        for (size_t i = 0; i < foods.size(); ++i) {
            const Food* f = foods[i].get();
            if (f == nullptr) return "a registered item is gone";
            for (size_t k = i + 1; k < foods.size(); ++k)
                if (foods[k].stored() == f) return "an item is registered twice";
            const bool inStatic = statics.Contains(f);
            const bool inDynamic =
                std::any_of(dynamics.begin(), dynamics.end(),
                            [f](const Ref<Transform>& t) { return t.stored() == f->transform(); });
            if (inStatic == inDynamic) return "an item is not in exactly one position registry";
            if (inStatic != f->Static) return "an item sits in the wrong position registry";
            const GridElement* e = f->gameObject()->GetComponent<GridElement>();
            if (std::none_of(elements.begin(), elements.end(),
                             [e](const Ref<GridElement>& r) { return r.stored() == e; }))
                return "an item's grid element is not listed";
        }
        return {};
    }

    Engine engine;
    RecordingHaptics haptics;
    std::vector<std::string> logLines;

  private:
    ComponentRegistry registry_;
    nlohmann::json source_;
    ContentLoader loader_;
};

}  // namespace coil::test
