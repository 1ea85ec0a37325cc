// The HTTP client against a real cpp-httplib server on 127.0.0.1.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "RecordingServer.h"
#include "StepUntil.h"
#include "TinyPng.h"
#include "platform/core/Engine.h"
#include "platform/net/HttpClient.h"

using namespace engine;
using testnet::RecordingServer;
using testnet::Reply;

namespace {

// These tests drive the default HttpClient over real TCP connections to a RecordingServer, whose
// responder decides how each path is answered. A send hands back a Task at once, and the task
// completes only as engine frames are stepped, which is the job of waitFor. The tests then read
// either the response or the kind of the stored TransportError, and often compare it with what the
// server recorded. Deliberate server delays, set well above the client limits under test, keep a
// late reply from being mistaken for a time-out or a cancellation.
class HttpClientTest : public ::testing::Test {
protected:
    Engine engine;
    // Members are initialised in declaration order, so Default() is called while this test's
    // Engine already exists. Keep engine above it.
    HttpClient& http = HttpClient::Default();

    // The ASSERT returns from this helper, not from the test that called it. After a missed cap
    // the failure is recorded and the caller carries on with a task that is still pending. The cap
    // is in seconds of real time, not engine time.
    template <class T>
    void waitFor(const Task<T>& t, double cap = 5.0) {
        ASSERT_TRUE(testnet::stepUntil(
            engine, [&] { return t.ready(); }, cap))
            << "task did not complete";
    }
    // An exception_ptr can only be inspected by rethrowing it, so the pointer must not be null.
    // Any other exception type also returns Other, which some tests expect, and the recorded
    // failure is what keeps those tests from passing by accident.
    static TransportErrorKind kindOf(const std::exception_ptr& e) {
        try {
            std::rethrow_exception(e);
        } catch (const TransportError& t) {
            return t.kind();
        } catch (...) {
        }
        ADD_FAILURE() << "not a transport error";
        return TransportErrorKind::Other;
    }
};

HttpRequest get(const std::string& url) {
    HttpRequest r;
    r.url = url;
    return r;
}

}  // namespace

TEST_F(HttpClientTest, StatusCodesAndBodiesAreDelivered) {
    RecordingServer server([](const testnet::RecordedRequest& r) {
        Reply reply;
        // The path itself names the status to send: "/404" loses its slash and becomes 404. A path
        // that is not a number would make stoi throw.
        reply.status = std::stoi(r.path.substr(1));
        // A 204 carries no body; sending one anyway would break the kept-alive connection for the
        // next request.
        if (reply.status != 204) reply.body = "body of " + r.path;
        reply.headers = {{"X-Trace", "abc"}};
        return reply;
    });
    // Error codes belong in this list because an HTTP error is still a delivered response: 404 or
    // 503 completes the task with failed() false. The 301 carries no Location header and must come
    // back as it is.
    for (int status : {200, 201, 204, 301, 400, 401, 404, 500, 503}) {
        Task<HttpResponse> t = http.send(get(server.base() + "/" + std::to_string(status)));
        EXPECT_FALSE(t.ready()) << "nothing completes before a frame's network step";
        waitFor(t);
        ASSERT_FALSE(t.failed()) << status;
        EXPECT_EQ(t.result().status, status);
        if (status != 204) {
            EXPECT_EQ(t.result().body, "body of /" + std::to_string(status));
        }
        // The server set the name as "X-Trace", so this also checks that response header lookup
        // ignores case.
        EXPECT_EQ(t.result().header("x-trace"), "abc");
    }
}

