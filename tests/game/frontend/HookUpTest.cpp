// The small hook-up components of the map scenes: the back key and the application's pause open
// the settings panel and pause; the replay pass-through records the run through the facade.

#include "FrontendFixture.h"
#include "TourneyProbe.h"
#include "game/common/GamePause.h"
#include "game/frontend/GameReplaySystem.h"
#include "game/frontend/QuitAppplication.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "tournament/connector/TimeReplayPlayer.h"

namespace fronttest {

using namespace game;
using engine::GameObject;

namespace {
/// The settings panel's pause, counted.
struct CountedPause : GamePause {
    int pauses = 0;
    // Registering in the constructor lets the component under test reach this counter without
    // being handed it, so the object has to outlive the frames that may pause.
    CountedPause() { registerPause(); }
    void pauseGame() override { ++pauses; }
};
}  // namespace

TEST_F(FrontendTest, TheBackKeyAndTheApplicationsPauseOpenTheSettingsAndPause) {
    enum class How { BackKey, Background };
    CountedPause pause;
    // Each pass builds its own panel and component, while the counter runs on across both, hence
    // the comparison with before + 1 instead of a fixed number.
    for (const How how : {How::BackKey, How::Background}) {
        const int before = pause.pauses;
        GameObject* panel = GameObject::Create("SettingPanel");
        panel->SetActive(false);
        auto* quit = GameObject::Create("QuitAppplication")->AddComponent<QuitAppplication>();
        quit->SettingPanel = panel;
        // Two frames without a key or a pause show that the component leaves the panel closed by
        // itself.
        eng->step(2, 0.02);
        EXPECT_FALSE(panel->activeSelf());
        if (how == How::BackKey) {
            engine::Input::SetKey(engine::KeyCode::Escape, true);
            // The key has to be down while a frame runs, because the component polls it there. It
            // is released afterwards so that the second pass starts with no key held.
            eng->step(1, 0.02);
            engine::Input::SetKey(engine::KeyCode::Escape, false);
        } else {
            eng->SendApplicationPause(true);
        }
        EXPECT_TRUE(panel->activeSelf());
        EXPECT_EQ(pause.pauses, before + 1) << "paused through the settings panel";
        engine::Destroy(quit->gameObject());
        engine::Destroy(panel);
        // Destroyed objects go at the end of a frame. Without this step the old component could
        // still answer the next pass's pause and raise the count twice.
        eng->step(1, 0.02);
    }
    // Coming back from the background changes nothing.
    const int before = pause.pauses;
    auto* quit = GameObject::Create("QuitAppplication")->AddComponent<QuitAppplication>();
    eng->SendApplicationPause(false);
    EXPECT_EQ(pause.pauses, before);
    (void)quit;
}

TEST_F(FrontendTest, TheReplayPassThroughRecordsThroughTheFacade) {
    gametest::TourneyProbe probe;
    auto& player = Tolvyn::Tourney::Connector::TimeReplayPlayer::Instance();
    // The count is taken before the component exists, since other parts may be listening already;
    // the test then looks for a rise of one and a return to this number.
    const size_t listeners = player.ExecuteDataString.size();
    auto* replay = GameObject::Create("Replay")->AddComponent<GameReplaySystem>();
    EXPECT_EQ(player.ExecuteDataString.size(), listeners + 1);
    EXPECT_EQ(player.OnReplayStopped.size(), 1u);
    replay->StartRecording({{"game_type", "timedrace"}});
    // One second in frames of 0.02 s puts the first entry's key at about 1000. The lower limit of
    // 980 below leaves room for one frame of 20 ms.
    eng->stepSeconds(1.0, 0.02);
    replay->AddNewData("500");
    replay->StopRecording();
    auto recorded = Tolvyn::Tourney::Connector::ArenaSDKEvent::Instance().GetCurrentReplay();
    ASSERT_TRUE(recorded);
    // One call of AddNewData yields two entries: the data itself, and a closing one without data
    // that stopping the recording adds.
    ASSERT_EQ(recorded->intervalData.size(), 2u);
    EXPECT_EQ(recorded->intervalData[0].d, "500");
    const int key = std::stoi(recorded->intervalData[0].i);
    EXPECT_GE(key, 980);
    EXPECT_LE(key, 1000);
    EXPECT_EQ(recorded->intervalData[1].d, std::nullopt);
    EXPECT_TRUE(gametest::TourneyProbe::recordingStopped());
    engine::Destroy(replay->gameObject());
    eng->step(1, 0.02);
    EXPECT_EQ(player.ExecuteDataString.size(), listeners) << "it stops listening when it goes";
}

}  // namespace fronttest
