/*
 * Puts each client test in a known state and gives it ways to drive the client and look at the
 * result. The constructor fixes the device, version, platform, network and time zone values and
 * diverts log lines into a vector; the destructor puts the old log sink back and resets the device
 * values. A test sets the server's reply, starts a task, steps the engine with run() until the
 * task is ready, then reads the recorded requests and log lines.
 */
#pragma once
// Shared set-up of the tournament client tests: an engine, a recording server on 127.0.0.1,
// fixed device values, captured log lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingServer.h"
#include "StepUntil.h"
#include "platform/core/Application.h"
#include "platform/core/DeviceServices.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/TimeZoneInfo.h"
#include "platform/net/Task.h"
#include "tournament/client/Debug.h"

namespace clienttest {

struct LogLine {
    engine::LogType type;
    std::string text;
};

class ClientFixture : public ::testing::Test {
protected:
    // Declared first, so it is destroyed last, after the log lines and the server.
    engine::Engine engine;
    testnet::RecordingServer server;
    std::vector<LogLine> logs;
    engine::Log::Sink previousSink;

    ClientFixture() {
        previousSink = engine::Log::setSink([this](engine::LogType t, const std::string& s) {
            logs.push_back({t, s});
        });
        engine::SystemInfo::SetDeviceUniqueIdentifier("dev-123");
        engine::SystemInfo::SetDeviceName("bench-pc");
        engine::SystemInfo::SetDeviceModel("Linux x86_64");
        engine::Application::SetVersion("1.4.2");
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        engine::Application::SetInternetReachability(
            engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        // 19800 seconds east of UTC. The half hour shows whether minutes survive formatting, as in
        // "05:30:00".
        engine::TimeZoneInfo::SetLocal(engine::TimeZoneInfo::Make("Asia/Kolkata", "IST", 5 * 3600 + 30 * 60));
        Tolvyn::Common::Debug::LogLevel = Tolvyn::Common::LogLevel::None;
    }
    ~ClientFixture() override {
        // The sink holds a pointer to this fixture, so it must go before the members are
        // destroyed.
        engine::Log::setSink(previousSink);
        engine::ResetDeviceServices();
        Tolvyn::Common::Debug::LogLevel = Tolvyn::Common::LogLevel::None;
    }

    // On a timeout the ASSERT leaves only this function; the test body carries on after the call.
    template <class T>
    void run(const engine::Task<T>& t, double cap = 5.0) {
        ASSERT_TRUE(testnet::stepUntil(
            engine, [&] { return t.ready(); }, cap))
            << "task did not complete";
    }
    bool logged(const std::string& text) const {
        for (const auto& l : logs)
            if (l.text == text) return true;
        return false;
    }
    bool loggedContaining(const std::string& part) const {
        for (const auto& l : logs)
            if (l.text.find(part) != std::string::npos) return true;
        return false;
    }
    testnet::RecordedRequest lastRequest() const {
        auto all = server.requests();
        // EXPECT, not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // With no request the caller gets an empty record.
        EXPECT_FALSE(all.empty());
        return all.empty() ? testnet::RecordedRequest{} : all.back();
    }
};

/// Replies with a fixed status and body.
inline testnet::RecordingServer::Responder answer(int status, std::string body) {
    // The body is captured by copy, so the responder can outlive this call.
    return [status, body](const testnet::RecordedRequest&) {
        testnet::Reply r;
        r.status = status;
        r.body = body;
        return r;
    };
}

}  // namespace clienttest