TEST_F(HttpClientTest, HeadersGoInTheCallersOrderWithNothingAddedButWhatHttpNeeds) {
    RecordingServer server;
    HttpRequest r;
    r.method = "POST";
    r.url = server.base() + "/v1/thing?x=1";
    // The names are neither sorted nor in one letter case, and one value is empty. A client that
    // sorted, recased or dropped headers would change the list compared below.
    r.headers = {{"Zeta", "1"},
                 {"Authorization", "Bearer t"},
                 {"accept", "application/json"},
                 {"Alpha", "2"},
                 {"Empty", ""}};
    // The explicit length is needed because construction from a plain literal would stop at the
    // zero byte. It counts 7 bytes of JSON, 1 zero byte and 4 of "tail", which makes the 12
    // expected in Content-Length.
    const std::string body("{\"a\":1}\0tail", 12);
    r.body = body;
    Task<HttpResponse> t = http.send(r);
    waitFor(t);
    ASSERT_FALSE(t.failed());
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 1u);
    const auto& got = reqs[0];
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.target, "/v1/thing?x=1");
    EXPECT_EQ(got.body, body) << "body bytes travel unchanged, zero byte included";
    std::vector<std::string> names;
    for (const auto& [k, v] : got.headers) names.push_back(k);
    // The whole vector is compared, so an extra name such as User-Agent or Content-Type fails the
    // test just as a changed order does. Only Host in front and Content-Length at the end may be
    // added.
    EXPECT_EQ(names, (std::vector<std::string>{"Host", "Zeta", "Authorization", "accept", "Alpha", "Empty",
                                               "Content-Length"}));
    EXPECT_EQ(got.header("Empty"), "");
    EXPECT_EQ(got.header("Content-Length"), "12");
}

TEST_F(HttpClientTest, GetSendsNoBodyAndPostWithoutBodySendsAnEmptyOne) {
    RecordingServer server;
    Task<HttpResponse> a = http.send(get(server.base() + "/a"));
    HttpRequest post = get(server.base() + "/b");
    post.method = "POST";
    Task<HttpResponse> b = http.send(post);
    HttpRequest put = get(server.base() + "/c");
    put.method = "PUT";
    put.body = "xyz";
    Task<HttpResponse> c = http.send(put);
    waitFor(a);
    waitFor(b);
    waitFor(c);
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 3u);
    // All three requests were in flight together, so their order of arrival is not fixed. Each one
    // is recognised by its path instead of its index.
    for (const auto& q : reqs) {
        if (q.path == "/a") {
            EXPECT_EQ(q.method, "GET");
            EXPECT_FALSE(q.hasHeader("Content-Length"));
        } else if (q.path == "/b") {
            EXPECT_EQ(q.method, "POST");
            // A POST without a body still states its length as zero, and no content type is made
            // up for it.
            EXPECT_EQ(q.header("Content-Length"), "0");
            EXPECT_FALSE(q.hasHeader("Content-Type"));
        } else {
            EXPECT_EQ(q.method, "PUT");
            EXPECT_EQ(q.body, "xyz");
        }
    }
}

TEST_F(HttpClientTest, RequestTimeOutEndsOnlyTheSlowRequest) {
    RecordingServer server([](const testnet::RecordedRequest& r) {
        Reply reply;
        // The delay is ten times the 0.3 second limit of the slow request, so the reply cannot
        // arrive before the time-out.
        if (r.path == "/slow") reply.delay = std::chrono::milliseconds(3000);
        reply.body = "ok";
        return reply;
    });
    HttpRequest slow = get(server.base() + "/slow");
    slow.timeoutSeconds = 0.3;
    Task<HttpResponse> s = http.send(slow);
    Task<HttpResponse> f = http.send(get(server.base() + "/fast"));
    // The fast request is awaited first. The slow one must still be pending afterwards, which
    // shows that the two do not wait for each other.
    waitFor(f);
    EXPECT_FALSE(f.failed());
    EXPECT_FALSE(s.ready());
    const auto start = std::chrono::steady_clock::now();
    waitFor(s);
    // The 2 second bound lies between the 0.3 second limit and the 3 second delay. Finishing below
    // it means the time-out ended the request, not the server's answer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ASSERT_TRUE(s.failed());
    EXPECT_EQ(kindOf(s.exception()), TransportErrorKind::TimedOut);
}

