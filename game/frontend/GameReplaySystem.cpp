/*
 * Recording calls are forwarded to the tournament event object, while empty handlers are attached
 * to the replay player for the lifetime of the component. The tokens from Awake are needed to
 * detach them in OnDestroy, and the flag makes a second or unmatched OnDestroy harmless.
 */
#include "game/frontend/GameReplaySystem.h"

#include "tournament/connector/ArenaSDKEvent.h"
#include "tournament/connector/TimeReplayPlayer.h"

namespace game {

using Tolvyn::Tourney::Connector::ArenaSDKEvent;
using Tolvyn::Tourney::Connector::TimeReplayPlayer;

void GameReplaySystem::Awake() {
    TimeReplayPlayer& player = TimeReplayPlayer::Instance();
    dataToken_ = player.ExecuteDataString.Subscribe([](const std::string&) {});
    stopToken_ = player.OnReplayStopped.Subscribe([] {});
    subscribed_ = true;
}

void GameReplaySystem::OnDestroy() {
    if (!subscribed_) return;
    subscribed_ = false;
    // Looks for a player that still exists instead of asking for the instance, since it may be
    // gone first.
    if (TimeReplayPlayer* player = TimeReplayPlayer::Existing()) {
        player->ExecuteDataString.Unsubscribe(dataToken_);
        player->OnReplayStopped.Unsubscribe(stopToken_);
    }
}

void GameReplaySystem::StartRecording(const std::map<std::string, std::string>& gameData) {
    ArenaSDKEvent::Instance().StartRecording(gameData);
}

void GameReplaySystem::AddNewData(const std::string& data) {
    ArenaSDKEvent::Instance().AddNewData(data, std::nullopt);
}

void GameReplaySystem::StopRecording() {
    ArenaSDKEvent::Instance().StopRecording(std::nullopt, std::nullopt);
}

}  // namespace game
