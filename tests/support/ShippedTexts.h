#pragma once
// The shipped game data's texts (assets/game.json's "Texts"), for tests that build an engine
// without the whole game data and still expect the words the player reads.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/content/TextTable.h"

namespace coil::test {

inline const TextTable& ShippedTexts() {
    static const TextTable table = [] {
        std::ifstream in(std::filesystem::path(COIL_ASSET_DIR) / "game.json");
        const nlohmann::json data = nlohmann::json::parse(in);
        TextTable t;
        t.Load(data.at("assets").at("Texts"), "assets.Texts");
        return t;
    }();
    return table;
}

// The shipped text `key` with its fields filled.
inline std::string ShippedText(const std::string& key, const TextFields& fields = {}) {
    return ShippedTexts().Text(key, fields);
}

}  // namespace coil::test