TEST_F(HttpClientTest, ClientWideTimeOutAppliesWhenShorter) {
    RecordingServer server([](const testnet::RecordedRequest&) {
        Reply reply;
        reply.delay = std::chrono::milliseconds(3000);
        return reply;
    });
    http.setTimeout(0.2);
    HttpRequest r = get(server.base() + "/x");
    // The request's own limit of 15 seconds is far above the client's 0.2, and also above the 5
    // second cap of waitFor. The task can therefore only finish in time if the shorter limit is
    // applied.
    r.timeoutSeconds = 15;
    Task<HttpResponse> t = http.send(r);
    waitFor(t);
    ASSERT_TRUE(t.failed());
    EXPECT_EQ(kindOf(t.exception()), TransportErrorKind::TimedOut);
    try {
        std::rethrow_exception(t.exception());
    } catch (const TransportError& e) {
        // The kind alone does not tell which of the two limits ran out, so the message is checked
        // as well.
        EXPECT_NE(std::string(e.what()).find("client time-out"), std::string::npos) << e.what();
    }
}

TEST_F(HttpClientTest, TransportFailuresSayWhich) {
    Task<HttpResponse> refused =
        http.send(get("http://127.0.0.1:" + std::to_string(testnet::closedPort()) + "/"));
    // An unsupported scheme is reported through the task like any other failure; send itself is
    // expected to return normally.
    Task<HttpResponse> badUrl = http.send(get("ftp://127.0.0.1/file"));
    waitFor(refused);
    waitFor(badUrl);
    ASSERT_TRUE(refused.failed());
    EXPECT_EQ(kindOf(refused.exception()), TransportErrorKind::ConnectionRefused);
    ASSERT_TRUE(badUrl.failed());
    EXPECT_EQ(kindOf(badUrl.exception()), TransportErrorKind::Other);

    // ".invalid" never resolves; a resolver that does not answer at all only yields a time-out.
    HttpRequest unknown = get("http://no-such-host.invalid/");
    // This limit stays below the 5 second wait, so a silent resolver ends as TimedOut while the
    // test is still waiting. The test can then skip itself instead of failing on such a machine.
    unknown.timeoutSeconds = 3;
    Task<HttpResponse> resolve = http.send(unknown);
    waitFor(resolve, 5);
    ASSERT_TRUE(resolve.failed());
    const TransportErrorKind k = kindOf(resolve.exception());
    if (k == TransportErrorKind::TimedOut) GTEST_SKIP() << "the resolver does not answer here";
    EXPECT_EQ(k, TransportErrorKind::NameResolution);
}

TEST_F(HttpClientTest, HeadersThatCouldAddHeadersAreRefusedBeforeSending) {
    RecordingServer server;
    // The cases are a CR LF pair, a bare LF and a zero byte in the value, then a space, a colon
    // and nothing at all in the name. The zero-byte value needs its explicit length of 13: 8 for
    // "Bearer t", 1 for the zero and 4 for "rest".
    const std::vector<std::pair<std::string, std::string>> bad[] = {
        {{"LeaderBoardId", "lb1\r\nX-Injected: 1"}},
        {{"category", "1\nX-Injected: 1"}},
        {{"Authorization", std::string("Bearer t\0rest", 13)}},
        {{"Bad Name", "v"}},
        {{"Bad:Name", "v"}},
        {{"", "v"}},
    };
    for (const auto& headers : bad) {
        HttpRequest r = get(server.base() + "/x");
        r.headers = headers;
        Task<HttpResponse> t = http.send(r);
        waitFor(t);
        ASSERT_TRUE(t.failed()) << headers[0].first;
        EXPECT_EQ(kindOf(t.exception()), TransportErrorKind::Other);
    }
    // Checked after all the cases, so a single request that slipped through from any of them would
    // be seen.
    EXPECT_TRUE(server.requests().empty()) << "nothing reaches the server";
}

