// The HTTP adapter: success and error rules, time-out, refused connection, gzip, masking and the
// log level table.

#include <string>

#include "ClientFixture.h"
#include "platform/net/TransportError.h"
#include "tournament/client/GZipContent.h"
#include "tournament/client/HttpRequestAdapter.h"
#include "tournament/client/SecretMask.h"
#include "tournament/client/TolvynException.h"
#include "tournament/client/WireBinding.h"

using namespace Tolvyn;
using Tolvyn::Common::Debug;
using Tolvyn::Common::LogLevel;
using Tolvyn::Server::HttpRequestAdapter;
using Tolvyn::Server::TolvynException;

namespace {

// Sends real HTTP requests through HttpRequestAdapter to a local server and checks how the task
// ends: with the reply text, a service error, a format error or a transport error. A test sets the
// responder, starts a request, passes the task to run() and only then reads its result or
// exception; lastRequest() shows what the server received. The plain tests further down check
// status names, secret masking and log filtering without a server. The log level and log sink are
// static state shared by the whole process.
class TransportTest : public clienttest::ClientFixture {
protected:
    std::shared_ptr<HttpRequestAdapter> adapter = HttpRequestAdapter::WithGzip(false, false);

    // Sends no body and one header of its own, so a test can see where caller headers end up and
    // that a request without a body has no Content-Type.
    engine::Task<std::string> get(const std::string& path, int timeout = 15) {
        return adapter->SendAsync("GET", server.base() + path, {{"x-one", "1"}}, std::nullopt, timeout);
    }
};

// Here code and message are the expected ErrorCode and ErrorMsg; a code of -1 stands for a reply
// that gives none.
struct ErrorCase {
    int status;
    std::string body;
    int code;
    std::string message;
};

}  // namespace

TEST_F(TransportTest, SuccessYieldsTheReplyTextUnchanged) {
    server.setResponder(clienttest::answer(200, "{\"ok\":1}"));
    auto t = get("/a");
    run(t);
    ASSERT_FALSE(t.failed());
    EXPECT_EQ(t.result(), "{\"ok\":1}");
    auto r = lastRequest();
    ASSERT_GE(r.headers.size(), 3u);
    // The adapter's own Accept header comes before the caller's headers. The first header is left
    // unchecked.
    EXPECT_EQ(r.headers[1], (std::pair<std::string, std::string>{"Accept", "application/json"}));
    EXPECT_EQ(r.headers[2], (std::pair<std::string, std::string>{"x-one", "1"}));
    EXPECT_FALSE(r.hasHeader("Content-Type"));
}

TEST_F(TransportTest, ErrorRules) {
    const std::string dflt = TolvynException::DefaultMessage;
    // An error key makes even a 200 reply fail, also when its value is null, which gives an empty
    // message. The code may be a number or digits in a string, so "9" gives 9. With an error
    // status, a missing error key or a body that is no JSON object falls back to the default
    // message, while a readable errorcode is still kept, as in the 404 row.
    const std::vector<ErrorCase> cases = {
        {200, R"({"error":"x"})", -1, "x"},
        {200, R"({"error":"x","errorcode":7})", 7, "x"},
        {200, R"({"error":null})", -1, ""},
        {201, R"({"error":"late","errorcode":"9"})", 9, "late"},
        {500, "", -1, dflt},
        {404, R"({"errorcode":12})", 12, dflt},
        {401, R"({"error":"y","errorcode":401})", 401, "y"},
        {503, "<html>down</html>", -1, dflt},
        {400, "{}", -1, dflt},
        {400, R"(["error"])", -1, dflt},
    };
    for (const auto& c : cases) {
        server.setResponder(clienttest::answer(c.status, c.body));
        auto t = get("/e");
        run(t);
        ASSERT_TRUE(t.failed()) << c.body;
        try {
            // Rethrowing is the way to reach the typed fields of the stored exception; a type
            // other than TolvynException lands in the last handler.
            std::rethrow_exception(t.exception());
        } catch (const TolvynException& e) {
            EXPECT_EQ(e.ErrorCode, c.code) << c.status << " " << c.body;
            EXPECT_EQ(e.ErrorMsg, c.message) << c.status << " " << c.body;
            EXPECT_EQ(std::string(e.what()), dflt) << "the general message is always the default one";
        } catch (...) {
            ADD_FAILURE() << "not a TolvynException for " << c.status << " " << c.body;
        }
    }
}

