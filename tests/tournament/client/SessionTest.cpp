// Session and authentication: the authentication request, the session rules, the profile
// update and the set-up component.

#include <nlohmann/json.hpp>

#include "ClientFixture.h"
#include "tournament/client/CommonUserData.h"
#include "tournament/client/TolvynController.h"
#include "tournament/client/TolvynSDKParams.h"
#include "tournament/client/TolvynSettings.h"

using namespace Tolvyn::Common;
using H = std::vector<std::pair<std::string, std::string>>;

namespace {

// Adjacent raw strings that the compiler joins into one JSON text. Later checks depend on its
// values, such as the token "tk-1" and the player "p-77".
const char* kSessionReply =
    R"({"created":true,"refresh_token":"rt","player_id":"p-77","avatar_url":"http://a/1.png",)"
    R"("avatar_group_id":"human","avatar_index_id":4,"token":"tk-1","userName":"Ria"})";

// Works on the shared controller instance, so the constructor points it at this test's server and
// gives it known credentials. Every test starts with a server that accepts authentication and can
// replace the responder.
class SessionTest : public clienttest::ClientFixture {
protected:
    TolvynController& controller = TolvynController::Instance();

    SessionTest() {
        controller._productionScheme = "http";
        controller._productionServerIP = server.hostPort();
        controller.SetupSDKVariable("game-1", "app-secret-1", "ad-9");
        server.setResponder(clienttest::answer(200, kSessionReply));
    }
};

}  // namespace

