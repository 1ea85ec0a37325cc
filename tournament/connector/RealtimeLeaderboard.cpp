#include "tournament/connector/RealtimeLeaderboard.h"

#include <algorithm>
#include <climits>

#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/core/Screen.h"
#include "tournament/client/CommonUserData.h"
#include "tournament/client/Debug.h"
#include "tournament/client/TolvynController.h"
#include "tournament/client/TolvynSDKParams.h"

namespace Tolvyn::Tourney::Connector {

using Tolvyn::Common::Debug;

void RealtimeLeaderboard::InitializeRealtimeLeaderboard(const std::vector<leaderBoardData>& data, bool scroll,
                                                        int rows, bool disappearing, bool full,
                                                        ESortOrder sortOrder) {
    disapperaingLB = disappearing;
    fullLeaderboard = full;
    highScoreIsTopRank = sortOrder == ESortOrder::ESortOrderDescending;
    scrollable = scroll;
    NoOfRecordsToShow = rows;

    DisableRealtimeLbGameobject();
    const engine::ScreenOrientation o = engine::Screen::orientation();
    const char* resource =
        o == engine::ScreenOrientation::LandscapeLeft ? "TolvynInGameCanvas_Landscape" : "TolvynInGameCanvas";
    if (const engine::Prefab* prefab = engine::Resources::Load(resource))
        InGameTolvynCanvas = engine::Instantiate(prefab);

    const std::string me = Tolvyn::Common::TolvynController::Instance().getMyuserId().value_or("");
    leaderboardDataList.clear();
    for (const auto& r : data)
        if (r.PlayerId != me) leaderboardDataList.push_back(r);
    const int myRank = highScoreIsTopRank ? static_cast<int>(data.size()) : 0;
    leaderboardDataList.emplace_back(me, myRank, Tolvyn::Common::CommonUserData::Instance().userName, 0);
    sortEntries();
    for (size_t i = 0; i < leaderboardDataList.size(); ++i)
        leaderboardDataList[i].Rank = static_cast<int>(i) + 1;
    initialized_ = true;
    showRank();
}

void RealtimeLeaderboard::sortEntries() {
    const std::string me = Tolvyn::Common::TolvynController::Instance().getMyuserId().value_or("");
    const bool desc = highScoreIsTopRank;
    std::stable_sort(leaderboardDataList.begin(), leaderboardDataList.end(),
                     [desc](const leaderBoardData& a, const leaderBoardData& b) {
                         if (a.Score != b.Score) return desc ? a.Score > b.Score : a.Score < b.Score;
                         return a.Rank < b.Rank;
                     });
    myPlayerIndex = -1;
    for (size_t i = 0; i < leaderboardDataList.size(); ++i)
        if (leaderboardDataList[i].PlayerId == me) {
            myPlayerIndex = static_cast<int>(i);
            break;
        }
}

void RealtimeLeaderboard::showRank() {
    if (myPlayerIndex < 0) return;
    onlyTextLbText = "YOU HAVE REACHED RANK " + std::to_string(leaderboardDataList[myPlayerIndex].Rank);
}

void RealtimeLeaderboard::UpdatePlayerScore(long long score) {
    if (!initialized_ || myPlayerIndex < 0) {
        Debug::LogError("The realtime leaderboard is not initialized");
        return;
    }
    const int old = myPlayerIndex;
    leaderboardDataList[old].Score = static_cast<int>(std::clamp<long long>(score, INT_MIN, INT_MAX));
    sortEntries();
    if (myPlayerIndex != old) {
        const int lo = std::min(old, myPlayerIndex), hi = std::max(old, myPlayerIndex);
        for (int i = lo; i <= hi; ++i) leaderboardDataList[i].Rank = i + 1;
    }
    showRank();
}

void RealtimeLeaderboard::DisableRealtimeLbGameobject() {
    if (InGameTolvynCanvas) engine::Destroy(InGameTolvynCanvas.get());
    InGameTolvynCanvas.reset();
}

}  // namespace Tolvyn::Tourney::Connector
