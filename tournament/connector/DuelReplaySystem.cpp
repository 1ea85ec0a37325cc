/*
 * Connects the recorder, the time player and the duel widget through score samples written as
 * decimal text. Recording calls go straight to ArenaSDKEvent. Playback takes one of two paths: the
 * time player raises an event per sample, which is parsed and put on the widget, or a routine here
 * walks the loaded replay and has the widget count towards each score. The event subscriptions
 * last from Awake to OnDestroy.
 */
#include "tournament/connector/DuelReplaySystem.h"

#include <charconv>

#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "tournament/client/Debug.h"
#include "tournament/connector/ArenaSDKEvent.h"
#include "tournament/connector/Match.h"
#include "tournament/connector/TimeReplayPlayer.h"

namespace Tolvyn::Tourney::Connector {

using Tolvyn::Common::Debug;

std::optional<int> ReadScoreSample(const std::string& text) {
    const char* b = text.data();
    const char* e = b + text.size();
    // std::from_chars takes a minus sign but not a plus, so a leading plus is stepped over by
    // hand.
    if (b != e && *b == '+') ++b;
    int v = 0;
    auto [p, ec] = std::from_chars(b, e, v);
    // The whole text must be used up: "12" gives 12, while "12.5", "12 " and an empty text give
    // none, as does "3000000000", which overflows a 32-bit int.
    if (ec != std::errc() || p != e || b == e) return std::nullopt;
    return v;
}

void DuelReplaySystem::Awake() {
    TimeReplayPlayer& player = TimeReplayPlayer::Instance();
    dataToken_ = player.ExecuteDataString.Subscribe([this](const std::string& s) { OnPerfomFunction(s); });
    stopToken_ = player.OnReplayStopped.Subscribe([this] { OnReplayStoppedPlaying(); });
    subscribed_ = true;
}

void DuelReplaySystem::OnDestroy() {
    if (!subscribed_) return;
    // Existing() avoids bringing the time player back to life during shutdown; if it has already
    // gone, its events went with it and there is nothing to unsubscribe.
    if (TimeReplayPlayer* player = TimeReplayPlayer::Existing()) {
        player->ExecuteDataString.Unsubscribe(dataToken_);
        player->OnReplayStopped.Unsubscribe(stopToken_);
    }
    subscribed_ = false;
}

void DuelReplaySystem::OnPerfomFunction(const std::string& str) {
    const std::optional<int> score = ReadScoreSample(str);
    // A bad sample is logged and dropped, so the widget keeps the last good score and playback
    // goes on.
    if (!score) {
        Debug::LogError("Opponent replay sample is not a score: \"" + str + "\"");
        return;
    }
    if (duelWidget) duelWidget->SetOpponentScore(*score);
}

void DuelReplaySystem::OnReplayStoppedPlaying() {
    if (duelWidget) duelWidget->GameOver();
}

void DuelReplaySystem::StartRecordingReplay(const std::map<std::string, std::string>& gameData) {
    Debug::Log("Game Started Recording!");
    ArenaSDKEvent::Instance().StartRecording(gameData);
}

void DuelReplaySystem::AddScoreToReplayRecorder(long long score) {
    ArenaSDKEvent::Instance().AddNewData(std::to_string(score), std::nullopt);
}

void DuelReplaySystem::StopRecordingReplay() {
    Debug::Log("Stopped Recording!");
    ArenaSDKEvent::Instance().StopRecording(std::nullopt, std::nullopt);
}

void DuelReplaySystem::SetPlayerScoreOnWidget(long long score) {
    if (duelWidget) duelWidget->SetPlayerScore(score);
}

void DuelReplaySystem::StopReplayPlaying() {
    TimeReplayPlayer::Instance().StopPlayingReplay(false);
}

void DuelReplaySystem::DestroyDuelReplayWidget() {
    if (duelWidget) {
        // The widget may sit below the root its resource built; the whole tree goes.
        engine::Transform* root = duelWidget->transform();
        while (root->parent()) root = root->parent();
        engine::Destroy(engine::detail::objectOf(root));
    }
    duelWidget.reset();
    engine::Destroy(gameObject());
    // Forgetting the instance makes the next use build a new system instead of reaching the one
    // just handed to Destroy.
    m_Instance.reset();
}

void DuelReplaySystem::PlayOpponentReplay(const Match& matchData, bool useWidget, bool gradual,
                                          float offset) {
    if (useWidget) {
        // A widget from an earlier call is reused and only gets new match data; the prefab is
        // instantiated when there is none.
        if (!duelWidget) {
            if (const engine::Prefab* prefab = engine::Resources::Load(DuelWidget::kResource)) {
                if (engine::GameObject* go = engine::Instantiate(prefab))
                    duelWidget = go->GetComponentInChildren<DuelWidget>(true);
            }
            if (!duelWidget) Debug::LogError("The duel widget resource \"DuelWidget\" is missing");
        }
        if (duelWidget) duelWidget->SetReplayData(matchData, offset);
    }
    gradualScoreIncrease = gradual;
    // Gradual playback needs the widget to animate on, so asking for it without one falls through
    // to the time player.
    if (useWidget && gradual) {
        StartCoroutine(gradualScore());
        return;
    }
    TimeReplayPlayer::Instance().PlayOpponentReplay();
}

engine::Routine DuelReplaySystem::gradualScore() {
    std::shared_ptr<ReplayData> replay = TimeReplayPlayer::Instance().GetOpponentReplayData();
    if (!replay) co_return;
    // Checked up front because the loop dereferences the parsed time keys without testing them.
    if (auto problem = ReplayPlaybackProblem(*replay)) {
        Debug::LogError("Opponent replay cannot be played: " + *problem);
        co_return;
    }
    const size_t n = replay->intervalData.size();
    const bool ms = replay->timeInMilliseconds;
    for (size_t k = 0; k + 1 < n; ++k) {
        // Keys are times since the start, so each wait is the difference to the key before. In
        // milliseconds, keys 1000 and 2500 give waits of 1.0 and 1.5 seconds; the first key is its
        // own gap.
        double gap = *ParseTimeKey(replay->intervalData[k].i);
        if (k > 0) gap -= *ParseTimeKey(replay->intervalData[k - 1].i);
        const double seconds = ms ? gap / 1000.0 : gap;
        // The widget is given this sample's score together with the gap leading up to it, so the
        // count reaches the score at the sample's own time.
        const std::optional<int> target = ReadScoreSample(replay->intervalData[k].d.value_or(""));
        if (!target) {
            Debug::LogError("Opponent replay sample is not a score: \"" +
                            replay->intervalData[k].d.value_or("") + "\"");
        } else if (duelWidget) {
            duelWidget->SetNextScore(static_cast<float>(seconds), *target);
        }
        // Waits even after an unreadable sample, which keeps the later samples on schedule.
        co_await engine::WaitForSeconds{seconds};
    }
    if (duelWidget) duelWidget->GameOver();
}

}  // namespace Tolvyn::Tourney::Connector
