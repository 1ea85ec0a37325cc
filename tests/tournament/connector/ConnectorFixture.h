/*
 * Provides the base class that surrounds each connector test with a known environment and captures
 * what the connector emits. The constructor puts global hooks in place and the destructor takes
 * them out again, so the state lives exactly as long as one test. Requests to the screens arrive
 * through `PanelNavigation` at `RecordingScreens`, which appends them as `ScreenCall` entries in
 * order; log lines go through a sink into `logs`. Tests advance the engine with `stepUntil` and
 * then query both records.
 */
#pragma once
// Shared set-up of the connector tests: an engine driven by the test clock, captured log lines,
// fixed device values, every tournament log line let through, and a screen interface that
// records what the connector asks of the screens (the screens themselves are tested above the
// connector, with the real screen controller).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StepUntil.h"
#include "platform/core/Application.h"
#include "platform/core/DeviceServices.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/TimeZoneInfo.h"
#include "tournament/client/Debug.h"
#include "tournament/connector/IPanelNavigation.h"
#include "tournament/connector/TourneyTime.h"

namespace connectortest {

using namespace Tolvyn::Tourney::Connector;

/// One request the connector made of the screens.
struct ScreenCall {
    // Decides which fields below are filled; the others keep their defaults. Some are reused:
    // "Store" puts the money in `score` and the currency in `text`.
    std::string
        op;  // "ShowPanel", "SubmitScore", "SubmitDuelScore", "Error", "WatchVideo", "Store", "Parent"
    Panels panel = Panels::None;
    Panels prev = Panels::None;
    PanelMetadata meta;
    bool checkUnclaimed = false;
    std::string tourneyId;
    std::int64_t score = 0;
    std::int64_t subScore = 0;
    std::string display;
    std::shared_ptr<ReplayData> replay;
    int code = 0;
    std::string text;
};

// Opens nothing and answers at once, so a test sees only the connector's requests.
class RecordingScreens : public IPanelNavigation {
public:
    std::vector<ScreenCall> calls;
    // Set by a duel submission and held until it is taken.
    std::shared_ptr<ScoreData> pending;
    engine::GameObject* parent = nullptr;

    // The last flag is not recorded, so tests cannot check it through this class.
    void ShowPanel(Panels p, Panels prev, const PanelMetadata& m, bool check, bool) override {
        ScreenCall& c = add("ShowPanel");
        c.panel = p;
        c.prev = prev;
        c.meta = m;
        c.checkUnclaimed = check;
    }
    void SubmitScore(const std::string& id, std::int64_t s, std::int64_t sub, const std::string& d,
                     Panels prev) override {
        ScreenCall& c = add("SubmitScore");
        c.prev = prev;
        c.tourneyId = id;
        c.score = s;
        c.subScore = sub;
        c.display = d;
    }
    // Besides recording the call it stores the score as pending, replacing an earlier one. The
    // replay is shared with the recorded call, not copied.
    void SubmitDuelScore(const std::string& id, std::int64_t s, std::int64_t sub, const std::string& d,
                         std::shared_ptr<ReplayData> r) override {
        ScreenCall& c = add("SubmitDuelScore");
        c.tourneyId = id;
        c.score = s;
        c.subScore = sub;
        c.display = d;
        c.replay = r;
        pending = std::make_shared<ScoreData>(id, s, d, sub, r);
    }
    // Hands the score over once: the exchange leaves null behind, so a second call returns null.
    std::shared_ptr<ScoreData> TakePendingScore() override { return std::exchange(pending, nullptr); }
    void ErrorFromServerRcvd(int code, const std::string& text) override {
        ScreenCall& c = add("Error");
        c.code = code;
        c.text = text;
    }
    void OnWatchVideo(const std::string& id, Panels prev, ActionRequiredFromUser) override {
        ScreenCall& c = add("WatchVideo");
        c.prev = prev;
        c.tourneyId = id;
    }
    void ShowStore(int money, const std::string& currency, const std::string& id, Panels prev) override {
        ScreenCall& c = add("Store");
        c.prev = prev;
        c.score = money;
        c.text = currency;
        c.tourneyId = id;
    }
    void SetParentPanel(engine::GameObject* p) override {
        parent = p;
        add("Parent");
    }

    // Each comparison adds 0 or 1, giving the number of calls with this name.
    int count(const std::string& op) const {
        int n = 0;
        for (const auto& c : calls) n += c.op == op;
        return n;
    }
    // The reference is valid only until the next `add`, which may move the vector's elements; the
    // callers fill it immediately.
    ScreenCall& add(const std::string& op) {
        calls.emplace_back();
        calls.back().op = op;
        return calls.back();
    }
    // Searches from the back for the newest match and returns null if there is none. The pointer
    // must not be kept across further recorded calls.
    const ScreenCall* last(const std::string& op) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->op == op) return &*it;
        return nullptr;
    }
};

class ConnectorFixture : public ::testing::Test {
protected:
    engine::Engine engine;
    RecordingScreens screens;
    std::vector<std::pair<engine::LogType, std::string>> logs;
    // The sink found at the start, put back by the destructor.
    engine::Log::Sink previousSink;

    ConnectorFixture() {
        // The sink captures `this`, so it must be removed before `logs` is destroyed.
        previousSink = engine::Log::setSink(
            [this](engine::LogType t, const std::string& s) { logs.emplace_back(t, s); });
        engine::SystemInfo::SetDeviceUniqueIdentifier("connector-device");
        engine::SystemInfo::SetDeviceName("connector-pc");
        engine::SystemInfo::SetDeviceModel("Linux x86_64");
        engine::Application::SetVersion("1.4.2");
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        // Tests may change this; setting it here makes each one start connected.
        engine::Application::SetInternetReachability(
            engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        engine::TimeZoneInfo::SetLocal(engine::TimeZoneInfo::Make("Europe/Berlin", "CET", 3600));
        Tolvyn::Common::Debug::LogLevel = Tolvyn::Common::LogLevel::All;
        PanelNavigation::Install([this] { return &screens; });
    }
    // Undoes the global hooks while the members they point to still exist. Passing null to
    // `SetUtcNowSource` also drops a clock that a test may have installed.
    ~ConnectorFixture() override {
        PanelNavigation::Uninstall();
        SetUtcNowSource(nullptr);
        Tolvyn::Common::Debug::LogLevel = Tolvyn::Common::LogLevel::None;
        engine::Log::setSink(previousSink);
        engine::ResetDeviceServices();
    }

    // Needs the whole line to be equal; `loggedContaining` accepts a part of it.
    bool logged(const std::string& text) const {
        for (const auto& l : logs)
            if (l.second == text) return true;
        return false;
    }
    int loggedCount(const std::string& text) const {
        int n = 0;
        for (const auto& l : logs) n += l.second == text;
        return n;
    }
    bool loggedContaining(const std::string& part) const {
        for (const auto& l : logs)
            if (l.second.find(part) != std::string::npos) return true;
        return false;
    }
    /// Frames of `dt` until `done` holds (false after `cap` seconds of real time).
    bool stepUntil(const std::function<bool()>& done, double cap = 10.0, double dt = 1.0 / 60.0) {
        return testnet::stepUntil(engine, done, cap, dt);
    }
};

}  // namespace connectortest