TEST_F(HttpClientTest, CancelTokenFailsTheRequestWithCancelled) {
    RecordingServer server([](const testnet::RecordedRequest&) {
        Reply reply;
        reply.delay = std::chrono::milliseconds(2000);
        return reply;
    });
    HttpRequest r = get(server.base() + "/x");
    // The request is passed to send as an lvalue, so r keeps its pointer to the token and the test
    // can cancel after sending.
    r.cancel = std::make_shared<CancelToken>();
    Task<HttpResponse> t = http.send(r);
    // Two frames let the request get under way first. The server's 2 second delay keeps a reply
    // from completing the task before the cancellation does.
    engine.step(2);
    r.cancel->Cancel();
    waitFor(t);
    ASSERT_TRUE(t.failed());
    EXPECT_EQ(kindOf(t.exception()), TransportErrorKind::Cancelled);
}

TEST_F(HttpClientTest, HttpsVerifiesThePeer) {
    // Nothing speaks TLS here: the handshake with a plain HTTP server fails as a TLS failure,
    // never as a plain success.
    RecordingServer server;
    Task<HttpResponse> t = http.send(get("https://" + server.hostPort() + "/"));
    waitFor(t);
    ASSERT_TRUE(t.failed());
    EXPECT_EQ(kindOf(t.exception()), TransportErrorKind::Tls);
}

TEST_F(HttpClientTest, FiftyRequestsInFlightAllComplete) {
    RecordingServer server([](const testnet::RecordedRequest& r) {
        Reply reply;
        reply.body = r.path;
        return reply;
    });
    std::vector<Task<HttpResponse>> tasks;
    for (int i = 0; i < 50; ++i) tasks.push_back(http.send(get(server.base() + "/n" + std::to_string(i))));
    // No frame has been stepped since the first send, so none of the fifty can have completed and
    // the count is exact.
    EXPECT_EQ(http.inFlight(), 50u);
    // One predicate covers the whole batch, so all fifty share a single 5 second cap. Calling
    // waitFor on each task would allow 5 seconds per task.
    ASSERT_TRUE(testnet::stepUntil(engine, [&] {
        for (auto& t : tasks)
            if (!t.ready()) return false;
        return true;
    }));
    for (int i = 0; i < 50; ++i) {
        ASSERT_FALSE(tasks[i].failed());
        // Each reply echoes its own path, so a response delivered to the wrong task would show up
        // here.
        EXPECT_EQ(tasks[i].result().body, "/n" + std::to_string(i));
    }
    EXPECT_EQ(server.requestCount(), 50u);
    EXPECT_EQ(http.inFlight(), 0u);
}

TEST_F(HttpClientTest, PictureDownloadChecksStatusAndBytes) {
    const std::string png = testnet::kTinyPng;
    RecordingServer server([&](const testnet::RecordedRequest& r) {
        Reply reply;
        reply.contentType = "image/png";
        if (r.path == "/a.png")
            reply.body = png;
        else if (r.path == "/text")
            reply.body = "<html>";
        else
            reply.status = 404;
        return reply;
    });
    Task<std::string> ok = http.downloadPicture(server.base() + "/a.png");
    // This reply has status 200 and is labelled image/png although it holds HTML. Only a look at
    // the bytes can reject it.
    Task<std::string> text = http.downloadPicture(server.base() + "/text");
    Task<std::string> missing = http.downloadPicture(server.base() + "/none");
    waitFor(ok);
    waitFor(text);
    waitFor(missing);
    ASSERT_FALSE(ok.failed());
    EXPECT_EQ(ok.result(), png);
    EXPECT_THROW(text.result(), PictureDownloadError);
    try {
        missing.result();
        FAIL();
    } catch (const PictureDownloadError& e) {
        // The error carries the HTTP status when the server did answer; an address refused before
        // sending gives 0 instead, as the next test checks.
        EXPECT_EQ(e.status(), 404);
    }
}

