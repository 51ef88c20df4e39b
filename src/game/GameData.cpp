#include "game/GameData.h"

#include <fstream>
#include <sstream>

#include "bots/BotsManager.h"
#include "food/FoodManager.h"
#include "match/SnakeTypes.h"

namespace coil {

using nlohmann::json;

GameData::~GameData() = default;

std::unique_ptr<GameData> GameData::Load(Engine& engine, const std::filesystem::path& file,
                                         const GameOverrides& overrides) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(file.string(), "cannot open the game data file");
    std::ostringstream ss;
    ss << in.rdbuf();
    return LoadFromText(engine, ss.str(), file.string(), overrides);
}

std::unique_ptr<GameData> GameData::LoadFromText(Engine& engine, const std::string& text, const std::string& origin,
                                                 const GameOverrides& overrides) {
    std::unique_ptr<GameData> data(new GameData());
    try {
        data->json_ = json::parse(text);
    } catch (const json::exception& e) {
        // Syntax errors, and numbers too large for a double.
        throw ContentError(origin, std::string("not valid JSON: ") + e.what());
    }
    data->Build(engine, overrides);
    return data;
}

void GameData::Build(Engine& engine, const GameOverrides& overrides) {
    const json& root = json_;
    if (!root.is_object()) throw ContentError("(root)", "expected an object");

    const json& game = ContentLoader::Require(root, "game", "");
    fixedDeltaTime_ = ContentLoader::ReadFloat(ContentLoader::Require(game, "fixedDeltaTime", "game"),
                                               "game.fixedDeltaTime", {0.001f, 0.1f});
    engine.time().fixedDeltaTime = fixedDeltaTime_;
    engine.time().maximumDeltaTime = ContentLoader::ReadFloat(
        ContentLoader::Require(game, "maximumDeltaTime", "game"), "game.maximumDeltaTime", {fixedDeltaTime_, 1.0f});

    registry_ = std::make_unique<ComponentRegistry>();
    RegisterComponentTypes(*registry_);
    SetExecutionOrders(engine);
    loader_ = std::make_unique<ContentLoader>(engine, *registry_);
    loader_->SetTemplateSource(ContentLoader::Require(root, "templates", ""), "templates");

    const json& assets = ContentLoader::Require(root, "assets", "");
    snakeTypes_ = std::make_unique<SnakeTypesKeeperSO>(
        LoadSnakeTypes(ContentLoader::Require(assets, "SnakeTypes", "assets"), "assets.SnakeTypes", *loader_));
    loader_->AddAsset("SnakeTypes", typeid(SnakeTypesKeeperSO), snakeTypes_.get());
    loader_->BuildAllTemplates();

    const json& scenes = ContentLoader::Require(root, "scenes", "");
    scenePrototypes_ = loader_->BuildPrototypes(ContentLoader::Require(scenes, kSceneName, "scenes"),
                                                std::string("scenes.") + kSceneName);

    for (GameObject* proto : scenePrototypes_) {
        std::vector<BotsManager*> bots;
        proto->GetComponentsInChildren(bots, true);
        for (BotsManager* b : bots)
            if (overrides.bots) b->neededBotsCount = *overrides.bots;
        std::vector<FoodManager*> foods;
        proto->GetComponentsInChildren(foods, true);
        for (FoodManager* f : foods)
            if (overrides.food) f->neededFoodCount = *overrides.food;
    }

    const std::vector<GameObject*> prototypes = scenePrototypes_;
    engine.RegisterScene(kSceneName, [prototypes](Engine& e) { e.InstantiateGroup(prototypes); });
}

}  // namespace coil
