#pragma once
// One leaderboard row: the rows of the match leaderboard handed to the game, of the live in-race
// leaderboard and of every leaderboard list of the screens.

#include <string>

namespace Tolvyn::Tourney::Data {
class IApiLeaderRecord;
}

namespace Tolvyn::Tourney::Connector {

class leaderBoardData {
public:
    int AttemptCount = 0;
    std::string PlayerId;
    int Rank = 0;
    int Score = 0;
    std::string DisplayScore;
    std::string Username;
    std::string PlayerImageURL;

    leaderBoardData() = default;
    /// From a leaderboard record of the service.
    explicit leaderBoardData(const Tolvyn::Tourney::Data::IApiLeaderRecord& record);
    /// A row made on the device (the player's own live entry): no attempts, display score or picture.
    leaderBoardData(std::string id, int rank, std::string username, int score);
};

}  // namespace Tolvyn::Tourney::Connector