TEST_F(TransportTest, SuccessReplyThatIsNoJsonObjectFailsWithoutTolvynException) {
    // The first body is valid JSON but an array. With status 200 such bodies give a format error,
    // whereas the 400 row with an array in ErrorRules gives a service error.
    for (const char* body : {"[1,2]", "not json", ""}) {
        server.setResponder(clienttest::answer(200, body));
        auto t = get("/x");
        run(t);
        ASSERT_TRUE(t.failed());
        // result() throws the exception stored in the failed task.
        EXPECT_THROW(t.result(), Wire::WireFormatError) << body;
    }
}

TEST_F(TransportTest, NoReplyWithinTheTimeOutFailsWithTheTransportError) {
    server.setResponder([](const testnet::RecordedRequest&) {
        testnet::Reply r;
        // The server waits 4 s while the request is given a limit of 1 s, so the client has to
        // give up first.
        r.delay = std::chrono::milliseconds(4000);
        return r;
    });
    auto t = get("/slow", 1);
    run(t, 4);
    ASSERT_TRUE(t.failed());
    try {
        std::rethrow_exception(t.exception());
    } catch (const engine::TransportError& e) {
        EXPECT_EQ(e.kind(), engine::TransportErrorKind::TimedOut);
    } catch (...) {
        ADD_FAILURE() << "a time-out is not turned into a service error";
    }
    // The limit passed with one request must not change the limit of the client that later
    // requests share.
    EXPECT_EQ(adapter->httpClient().Timeout, 20) << "the client-wide limit";
}

TEST_F(TransportTest, RefusedConnectionFailsWithTheTransportError) {
    // Uses a port where nothing listens, so the failure happens before any reply and must keep its
    // transport error type.
    auto t = adapter->SendAsync("GET", "http://127.0.0.1:" + std::to_string(testnet::closedPort()) + "/", {},
                                std::nullopt, 15);
    run(t);
    ASSERT_TRUE(t.failed());
    try {
        std::rethrow_exception(t.exception());
    } catch (const engine::TransportError& e) {
        EXPECT_EQ(e.kind(), engine::TransportErrorKind::ConnectionRefused);
    } catch (...) {
        ADD_FAILURE();
    }
}

TEST_F(TransportTest, GzipBothWays) {
    server.setResponder([](const testnet::RecordedRequest&) {
        testnet::Reply r;
        // The text around the 2000 letters, {"text":""}, is 11 characters long, which gives the
        // 2011 expected below.
        r.body = "{\"text\":\"" + std::string(2000, 'a') + "\"}";
        return r;
    });
    auto gz = HttpRequestAdapter::WithGzip(true, true);
    const std::string sent = "{\"pad\":\"" + std::string(3000, 'b') + "\"}";
    auto t = gz->SendAsync("POST", server.base() + "/g", {{"k", "v"}}, sent, 15);
    run(t);
    ASSERT_FALSE(t.failed());
    EXPECT_EQ(t.result().size(), 2000u + 11u) << "the reply arrives decoded";
    auto r = lastRequest();
    EXPECT_EQ(r.header("Content-Encoding"), "gzip");
    EXPECT_NE(r.header("Accept-Encoding").find("gzip"), std::string::npos);
    // The body is 3010 bytes before compression, so a length below 200 can only mean that it was
    // sent compressed.
    EXPECT_LT(std::stoul(r.header("Content-Length")), 200u) << "compressed on the wire";
    EXPECT_EQ(r.body, sent) << "the server undoes the content encoding";
    // Checks the two directions against each other without the network.
    EXPECT_EQ(Server::GZipContent::Decompress(Server::GZipContent::Compress(sent)), sent);

    auto plain = HttpRequestAdapter::WithGzip(false, false);
    auto p = plain->SendAsync("POST", server.base() + "/g", {}, std::string("{}"), 15);
    run(p);
    // With both flags off, the adapter must not invite a compressed reply either.
    EXPECT_FALSE(lastRequest().hasHeader("Accept-Encoding"));
    EXPECT_EQ(lastRequest().body, "{}");
}

