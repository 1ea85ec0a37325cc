#pragma once
// The tournament link as the race sees it: whether the run was started by the tournament
// client, the match it plays, and the only ways the race hands scores on (the live leaderboard
// score, the final score, the end of the recording). The front end's tournament hook-up
// (`TourneyManager`) implements it and registers itself while it lives; without a registered
// link every run is an ordinary run and nothing is handed on.
//
// Game thread only.

#include <string>

#include "game/common/TourneyMatch.h"

namespace game {

class TournamentLink {
public:
    /// The registered link (null without one).
    static TournamentLink* current();
    /// True when a link is registered and the current run is a tournament run.
    static bool inTournamentRun();
    /// The running match type; None without a link or outside a tournament run.
    static EMatchType currentMatchType();

    /// The current or last run was started by the tournament client.
    virtual bool tournamentRun() const = 0;
    /// The match of the running tournament run.
    virtual const TourneyMatch& runningMatch() const = 0;
    /// The type of the running match.
    virtual EMatchType runningMatchType() const = 0;

    /// Live leaderboard score during a run (not for duels); the display score is not used.
    virtual void UpdateLbScore(long long score, const std::string& displayScore) = 0;
    /// The run's final score.
    virtual void SubmitScore(long long score, const std::string& displayScore) = 0;
    /// Closes the run's recording.
    virtual void StopRecording() = 0;
    /// The live leaderboard of a tournament or friendly match that carries one.
    virtual void InitializeRealtimeLeaderboard(bool scrollable, int recordsShown, bool disappear,
                                               bool fullLeaderboard, int sortOrder) = 0;
    /// The result screen leaves the run for another scene by build index: after a tournament
    /// run the garage reopens the tournament screens.
    virtual void leavingRunByIndex() = 0;

protected:
    TournamentLink() = default;
    virtual ~TournamentLink();
    /// Registers this link as the current one (replacing any other).
    void registerLink();
    /// Forgets this link when it is the current one.
    void unregisterLink();
};

}  // namespace game
