#pragma once
// What every way of running the game shares: the engine with its settings and services,
// the loaded game data and the first scene.
#include <filesystem>
#include <memory>
#include <string>

#include "app/Options.h"
#include "game/GameData.h"
#include "platform/core/Engine.h"
#include "platform/services/Haptics.h"
#include "platform/settings/Settings.h"

namespace coil {

class Session {
  public:
    // Throws ContentError for bad game data (exit code 2). Settings stay in memory when
    // options.settingsInMemory is set or dataDir is empty.
    Session(const Options& options, const std::filesystem::path& dataDir);
    ~Session();

    Engine& engine() { return *engine_; }
    Settings& settings() { return *settings_; }
    GameData& data() { return *data_; }
    const std::filesystem::path& dataFile() const { return dataFile_; }

    static std::filesystem::path DefaultDataFile();

  private:
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<IHaptics> haptics_;
    std::unique_ptr<GameData> data_;
    std::filesystem::path dataFile_;
};

}  // namespace coil
