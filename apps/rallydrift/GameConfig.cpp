#include "GameConfig.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

GameConfig LoadGameConfig(const std::string& configFile, const std::string& dataDir) {
    GameConfig config;
    if (!configFile.empty()) {
        config.path = configFile;
    } else {
        const std::filesystem::path fallback = std::filesystem::path(dataDir) / "config.json";
        std::error_code ec;
        if (std::filesystem::is_regular_file(fallback, ec)) config.path = fallback.string();
    }
    if (!config.path.empty()) {
        config.tournament.LoadFile(config.path);
        // The reader accepted the file, so it is a JSON object; only whether the section names a
        // service's address is asked here. A section that only sets the log level, the theme or
        // the player keeps the service inside the game, with those values.
        std::ifstream in(config.path, std::ios::binary);
        const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        config.namesTournamentService = j.is_object() && j.contains("tournament") &&
                                        j["tournament"].is_object() && j["tournament"].contains("host");
    }
    config.tournament.LoadEnvironment();
    return config;
}
