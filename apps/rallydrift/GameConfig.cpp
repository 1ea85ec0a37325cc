#include "GameConfig.h"

#include <filesystem>

GameConfig LoadGameConfig(const std::string& configFile, const std::string& dataDir) {
    GameConfig config;
    if (!configFile.empty()) {
        config.path = configFile;
    } else {
        const std::filesystem::path fallback = std::filesystem::path(dataDir) / "config.json";
        std::error_code ec;
        if (std::filesystem::is_regular_file(fallback, ec)) config.path = fallback.string();
    }
    if (!config.path.empty()) config.tournament.LoadFile(config.path);
    config.tournament.LoadEnvironment();
    return config;
}