TEST_F(HttpClientTest, PictureDownloadTakesOnlyHttpAddressesSmallRepliesAndPicturesThatDecode) {
    RecordingServer server([&](const testnet::RecordedRequest& r) {
        Reply reply;
        reply.contentType = "image/png";
        // A complete picture followed by 4096 zero bytes is over a 1024 byte cap, yet it still
        // decodes when a larger cap lets it through.
        if (r.path == "/big.png")
            reply.body = testnet::kTinyPng + std::string(4096, '\0');
        else if (r.path == "/cut.png")
            reply.body = testnet::kTinyPng.substr(0, 40);  // the header of a picture, no pixels
        else if (r.path == "/slow.png") {
            reply.body = testnet::kTinyPng;
            reply.delay = std::chrono::milliseconds(3000);
        } else
            reply.body = testnet::kTinyPng;
        return reply;
    });
    // Refused before anything is sent.
    for (const std::string url :
         {"file:///etc/passwd", "ftp://127.0.0.1/a.png", "avatars/robot_1", "", "http:/x"}) {
        Task<std::string> t = http.downloadPicture(url);
        waitFor(t);
        try {
            t.result();
            ADD_FAILURE() << url << " was downloaded";
        } catch (const PictureDownloadError& e) {
            EXPECT_EQ(e.status(), 0) << url;
        }
    }
    // This must come before the downloads below, which do reach the server and raise the count.
    EXPECT_EQ(server.requestCount(), 0u);

    // URL schemes are case-insensitive, so the upper-case form has to be accepted.
    Task<std::string> upper = http.downloadPicture("HTTP://" + server.hostPort() + "/a.png");
    // The second argument is the time limit in seconds and the third the largest reply accepted,
    // in bytes.
    Task<std::string> big = http.downloadPicture(server.base() + "/big.png", 30, 1024);
    Task<std::string> bigAllowed = http.downloadPicture(server.base() + "/big.png", 30, 8192);
    Task<std::string> cut = http.downloadPicture(server.base() + "/cut.png");
    Task<std::string> slow = http.downloadPicture(server.base() + "/slow.png", 0.3);
    // The list holds pointers because an initializer list of tasks would copy them.
    for (auto* t : {&upper, &big, &bigAllowed, &cut, &slow}) waitFor(*t);
    ASSERT_FALSE(upper.failed());
    EXPECT_EQ(upper.result(), testnet::kTinyPng);
    // Going over the cap is a TransportError, while a reply that arrives whole but is no picture
    // is a PictureDownloadError.
    EXPECT_THROW(big.result(), TransportError) << "over the cap";
    ASSERT_FALSE(bigAllowed.failed()) << "under a larger cap: a picture with trailing bytes";
    EXPECT_THROW(cut.result(), PictureDownloadError) << "does not decode";
    try {
        slow.result();
        ADD_FAILURE() << "no time-out";
    } catch (const TransportError& e) {
        EXPECT_EQ(e.kind(), TransportErrorKind::TimedOut);
    }
}

// A plain TEST is used because the Engine has to be destroyed in the middle of the test, which the
// fixture's member would not allow.
TEST(HttpClientShutdown, EngineShutdownWithRequestsInFlightIsClean) {
    RecordingServer server([](const testnet::RecordedRequest&) {
        Reply reply;
        reply.delay = std::chrono::milliseconds(1000);
        return reply;
    });
    // Declared outside the inner block so that the task outlives the Engine and can still be
    // examined after shutdown.
    Task<HttpResponse> kept;
    {
        Engine engine;
        auto& http = HttpClient::Default();
        // Each assignment replaces the previous handle, so only the last task still has a holder
        // here. Shutdown thus meets both watched and forgotten requests.
        for (int i = 0; i < 10; ++i) kept = http.send(get(server.base() + "/slow"));
        engine.step(3);
    }
    EXPECT_FALSE(kept.ready()) << "aborted at shutdown, never completed afterwards";
}
