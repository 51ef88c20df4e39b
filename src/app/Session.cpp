#include "app/Session.h"

#include <cstdlib>

#include "platform/content/AssetFolder.h"
#include "platform/jobs/JobSystem.h"
#include "services/Progress.h"

namespace coil {

std::filesystem::path Session::DefaultDataFile() {
#ifdef COIL_ASSET_DIR
    // The browser build's files sit at a fixed place of its own file system.
    return std::filesystem::path(COIL_ASSET_DIR) / "game.json";
#else
    const char* env = std::getenv("COIL_ASSET_DIR");
    return FindAssetFolder("coil", "game.json", env != nullptr ? env : "") / "game.json";
#endif
}

Session::Session(const Options& options, const std::filesystem::path& dataDir) {
    engine_ = std::make_unique<Engine>();
    const bool inMemory = options.settingsInMemory || dataDir.empty();
    settings_ = std::make_unique<Settings>(inMemory ? std::filesystem::path() : dataDir / "settings.json");
    for (const auto& [key, value] : options.seededSettings) settings_->SetInt(key, value);
    // Another instance on the same folder may have gone further; progress is never lowered.
    Progress::KeepHighest(*settings_);
    haptics_ = std::make_unique<NullHaptics>();
    engine_->settings = settings_.get();
    engine_->haptics = haptics_.get();
    engine_->random().Seed(options.seed);
    engine_->screenSize = {static_cast<float>(options.width), static_cast<float>(options.height)};
    jobs::JobSystem::SetWorkerCount(options.workers);
    dataFile_ = options.dataFile.empty() ? DefaultDataFile() : std::filesystem::path(options.dataFile);
    data_ = GameData::Load(*engine_, dataFile_, GameOverrides{options.snakes, options.food});
    engine_->LoadSceneNow(GameData::kSceneName);
}

Session::~Session() {
    // Scene objects first: their destruction still reads the game data's templates.
    engine_->DestroyAllNow();
    data_.reset();
    engine_.reset();
}

}  // namespace coil
