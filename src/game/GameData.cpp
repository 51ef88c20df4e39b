#include "game/GameData.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "bots/BotsManager.h"
#include "food/FoodManager.h"
#include "platform/content/JsonText.h"
#include "snake/SnakeTypes.h"

namespace coil {

using nlohmann::json;

GameData::~GameData() = default;

std::unique_ptr<GameData> GameData::Load(Engine& engine, const std::filesystem::path& file,
                                         const GameOverrides& overrides) {
    // Non-blocking and type-checked before reading: a FIFO or a device must not hang the start.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw ContentError(file.string(),
                           std::string("cannot open the game data file: ") + std::strerror(errno));
    std::string text;
    std::string problem;
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        problem = std::string("cannot read the game data file: ") + std::strerror(errno);
    else if (!S_ISREG(info.st_mode))
        problem = "the game data is not a regular file";
    else if (static_cast<unsigned long long>(info.st_size) > kMaxFileBytes)
        problem = "the game data file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
    char buffer[65536];
    while (problem.empty()) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            problem = std::string("cannot read the game data file: ") + std::strerror(errno);
        } else if (text.size() + static_cast<std::size_t>(got) > kMaxFileBytes) {
            problem = "the game data file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
        } else {
            text.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    if (!problem.empty()) throw ContentError(file.string(), problem);
    return LoadFromText(engine, text, file.string(), overrides);
}

std::unique_ptr<GameData> GameData::LoadFromText(Engine& engine, const std::string& text,
                                                 const std::string& origin, const GameOverrides& overrides) {
    std::unique_ptr<GameData> data(new GameData());
    // Syntax errors, numbers too large for a double, and nesting too deep.
    std::string problem;
    if (!ParseJsonText(text, data->json_, problem)) throw ContentError(origin, problem);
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
    engine.time().maximumDeltaTime =
        ContentLoader::ReadFloat(ContentLoader::Require(game, "maximumDeltaTime", "game"),
                                 "game.maximumDeltaTime", {fixedDeltaTime_, 1.0f});

    registry_ = std::make_unique<ComponentRegistry>();
    RegisterComponentTypes(*registry_);
    SetExecutionOrders(engine);
    loader_ = std::make_unique<ContentLoader>(engine, *registry_);
    loader_->SetTemplateSource(ContentLoader::Require(root, "templates", ""), "templates");

    const json& assets = ContentLoader::Require(root, "assets", "");
    snakeTypes_ = std::make_unique<SnakeTypesKeeperSO>(LoadSnakeTypes(
        ContentLoader::Require(assets, "SnakeTypes", "assets"), "assets.SnakeTypes", *loader_));
    loader_->AddAsset("SnakeTypes", typeid(SnakeTypesKeeperSO), snakeTypes_.get());
    loader_->BuildAllTemplates();

    const json& scenes = ContentLoader::Require(root, "scenes", "");
    scenePrototypes_ = loader_->BuildPrototypes(ContentLoader::Require(scenes, kSceneName, "scenes"),
                                                std::string("scenes.") + kSceneName);

    if (overrides.bots && (*overrides.bots < 0 || *overrides.bots > kMaxBots))
        throw ContentError("neededBotsCount", "more bots than " + std::to_string(kMaxBots) + " asked for");
    if (overrides.food && (*overrides.food < 0 || *overrides.food > kMaxFood))
        throw ContentError("neededFoodCount", "more food than " + std::to_string(kMaxFood) + " asked for");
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

    CheckStartObjects();
    const std::vector<GameObject*> prototypes = scenePrototypes_;
    engine.RegisterScene(kSceneName, [prototypes](Engine& e) { e.InstantiateGroup(prototypes); });
}

void GameData::CheckStartObjects() const {
    // Each count is bounded alone; together with the size of what they create they could still
    // ask for millions of objects (a thousand bots, each a snake of 256 parts).
    long long objects = 0;
    int biggestSnake = 0;
    for (const SnakeTypeSO& type : snakeTypes_->SnakeTypes)
        biggestSnake = std::max(biggestSnake, loader_->ObjectCount(type.Snake));
    for (GameObject* proto : scenePrototypes_) {
        std::vector<Transform*> stack = {&proto->transform()};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            ++objects;
            for (Transform* c : t->children()) stack.push_back(c);
        }
        std::vector<BotsManager*> bots;
        proto->GetComponentsInChildren(bots, true);
        for (BotsManager* b : bots)
            objects += static_cast<long long>(b->neededBotsCount) *
                       (loader_->ObjectCount(b->botTemplate) + biggestSnake);
        std::vector<FoodManager*> foods;
        proto->GetComponentsInChildren(foods, true);
        for (FoodManager* f : foods) {
            int biggestFood = 0;
            for (TemplateRef food : f->foods) biggestFood = std::max(biggestFood, loader_->ObjectCount(food));
            objects += static_cast<long long>(f->neededFoodCount) * biggestFood;
        }
    }
    if (objects > kMaxStartObjects)
        throw ContentError(std::string("scenes.") + kSceneName,
                           "its bots, their snakes and its food would create " + std::to_string(objects) +
                               " objects at the start, more than " + std::to_string(kMaxStartObjects));
}

}  // namespace coil