TEST_F(TransportTest, DebugLinesInOrderWithSecretsMasked) {
    // The exact line count below depends on this level, since lower ones hold some of the lines
    // back.
    Debug::LogLevel = LogLevel::All;
    server.setResponder(clienttest::answer(200, R"({"token":"tok-1","refresh_token":"r-2","name":"n"})"));
    const std::string uri = server.base() + "/v1/x";
    auto t = adapter->SendAsync("POST", uri, {}, std::string(R"({"appsecret":"s3cret"})"), 15);
    run(t);
    std::vector<std::string> lines;
    for (const auto& l : logs) lines.push_back(l.text);
    // A successful request logs its start, the sending, the receipt and the success, in this
    // order. The request body shows only as a placeholder, and the reply is printed with its two
    // tokens masked but the name readable.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "SendAsync Of Httprequest Hit >>> Uri : " + uri);
    EXPECT_EQ(lines[1], "Send: method : POST uri : " + uri + "  body :   <content>   timeout : 15");
    EXPECT_EQ(lines[2], "Received: status : OK from : " + uri +
                            "\nContents : " + R"({"token":"****","refresh_token":"****","name":"n"})");
    EXPECT_EQ(lines[3], "SendAsync Of Httprequest Hit >>> 222 Success hit : ");
    for (const auto& l : lines) EXPECT_EQ(l.find("tok-1"), std::string::npos);

    // Drops the lines of the first request so that the checks below see the failed one alone.
    logs.clear();
    server.setResponder(clienttest::answer(404, R"({"error":"gone","errorcode":3})"));
    auto e = get("/y");
    run(e);
    ASSERT_GE(logs.size(), 2u);
    // Counted from the end because the lines about sending and receiving come first. The last line
    // carries the service's own message, not the general one from what().
    EXPECT_EQ(logs[logs.size() - 2].text, "Else case of packet Parsing Hit >>>>>");
    EXPECT_EQ(logs.back().text, "SendAsync Of Httprequest Hit >>> exception : gone");
    EXPECT_EQ(logs.back().type, engine::LogType::Error);
}

TEST(StatusNameTest, EveryStandardStatusGoesByItsNameOthersByTheirNumber) {
    // 299 and 599 lie in valid status ranges but have no standard name, so the number itself is
    // the text.
    const std::pair<int, const char*> table[] = {{200, "OK"},
                                                 {204, "NoContent"},
                                                 {401, "Unauthorized"},
                                                 {404, "NotFound"},
                                                 {407, "ProxyAuthenticationRequired"},
                                                 {412, "PreconditionFailed"},
                                                 {426, "UpgradeRequired"},
                                                 {500, "InternalServerError"},
                                                 {511, "NetworkAuthenticationRequired"},
                                                 {299, "299"},
                                                 {599, "599"}};
    for (const auto& [status, name] : table)
        EXPECT_EQ(HttpRequestAdapter::StatusName(status), name) << status;
}

