#pragma once
// A fresh engine and empty stored values for the front-end tests, with stand-in scenes under
// the game's scene names so that loads can be observed.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GameTestSupport.h"
#include "game/common/LevelProgress.h"
#include "game/common/PrefKeys.h"
#include "game/driving/DriftRaceController.h"
#include "game/frontend/levelButton.h"
#include "game/frontend/selectedCarOpen.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace fronttest {

using engine::PlayerPrefs;

class FrontendTest : public ::testing::Test {
protected:
    void SetUp() override {
        gametest::freshGameState();
        freshEngine();
    }
    /// A new engine (the old one is gone first) with the stand-in scenes, "Test" loaded.
    void freshEngine() {
        eng.reset();
        eng = std::make_unique<engine::Engine>();
        eng->registerScene("Boot", 0, [] {});
        eng->registerScene("garage", 1, [] {});
        int index = 2;
        for (int s = 1; s <= 4; ++s) {
            eng->registerScene("Sezon_" + std::to_string(s) + "_RallyMap", index++, [] {});
            eng->registerScene("Sezon_" + std::to_string(s) + "_DriftMap", index++, [] {});
        }
        eng->registerScene("Test", 20, [] {});
        eng->loadSceneNow("Test");
    }
    void TearDown() override {
        eng.reset();
        gametest::restoreEngineDefaults();
    }
    /// Runs frames until pending loads are done and returns the active scene's name.
    std::string sceneAfterFrame() {
        eng->step(1, 0.02);
        return engine::SceneManager::GetActiveScene().name;
    }
    static int get(const std::string& key) { return PlayerPrefs::GetInt(key); }
    static void set(const std::string& key, int v) { PlayerPrefs::SetInt(key, v); }

    std::unique_ptr<engine::Engine> eng;
};

}  // namespace fronttest
