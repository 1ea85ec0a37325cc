/*
 * Gives each test its own engine and the same starting state. SetUp resets the stored values and
 * static state before it makes the engine and registers the content on it, and TearDown undoes
 * this in reverse.
 */
#pragma once
// A fresh engine with the game's content registered and empty stored values.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GameTestSupport.h"
#include "game/content/GameContent.h"
#include "game/driving/DriftRaceController.h"
#include "game/frontend/levelButton.h"
#include "game/frontend/selectedCarOpen.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/vehicle/CarSettings.h"

namespace contenttest {

using engine::PlayerPrefs;

class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        gametest::freshGameState();
        eng = std::make_unique<engine::Engine>();
        RegisterGameContent(*eng);
    }
    void TearDown() override {
        // The engine goes first, so changes to the time scale or log switches made during its
        // destruction are still undone by the next call.
        eng.reset();
        gametest::restoreEngineDefaults();
    }
    static int get(const std::string& key) { return PlayerPrefs::GetInt(key); }
    static void set(const std::string& key, int v) { PlayerPrefs::SetInt(key, v); }
    static std::string scene() { return engine::SceneManager::GetActiveScene().name; }

    std::unique_ptr<engine::Engine> eng;
};

}  // namespace contenttest