TEST(SecretMaskTest, MasksOnlyTheThreeKeysAlsoInsideEscapedJson) {
    using Tolvyn::Common::MaskSecrets;
    // A key has to match as a whole, so tokens stays readable, and so does the word token when it
    // is a value. The escaped quote in b\"c does not end the value, and the spaces around the
    // colon are kept.
    EXPECT_EQ(
        MaskSecrets(R"({"appsecret":"a","token" : "b\"c","refresh_token":"d","tokens":"e","x":"token"})"),
        R"({"appsecret":"****","token" : "****","refresh_token":"****","tokens":"e","x":"token"})");
    // Inside a JSON text held in a string, the quotes are themselves escaped; masking has to find
    // them in that form and leave the escaping intact, or the outer text would no longer parse.
    EXPECT_EQ(MaskSecrets(R"({"logindata":"{\"token\":\"zz\",\"a\":\"b\"}"})"),
              R"({"logindata":"{\"token\":\"****\",\"a\":\"b\"}"})");
    EXPECT_EQ(MaskSecrets("no json at all"), "no json at all");
    // null is left as it is, while the numbers and booleans in the table below are masked.
    EXPECT_EQ(MaskSecrets(R"({"token":null})"), R"({"token":null})");

    // Values that are no closed text: nothing of the secret may stay.
    const std::pair<std::string, std::string> hard[] = {
        {R"({"token":"abc)", R"({"token":"****)"},                                      // reply cut off
        {R"({"refresh_token":"r\\","a":"b"})", R"({"refresh_token":"****","a":"b"})"},  // ends in a backslash
        {R"({"d":"{\"x\":\"1\",\"token\":\"a\\\\\"}"})", R"({"d":"{\"x\":\"1\",\"token\":\"****\"}"})"},
        {R"({"d":"{\"token\":\"q\\\"w\",\"a\":\"b\"}"})", R"({"d":"{\"token\":\"****\",\"a\":\"b\"}"})"},
        {R"({"token":123456,"a":1})", R"({"token":****,"a":1})"},  // a number
        {R"({"appsecret" : true})", R"({"appsecret" : ****})"},
        {R"({"d":"{\"token\":987}"})", R"({"d":"{\"token\":****}"})"}};
    for (const auto& [in, out] : hard) EXPECT_EQ(MaskSecrets(in), out) << in;
}

TEST(LogLevelTest, EachLevelLetsExactlyOneKindThrough) {
    std::vector<std::pair<engine::LogType, std::string>> got;
    // Keeps the earlier sink so that it can be put back at the end.
    auto prev =
        engine::Log::setSink([&](engine::LogType t, const std::string& s) { got.emplace_back(t, s); });
    struct Row {
        LogLevel level;
        std::vector<std::string> expected;
    };
    // The levels are no thresholds: Warning lets warnings through but not errors. LogMessage and
    // LogFormat ignore the level, so their texts appear even with None.
    const std::vector<Row> table = {
        {LogLevel::Debug, {"log", "message", "format 7"}},
        {LogLevel::Info, {"info", "message", "format 7"}},
        {LogLevel::Warning, {"warning", "message", "format 7"}},
        {LogLevel::Error, {"error", "message", "format 7"}},
        {LogLevel::All, {"log", "info", "warning", "error", "message", "format 7"}},
        {LogLevel::None, {"message", "format 7"}},
    };
    for (const auto& row : table) {
        got.clear();
        Debug::LogLevel = row.level;
        Debug::Log("log");
        Debug::LogInfo("info");
        Debug::LogWarning("warning");
        Debug::LogError("error");
        Debug::LogMessage("message");
        Debug::LogFormat("format {0}", 7);
        std::vector<std::string> texts;
        // Only the texts are compared; since every call has its own text and the order is fixed,
        // one comparison finds missing, extra and misplaced lines.
        for (auto& g : got) texts.push_back(g.second);
        EXPECT_EQ(texts, row.expected) << static_cast<int>(row.level);
    }
    Debug::LogLevel = LogLevel::None;
    // The sink above refers to the local vector got, so it must not stay installed after this
    // function returns.
    engine::Log::setSink(prev);
}
