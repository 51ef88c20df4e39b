#pragma once
// The game's content: everything assets/game.json holds, loaded into an engine. Loading
// validates every value; a problem is a ContentError naming its JSON path.
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/content/ContentLoader.h"

namespace coil {

struct SnakeTypesKeeperSO;
class TextTable;

struct GameOverrides {
    std::optional<int> bots;  // neededBotsCount
    std::optional<int> food;  // neededFoodCount
};

class GameData {
  public:
    static constexpr const char* kSceneName = "GameScene";
    // The shipped data is 70 KiB; this keeps a stray huge file from being read into memory.
    static constexpr std::size_t kMaxFileBytes = std::size_t{4} << 20;
    // The most bots and stock food a scene may ask for: the stress scene of the benchmarks
    // (1,000 bots, 10,000 food), beyond which a fixed step no longer fits in 20 ms.
    static constexpr int kMaxBots = 1000;
    static constexpr int kMaxFood = 10000;
    // Objects the scene creates as it starts (the stress scene: about 31,000).
    static constexpr long long kMaxStartObjects = 50000;

    // Reads and validates the file, builds every template and the scene's prototypes, and
    // registers the scene "GameScene" with the engine.
    static std::unique_ptr<GameData> Load(Engine& engine, const std::filesystem::path& file,
                                          const GameOverrides& overrides = {});
    static std::unique_ptr<GameData> LoadFromText(Engine& engine, const std::string& text,
                                                  const std::string& origin,
                                                  const GameOverrides& overrides = {});
    ~GameData();

    const SnakeTypesKeeperSO& snakeTypes() const { return *snakeTypes_; }
    const TextTable& texts() const { return *texts_; }
    const std::vector<GameObject*>& scenePrototypes() const { return scenePrototypes_; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }

  private:
    GameData() = default;
    void Build(Engine& engine, const GameOverrides& overrides);
    void CheckStartObjects() const;

    nlohmann::json json_;
    Engine* engine_ = nullptr;
    std::unique_ptr<TextTable> texts_;
    std::unique_ptr<ComponentRegistry> registry_;
    std::unique_ptr<ContentLoader> loader_;
    std::unique_ptr<SnakeTypesKeeperSO> snakeTypes_;
    std::vector<GameObject*> scenePrototypes_;
    float fixedDeltaTime_ = 0.02f;
};

// Every component type the game data may name.
void RegisterComponentTypes(ComponentRegistry& registry);
// The start-up order of the scene: the leaderboard before any snake registers, the food
// field before the tutorial, the camera after every late pass.
void SetExecutionOrders(Engine& engine);

}  // namespace coil
