#pragma once
// What the game hands to the tournament client, observed where the client takes it: the live
// leaderboard updates (the facade's log lines), the facade's recording, and the runs the facade
// hands to the score and duel result screens (this probe stands in for the screens). Make it
// before the TourneyManager: it gives the client credentials pointing at a port where nothing
// listens, so the session start fails quietly and every game-side call goes through.

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RecordingServer.h"
#include "game/common/TourneyMatch.h"
#include "platform/core/Log.h"
#include "tournament/client/Debug.h"
#include "tournament/client/TolvynController.h"
#include "tournament/connector/ArenaSDKEvent.h"
#include "tournament/connector/IPanelNavigation.h"

namespace gametest {

namespace connector = Tolvyn::Tourney::Connector;

class TourneyProbe : public connector::IPanelNavigation {
public:
    /// A run handed to a result screen.
    struct Handed {
        std::string screen;  // "SubmitScore" or "SubmitDuelScore"
        std::string tourneyId;
        std::int64_t score = 0;
        std::int64_t subScore = 0;
        std::string display;
        std::shared_ptr<connector::ReplayData> replay;
    };
    /// A screen the client was asked to open.
    struct Opened {
        connector::Panels panel;
        connector::PanelMetadata meta;
    };
    std::vector<Handed> handed;
    std::vector<Opened> opened;

    TourneyProbe() {
        previous_ = engine::Log::setSink([this](engine::LogType t, const std::string& line) {
            lines_.push_back(line);
            if (previous_) previous_(t, line);
        });
        Tolvyn::Common::Debug::LogLevel = Tolvyn::Common::LogLevel::Debug;
        connector::PanelNavigation::Install([this] { return this; });
        auto& c = Tolvyn::Common::TolvynController::Instance();
        c._productionScheme = "http";
        c._productionServerIP = "127.0.0.1:" + std::to_string(testnet::closedPort());
        c.SetupSDKVariable("game-test", "secret-test", "");
    }
    ~TourneyProbe() override {
        connector::PanelNavigation::Uninstall();
        Tolvyn::Common::Debug::LogLevel = Tolvyn::Common::LogLevel::None;
        engine::Log::setSink(previous_);
    }
    TourneyProbe(const TourneyProbe&) = delete;
    TourneyProbe& operator=(const TourneyProbe&) = delete;

    /// The facade's state of a running match (what the screens' play click and the game's start of
    /// the match leave: the tournament being played and the recording running), without launching a
    /// level.
    static void startRun(game::EMatchType type, const std::string& tourneyId = "t-run") {
        auto& f = connector::ArenaSDKEvent::Instance();
        f.PrevPanel = type == game::EMatchType::Duel       ? connector::Panels::DuelPanel
                      : type == game::EMatchType::Friendly ? connector::Panels::FriendlyPanel
                                                           : connector::Panels::TourneyPanel;
        f.isTourney = true;
        f.tourneyID = tourneyId;
        f.StartRecording({{"game_type", "timedrace"}});
    }

    /// The scores of the live leaderboard updates, in order.
    std::vector<long long> liveScores() const {
        static const std::string prefix = "Update Player Score On RealtimeLB : Score : ";
        std::vector<long long> out;
        for (const auto& l : lines_)
            if (l.rfind(prefix, 0) == 0) out.push_back(std::stoll(l.substr(prefix.size())));
        return out;
    }
    int handedCount(const std::string& screen) const {
        int n = 0;
        for (const auto& h : handed) n += h.screen == screen;
        return n;
    }
    /// The run's recording has ended with its stop sample.
    static bool recordingStopped() {
        auto* f = connector::ArenaSDKEvent::Existing();
        return f && f->replayRecorder && !f->replayRecorder->IsRecording &&
               !f->replayRecorder->replayData.intervalData.empty();
    }
    static bool recording() {
        auto* f = connector::ArenaSDKEvent::Existing();
        return f && f->replayRecorder && f->replayRecorder->IsRecording;
    }
    bool logged(const std::string& line) const {
        for (const auto& l : lines_)
            if (l == line) return true;
        return false;
    }

    // ---- the screens -------------------------------------------------------------------------
    void ShowPanel(connector::Panels p, connector::Panels, const connector::PanelMetadata& m, bool,
                   bool) override {
        opened.push_back({p, m});
    }
    void SubmitScore(const std::string& id, std::int64_t s, std::int64_t sub, const std::string& d,
                     connector::Panels) override {
        handed.push_back({"SubmitScore", id, s, sub, d, nullptr});
    }
    void SubmitDuelScore(const std::string& id, std::int64_t s, std::int64_t sub, const std::string& d,
                         std::shared_ptr<connector::ReplayData> r) override {
        handed.push_back({"SubmitDuelScore", id, s, sub, d, std::move(r)});
    }
    std::shared_ptr<connector::ScoreData> TakePendingScore() override { return nullptr; }
    void ErrorFromServerRcvd(int, const std::string&) override {}
    void OnWatchVideo(const std::string&, connector::Panels, connector::ActionRequiredFromUser) override {}
    void ShowStore(int, const std::string&, const std::string&, connector::Panels) override {}
    void SetParentPanel(engine::GameObject*) override {}

private:
    engine::Log::Sink previous_;
    std::vector<std::string> lines_;
};

}  // namespace gametest