// Checks one successful start from end to end: the request bytes, the log lines with their secrets
// masked, then the session and profile filled from the reply.
TEST_F(SessionTest, AuthenticationRequestIsExact) {
    // The fixture sets the level to None, and the log checks below need the client's lines.
    Debug::LogLevel = LogLevel::All;
    auto t = controller.StartSession("Ria", std::string("user-5"), true);
    run(t);
    ASSERT_FALSE(t.failed());
    auto r = lastRequest();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/v1/authenticate");
    H h;
    for (const auto& kv : r.headers)
        if (kv.first != "Host" && kv.first != "Content-Length") h.push_back(kv);
    // Compared in order. There is no token yet, so the user ID itself serves as the Bearer value,
    // and no userid header is sent.
    EXPECT_EQ(h, (H{{"Accept", "application/json"},
                    {"Authorization", "Bearer user-5"},
                    {"version", "1.4.2"},
                    {"platform", "Android"}}));
    // Some names differ from their content: country holds the time zone's standard name "IST", and
    // device_manufacturer holds the device model. The timezone is the offset from UTC.
    const std::string login =
        R"({"platform":"Android","version":"1.4.2","country":"IST","android_id":"dev-123","advd_id":"ad-9",)"
        R"("timezone":"05:30:00","device_name":"bench-pc","device_manufacturer":"Linux x86_64","SDK_Version":"2.2.7"})";
    // Insertion order is kept, so dump() can be compared with the body byte for byte. The login
    // data is assigned as a string, not as an object, so its quotes are escaped; test_user is the
    // text "true", not a boolean.
    nlohmann::ordered_json expected = nlohmann::ordered_json::object();
    expected["gameid"] = "game-1";
    expected["gameuserid"] = "user-5";
    expected["username"] = "Ria";
    expected["appsecret"] = "app-secret-1";
    expected["logindata"] = login;
    expected["test_user"] = "true";
    EXPECT_EQ(r.body, expected.dump());
    // Looks at the raw bytes as well, so the escaping is not checked only against dump().
    EXPECT_NE(r.body.find(R"("logindata":"{\"platform\":\"Android\")"), std::string::npos)
        << "one escaped string";
    EXPECT_NE(r.body.find(R"("test_user":"true")"), std::string::npos);

    // Logs: the body with the secret masked, the reply with the tokens masked, never the secrets.
    EXPECT_TRUE(loggedContaining(
        R"(=======>  {"gameid":"game-1","gameuserid":"user-5","username":"Ria","appsecret":"****")"));
    EXPECT_TRUE(
        loggedContaining(R"(Contents From server in authenticate : {"created":true,"refresh_token":"****")"));
    EXPECT_TRUE(
        logged("Time Zone Info : DisplayName : (UTC+05:30) Asia/Kolkata  BaseUtcOffset : 05:30:00 Id : "
               "Asia/Kolkata   StandardName : IST"));
    EXPECT_TRUE(
        logged("AppVersion : 1.4.2  AndroidID : dev-123  Advertising id : ad-9 Timezone : 05:30:00 "
               "DeviceName : bench-pc DeviceManufacturer : Linux x86_64 Country : IST"));
    EXPECT_TRUE(logged("Starting Session with UserID : user-5"));
    // Searches every captured line, since a secret masked in the lines above could still appear in
    // another one.
    for (const auto& l : logs) {
        EXPECT_EQ(l.text.find("app-secret-1"), std::string::npos) << l.text;
        EXPECT_EQ(l.text.find("tk-1"), std::string::npos) << l.text;
    }

    // The session and the profile.
    EXPECT_TRUE(TolvynController::ChechkForSession());
    EXPECT_EQ(controller.getAuthToken(), "tk-1");
    // The user ID kept afterwards is the player_id from the reply, not the "user-5" that was sent.
    EXPECT_EQ(controller.getMyuserId(), std::optional<std::string>("p-77"));
    auto& user = CommonUserData::Instance();
    EXPECT_EQ(user.userName, "Ria");
    EXPECT_EQ(user.MyAvatarURL, "http://a/1.png");
    EXPECT_EQ(user.AvatarIndex, 4);
    EXPECT_EQ(user.AvatarGroup, AvatarType::human);
}

// A missing user ID and an empty one are different cases: nullopt falls back to the device
// identifier "dev-123", while an empty string is sent as it is, leaving nothing after "Bearer ".
TEST_F(SessionTest, NullUserIdUsesTheDeviceIdentifierEmptyOneStaysEmpty) {
    auto t = controller.StartSession("N", std::nullopt, false);
    run(t);
    auto body = nlohmann::json::parse(lastRequest().body);
    EXPECT_EQ(body["gameuserid"], "dev-123");
    EXPECT_EQ(lastRequest().header("Authorization"), "Bearer dev-123");
    EXPECT_EQ(body["test_user"], "false");

    // With a session in place the next start would send nothing, so the first one is dropped here.
    controller.CurrentSession.reset();
    auto e = controller.StartSession("N", std::string(), false);
    run(e);
    body = nlohmann::json::parse(lastRequest().body);
    EXPECT_EQ(body["gameuserid"], "");
    EXPECT_EQ(lastRequest().header("Authorization"), "Bearer ");
}

// Covers both reasons for a start to send nothing: another start is still waiting for its reply,
// or a session already exists. The request count stays at one throughout.
TEST_F(SessionTest, SecondStartWhileOneIsInFlightSendsNothing) {
    server.setResponder([](const testnet::RecordedRequest&) {
        testnet::Reply r;
        r.body = kSessionReply;
        // Holds the reply back so that the first start is still in flight when the second is made.
        r.delay = std::chrono::milliseconds(150);
        return r;
    });
    auto first = controller.StartSession("A", std::string("u"), false);
    // The flag is already set when the call returns, before any engine step; that is how the
    // second start can see it.
    EXPECT_TRUE(controller.WaitForSession);
    auto second = controller.StartSession("A", std::string("u"), false);
    EXPECT_TRUE(second.ready()) << "finishes at once";
    run(first);
    EXPECT_FALSE(controller.WaitForSession);
    EXPECT_EQ(server.requestCount(), 1u);
    auto third = controller.StartSession("A", std::string("u"), false);
    EXPECT_TRUE(third.ready());
    EXPECT_EQ(server.requestCount(), 1u) << "a session exists";
}

// A refused authentication must leave neither the wait flag nor a session behind, because either
// would stop the retry from sending its request. The final count of two shows that the retry went
// out.
TEST_F(SessionTest, FailedFirstStartClearsTheWaitAndANewStartAuthenticatesAgain) {
    server.setResponder(clienttest::answer(403, R"({"error":"bad secret","errorcode":17})"));
    auto first = controller.StartSession("A", std::string("u"), false);
    run(first);
    EXPECT_TRUE(first.failed());
    EXPECT_FALSE(controller.WaitForSession);
    EXPECT_FALSE(TolvynController::ChechkForSession());
    EXPECT_EQ(controller.CurrentSession, nullptr);
    server.setResponder(clienttest::answer(200, kSessionReply));
    auto second = controller.StartSession("A", std::string("u"), false);
    run(second);
    EXPECT_FALSE(second.failed());
    EXPECT_EQ(server.requestCount(), 2u);
    EXPECT_TRUE(TolvynController::ChechkForSession());
}

// Without a network the start finishes at once, without a request and without leaving the wait
// flag set.
TEST_F(SessionTest, NoNetworkDoesNothing) {
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    auto t = controller.StartSession("A", std::string("u"), false);
    EXPECT_TRUE(t.ready());
    // Gives queued work a chance to run before the request count is read.
    engine.step(3);
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_FALSE(controller.WaitForSession);
}

// Only the exact text "human" or the number text "1" selects human. Other spellings, unknown names
// and the empty string fall back to robot.
TEST_F(SessionTest, AvatarGroupNamesCountLetterCase) {
    const std::pair<const char*, AvatarType> cases[] = {
        {"human", AvatarType::human}, {"robot", AvatarType::robot}, {"Human", AvatarType::robot},
        {"HUMAN", AvatarType::robot}, {"1", AvatarType::human},     {"alien", AvatarType::robot},
        {"", AvatarType::robot}};
    for (const auto& [text, group] : cases) {
        nlohmann::json reply = nlohmann::json::parse(kSessionReply);
        reply["avatar_group_id"] = text;
        server.setResponder(clienttest::answer(200, reply.dump()));
        // Starts from the opposite group, so a reply that is not applied fails the check. For
        // "Human", which expects robot, the group is first set to human.
        CommonUserData::Instance().AvatarGroup =
            AvatarType::human == group ? AvatarType::robot : AvatarType::human;
        // RefreshSession authenticates again on each pass, where StartSession would send nothing
        // once a session exists.
        auto t = controller.RefreshSession();
        run(t);
        ASSERT_FALSE(t.failed());
        EXPECT_EQ(CommonUserData::Instance().AvatarGroup, group) << text;
    }
}

// Covers both forms of the update, one with avatar index and group and one with a picture address,
// and then a server failure. Success is reported through both the event and the callback.
TEST_F(SessionTest, ProfileUpdateRequestAndItsFailureReport) {
    auto s = controller.StartSession("A", std::string("u"), false);
    run(s);
    server.setResponder(clienttest::answer(200, R"({"name":"Neo","status":"ok"})"));
    int updated = 0;
    std::string gotName;
    controller.UserProfileUpdated.Subscribe([&] { ++updated; });
    auto u = controller.UpdateUserDetails(
        "Neo", 3, "human", [&](std::shared_ptr<IAPIUpdateUserData> r) { gotName = r->Name(); });
    run(u);
    EXPECT_EQ(updated, 1);
    EXPECT_EQ(gotName, "Neo");
    auto r = lastRequest();
    EXPECT_EQ(r.target, "/v1/updateuserinfo");
    EXPECT_EQ(r.body, R"({"username":"Neo","avatar_group_id":"human","avatar_index_id":3})");
    // Once a session exists, its token is used for authorization and is repeated in the userid
    // header.
    EXPECT_EQ(r.header("Authorization"), "Bearer tk-1");
    EXPECT_EQ(r.header("userid"), "tk-1");

    auto a = controller.UpdateUserDetails("Neo", std::string("http://x/a.png"));
    run(a);
    EXPECT_EQ(lastRequest().body, R"({"username":"Neo","avatar_url":"http://x/a.png"})");

    // The server's own message and code, "db down" and 5, do not reach the subscriber, which gets
    // a general text and -1 instead.
    server.setResponder(clienttest::answer(500, R"({"error":"db down","errorcode":5})"));
    std::string errMsg;
    int errCode = 0;
    controller.ErrorFromServer.Subscribe([&](const std::string& m, int c) {
        errMsg = m;
        errCode = c;
    });
    bool onErrorCalled = false;
    auto f = controller.UpdateUserDetails("Neo", 3, "human", nullptr,
                                          [&](int, std::string) { onErrorCalled = true; });
    run(f);
    // The failure is reported through the ErrorFromServer event; the task itself completes
    // normally, and the caller's error callback is not called.
    EXPECT_FALSE(f.failed());
    EXPECT_EQ(errMsg, "Our servers are not responding. Please try after sometime.");
    EXPECT_EQ(errCode, -1);
    EXPECT_FALSE(onErrorCalled);
    EXPECT_TRUE(logged(
        "Exception caught Hit >>>> Message : Our servers are not responding. Please try after sometime."));
}

// An update without a valid session first authenticates and then sends itself. That makes three
// requests: the original start, the new authentication and the update.
TEST_F(SessionTest, ProfileUpdateWithoutSessionReauthenticatesFirst) {
    // The reply is chosen by path, because a single update call here leads to requests of two
    // kinds.
    server.setResponder([](const testnet::RecordedRequest& r) {
        testnet::Reply reply;
        reply.body = r.path == "/v1/authenticate" ? kSessionReply : R"({"name":"x"})";
        return reply;
    });
    auto start = controller.StartSession("A", std::string("u"), false);
    run(start);
    // An empty token is enough for the session check to fail, even though the earlier start
    // succeeded.
    controller.setAuthToken("");
    EXPECT_FALSE(TolvynController::ChechkForSession());
    auto u = controller.UpdateUserDetails("x", 1, "robot");
    run(u);
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 3u);
    EXPECT_EQ(reqs[1].path, "/v1/authenticate");
    EXPECT_EQ(reqs[2].path, "/v1/updateuserinfo");
}

// An empty game ID is refused with a log line. After that, settings read from JSON text are
// applied through the component, and the resulting client and static values are checked.
TEST_F(SessionTest, SetUpRefusesMissingCredentialsAndTheParamsComponentBuildsTheClient) {
    engine::Object* none = nullptr;
    (void)none;
    TolvynController& c = controller;
    c.SetupSDKVariable("", "x", "");
    EXPECT_TRUE(logged("Game initialization parameters empty"));

    TolvynSettings s;
    // The host is spliced in between two raw strings because it comes from the running server.
    s.LoadText(R"({"tournament":{"gameID":"g2","AppSecret":"s2","LogLevel":"Warning","scheme":"http",
                   "host":")" +
               server.hostPort() + R"(","advertisingID":"ad-x","ActiveTheme":1}})");
    {
        engine::BuildScope scope;
        auto* p = engine::GameObject::Create("params")->AddComponent<TolvynSDKParams>();
        p->Apply(s);
    }
    EXPECT_EQ(Debug::LogLevel, LogLevel::Warning);
    ASSERT_NE(TolvynSDKParams::Instance(), nullptr);
    // The number 1 in the settings reads as CustomTheme.
    EXPECT_EQ(TolvynSDKParams::Instance()->ActiveTheme, ThemeType::CustomTheme);
    ASSERT_NE(c.BaseClient(), nullptr);
    EXPECT_EQ(c.BaseClient()->BaseAddress(), "http://" + server.hostPort() + "/");
    // The settings name no port, so the field is 0 while the address still has the one inside the
    // host text.
    EXPECT_EQ(c.BaseClient()->Port(), 0);
    EXPECT_EQ(c.BaseClient()->ServerKey(), "s2");
    EXPECT_TRUE(c.isGameIdSet());

    // Bad settings throw instead of falling back to a default: first an unknown level name, then a
    // number where gameID needs text.
    EXPECT_THROW(s.LoadText(R"({"tournament":{"LogLevel":"Loud"}})"), SettingsError);
    EXPECT_THROW(s.LoadText(R"({"tournament":{"gameID":5}})"), SettingsError);
}

