#pragma once
// The shipped game data's scene, headless, at the reference screen size, with settings in a
// fresh folder: for the tests of what the HUD's screens show and where taps go.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bots/BotsOptimizer.h"
#include "food/FoodManager.h"
#include "game/GameData.h"
#include "hud/HudWorld.h"
#include "hud/LeaderBoard.h"
#include "match/Grid.h"
#include "platform/core/Engine.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PointerRouter.h"

namespace coil::test {

class ShippedScene {
  public:
    // `settingsJson` is the "values" object of the settings file; {} for a first run.
    explicit ShippedScene(const std::string& settingsJson = "{}", int bots = 6) {
        std::ofstream(folder_ / "settings.json") << R"({"version": 1, "values": )" << settingsJson << "}";
        settings_ = std::make_unique<Settings>(folder_ / "settings.json", [](const std::string&) {});
        engine.settings = settings_.get();
        engine.log = [](const std::string&) {};
        engine.screenSize = {720, 1280};
        engine.random().Seed(7);
        data_ = GameData::Load(engine, std::filesystem::path(COIL_ASSET_DIR) / "game.json",
                               GameOverrides{bots, 60});
        engine.LoadSceneNow(GameData::kSceneName);
        Frames(2);
    }
    ~ShippedScene() {
        engine.DestroyAllNow();
        data_.reset();
        engine.settings = nullptr;
        engine.time().timeScale = 1;
    }
    ShippedScene(const ShippedScene&) = delete;
    ShippedScene& operator=(const ShippedScene&) = delete;

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(0.02f);
    }

    // The object of the scene with this name, active or not (the first in hierarchy order).
    GameObject* Find(const std::string& name) const {
        std::vector<Transform*> stack;
        for (GameObject* root : engine.roots()) stack.push_back(&root->transform());
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            if (t->gameObject()->name == name) return t->gameObject();
            const auto& ch = t->children();
            for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
        }
        return nullptr;
    }
    template <class T>
    T* Get(const std::string& objectName) const {
        GameObject* g = Find(objectName);
        return g != nullptr ? g->GetComponent<T>() : nullptr;
    }
    std::string Text(const std::string& objectName) const {
        const Label* l = Get<Label>(objectName);
        return l != nullptr ? l->text : "<no label " + objectName + ">";
    }
    // The UI point of an object's centre.
    Vec2 Where(const std::string& objectName) const {
        const Vec3 p = Find(objectName)->transform().position();
        return {p.x, p.y};
    }

    // A finger down and up at `p`, as the window delivers it.
    void Tap(Vec2 p) {
        router.PointerDown(p, true, 1);
        router.PointerUp(p, true, 1);
    }

    Engine engine;
    PointerRouter router{engine};

  private:
    TempFolder folder_{"coil-hud"};
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<GameData> data_;
};

}  // namespace coil::test
