#pragma once
// A headless engine for the match and HUD tests: the grid set up, a small snake template built
// from JSON, a main camera with its follow constraint, a joystick, and settings in a fresh
// folder when a test asks for them. Shared by tests/hud and tests/match.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bots/Bot.h"
#include "bots/BotsOptimizer.h"
#include "flow/Player.h"
#include "food/Food.h"
#include "food/FoodManager.h"
#include "grid/GridElement.h"
#include "hud/LeaderBoard.h"
#include "hud/Name.h"
#include "match/Grid.h"
#include "match/Match.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraShaker.h"
#include "platform/camera/PositionConstraint.h"
#include "platform/content/ContentLoader.h"
#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiRect.h"
#include "snake/AnyBodyPart.h"
#include "snake/Snake.h"
#include "support/ShippedTexts.h"
#include "support/TempFolder.h"

namespace coil::test {

// "Snake": ten segments of cost 10 (score 100), standing still; "Mover": the same snake moving
// at 5 units/s and turning at 180 deg/s. The head carries a sphere renderer and the name label.
inline const char* kTemplatesJson = R"json({
  "Segment": {
    "components": [
      {"type": "AnyBodyPart"},
      {"type": "GridElement", "food": false, "useSphere": true, "boxCenter": [0, 0, 0], "boxSize": [1, 1, 1],
       "sphereCenter": [0, 0, 0], "sphereRadius": 0.25, "worldPosition": [0, 0, 0]}
    ]
  },
  "Snake": {
    "id": "snake",
    "components": [
      {"type": "Snake", "head": "head", "bodyTemplate": "Segment", "bodyPartsGO": "body", "tail": "tail",
       "bodyPartCost": 10, "overTime": 0.1, "speed": 0, "angleChangePerSecond": 180, "eatingEasing": "Linear",
       "scaleMultiplier": 1.5, "eatingTweenDuration": 0.1, "arrow": "arrow", "corpseMeat": null}
    ],
    "children": [
      {"name": "Head", "id": "head",
       "components": [
         {"type": "AnyBodyPart"},
         {"type": "GridElement", "food": false, "useSphere": true, "boxCenter": [0, 0, 0], "boxSize": [1, 1, 1],
          "sphereCenter": [0, 0, 0], "sphereRadius": 0.5, "worldPosition": [0, 0, 0]},
         {"type": "MeshRenderer", "shape": "sphere", "size": [1, 1, 1], "color": [1, 1, 1, 1]}
       ],
       "children": [
         {"name": "Name", "position": [0, 1, 0],
          "components": [{"type": "Label", "text": "", "color": [1, 1, 1], "fontSize": 0.5}, {"type": "Name"}]}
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
  },
  "Player": {"components": [{"type": "Player", "snakeTemplate": "Snake"}]},
  "MoverPlayer": {"components": [{"type": "Player", "snakeTemplate": "Mover"}]}
})json";

inline nlohmann::json TemplateSource() {
    nlohmann::json j = nlohmann::json::parse(kTemplatesJson);
    j["Mover"] = j["Snake"];
    j["Mover"]["components"][0]["speed"] = 5;
    return j;
}

class HudWorld {
  public:
    HudWorld() : source_(TemplateSource()), loader_(engine, registry_) {
        engine.log = [this](const std::string& line) { logLines.push_back(line); };
        engine.texts = &ShippedTexts();
        Match::Of(engine).grid.SetUp(Vec3(10.0f));
        // The orders the game sets: the board before the snakes, food before the tutorial.
        engine.SetExecutionOrder("LeaderBoard", -100);
        engine.SetExecutionOrder("FoodManager", -50);
        RegisterCameraExecutionOrder(engine);
        registry_.Register<Snake>();
        registry_.Register<AnyBodyPart>();
        registry_.Register<GridElement>();
        registry_.Register<MeshRenderer>();
        registry_.Register<Label>();
        registry_.Register<Name>();
        registry_.Register<Player>();
        loader_.SetTemplateSource(source_, "templates");
        loader_.BuildAllTemplates();
    }
    ~HudWorld() {
        engine.DestroyAllNow();
        engine.settings = nullptr;
        engine.time().timeScale = 1;
    }
    HudWorld(const HudWorld&) = delete;
    HudWorld& operator=(const HudWorld&) = delete;

    const Template& Tpl(const std::string& name) { return loader_.GetTemplate(name, "test"); }
    ComponentRegistry& registry() { return registry_; }
    ContentLoader& loader() { return loader_; }

    // Settings kept in a fresh folder; `saves` counts the saves that reached the disk step.
    Settings& UseSettings() {
        settings_ = std::make_unique<Settings>(folder_ / "settings.json",
                                               [this](const std::string& line) { logLines.push_back(line); });
        settings_->SetWriteHookForTests([this](Settings::SaveStep step) {
            if (step != Settings::SaveStep::Write) return 0;
            ++saves;
            return failSaves ? EIO : 0;
        });
        engine.settings = settings_.get();
        return *settings_;
    }

    // The main camera at a pose, with the follow constraint and the shaker the scene gives it.
    Camera* AddCamera(const Vec3& position = Vec3(0, 20, 0), const Vec3& euler = Vec3(90, 0, 0)) {
        GameObject* g = engine.CreateGameObject("Main Camera");
        g->transform().SetPosition(position);
        g->transform().SetEulerAngles(euler);
        Camera* cam = g->AddComponent<Camera>();
        PositionConstraint* follow = g->AddComponent<PositionConstraint>();
        follow->translationOffset = Vec3(0, 20, 0);
        follow->constraintActive = false;
        g->AddComponent<CameraShaker>();
        return cam;
    }
    PositionConstraint* Follow() const {
        Camera* cam = Camera::main(engine);
        return cam != nullptr ? cam->gameObject()->GetComponent<PositionConstraint>() : nullptr;
    }

    Joystick* AddJoystick() {
        GameObject* canvas = engine.CreateGameObject("Stick Canvas");
        canvas->AddComponent<Canvas>();
        return engine.CreateGameObject("Joystick", &canvas->transform())->AddComponent<Joystick>();
    }

    Snake* SpawnSnake(const Vec3& position = Vec3(0.0f), float yawDeg = 0.0f,
                      const std::string& tpl = "Snake") {
        return engine.Instantiate(Tpl(tpl), position, FromEuler(0.0f, yawDeg, 0.0f))->GetComponent<Snake>();
    }

    // A bot with its snake template set, as the population manager leaves it; the snake comes at its start.
    Bot* SpawnBot(const Vec3& position, const std::string& tpl = "Snake") {
        GameObject* g = engine.CreateGameObject("Bot");
        g->transform().SetPosition(position);
        Bot* bot = g->AddComponent<Bot>();
        bot->snakeTemplate = &Tpl(tpl);
        return bot;
    }

    // A static food item at a stored position, in the registries as the food field leaves it.
    Food* AddStaticFood(const Vec3& position) {
        GameObject* g = engine.CreateGameObject("Food");
        g->transform().SetPosition(position);
        Food* f = g->AddComponent<Food>();
        f->Static = true;
        g->AddComponent<GridElement>();
        FoodManager::RegisterSpawnedFood(*f);
        return f;
    }

    void Frame(float dt = 0.02f) { engine.Frame(dt); }
    void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
    // Frames of `dt` until at least `seconds` of real time have passed.
    void RunFor(float seconds, float dt = 0.02f) { Frames(static_cast<int>(seconds / dt + 0.5f), dt); }

    Engine engine;
    std::vector<std::string> logLines;
    int saves = 0;
    bool failSaves = false;

  private:
    TempFolder folder_{"coil-hud"};
    std::unique_ptr<Settings> settings_;
    ComponentRegistry registry_;
    nlohmann::json source_;
    ContentLoader loader_;
};

// A screen-space element: an object under `parent` with a rectangle of the given size.
inline UiRect* AddRect(Engine& engine, Transform& parent, const std::string& name, Vec2 size,
                       bool active = true) {
    GameObject* g = engine.CreateGameObject(name, &parent);
    UiRect* r = g->AddComponent<UiRect>();
    r->size = size;
    g->SetActive(active);
    return r;
}

inline Label* AddLabel(Engine& engine, Transform& parent, const std::string& name,
                       const std::string& text = "") {
    Label* l = engine.CreateGameObject(name, &parent)->AddComponent<Label>();
    l->text = text;
    return l;
}

}  // namespace coil::test