// Compares addresses before and after a scene change: the controller must be the same object, not
// a new one with equal content.
TEST_F(SessionTest, SingletonIsOneSharedObjectKeptAcrossSceneLoads) {
    engine.registerScene("a", 0, [] {});
    engine.registerScene("b", 1, [] {});
    engine.loadSceneNow("a");
    TolvynController& first = TolvynController::Instance();
    EXPECT_EQ(first.gameObject()->name(), "Tolvyn.Common.TolvynController");
    engine.loadScene("b");
    // Lets the requested scene load take place before the instance is looked up again.
    engine.step(2);
    EXPECT_EQ(&TolvynController::Instance(), &first);
    EXPECT_EQ(TolvynController::Existing(), &first);
}

// Ends the test on purpose while a reply is outstanding. The local task is destroyed first, then
// the fixture's server, and the engine last.
TEST_F(SessionTest, EngineShutdownWithAuthenticationInFlightIsClean) {
    server.setResponder([](const testnet::RecordedRequest&) {
        testnet::Reply r;
        r.body = kSessionReply;
        // Long enough to keep the reply away during the few engine steps below.
        r.delay = std::chrono::milliseconds(3000);
        return r;
    });
    auto t = controller.StartSession("A", std::string("u"), false);
    engine.step(3);
    EXPECT_TRUE(controller.WaitForSession);
    EXPECT_FALSE(t.ready());
    // The fixture's engine goes now with the request in flight: nothing resumes, nothing leaks.
}
