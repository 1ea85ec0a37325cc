/*
 * These tests check how the HTTP layer copes with requests that are too large, too slow, too many
 * or badly framed, mostly by writing raw bytes to a socket, which an HTTP client library would not
 * send. The service runs inside the test process, so its memory, open files and connection count
 * can be read directly. Most tests start it with the usual settings; those on timing and
 * connection counts set their own limits first. Many then check that an ordinary request is still
 * answered. Connections are counted some time after they are opened, so tests that rely on the
 * count poll for it.
 */
#include "RawSocket.h"
#include "ServiceFixture.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

namespace tourney::test {
namespace {

using Clock = std::chrono::steady_clock;

// Resident memory of this process (the service runs in it), in MiB.
double residentMiB() {
    // The first two numbers in this Linux file are the total and the resident size, both in pages.
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    // With 4096-byte pages, 25600 resident pages give 100 MiB.
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1 << 20);
}

class HttpLimitsTest : public ServiceFixture {
protected:
    // Starts the service as a test needs it, with the limits under test. It fills in server_ and
    // port_, which the fixture's other helpers and the tests read.
    void startWith(const HttpLimits& limits) {
        ServerOptions o;
        o.dbPath = dbPath_;
        o.config = config();
        o.log = nullptr;
        // The keep-alive time follows the idle limit, so a test sets one value and both agree.
        o.keepAliveSeconds = limits.idleSeconds;
        o.limits = limits;
        server_ = std::make_unique<Server>(std::move(o));
        server_->clock().setFixed(kNoon);
        // Port 0 lets the system pick a free port, which is why the real one is read back
        // afterwards.
        server_->start("127.0.0.1", 0);
        port_ = server_->port();
    }
    // Each extra header must bring its own line end, since the text added last is the empty line
    // that closes the head.
    std::string head(const std::string& requestLine, const std::string& headers = "") const {
        return requestLine + "\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
    }
};

// Requests that are no route, or whose body the service would not read anyway, are answered
// from their head: the body is never waited for, never buffered.
TEST_F(HttpLimitsTest, RequestsAreRefusedFromTheirHeadBeforeAnyBody) {
    startService(config());
    auto p = player("device-a");
    const std::string auth = "Authorization: Bearer " + p->token() + "\r\n";
    struct Case {
        std::string request;
        int status;
    };
    // None of these requests sends a body, though some announce 100 MiB, so a service that waited
    // for it would not answer in time. The route is checked before the encoding: "br" gives 404 on
    // an unknown path and 415 on a known one. The last length, 1048577, is one byte over 1 MiB.
    const std::vector<Case> cases = {
        // a body announced for paths and methods that are no route
        {head("POST /v1/nothing HTTP/1.1", "Content-Type: application/json\r\nContent-Length: 104857600\r\n"),
         404},
        {head("PUT /v1/authenticate HTTP/1.1", "Content-Length: 104857600\r\n"), 404},
        {head("POST /nowhere HTTP/1.1", "Transfer-Encoding: chunked\r\n"), 404},
        {head("POST /x HTTP/1.1", "Content-Encoding: br\r\nContent-Length: 809\r\n"), 404},
        // encodings other than gzip, on a route
        {head("POST /v1/updateuserinfo HTTP/1.1", auth + "Content-Encoding: br\r\nContent-Length: 809\r\n"),
         415},
        {head("POST /v1/updateuserinfo HTTP/1.1",
              auth + "Content-Encoding: deflate\r\nContent-Length: 9\r\n"),
         415},
        {head("POST /v1/updateuserinfo HTTP/1.1",
              auth + "Content-Encoding: gzip, br\r\nContent-Length: 9\r\n"),
         415},
        // a declared length over the limit
        {head("POST /v1/updateuserinfo HTTP/1.1", auth + "Content-Length: 1048577\r\n"), 413},
    };
    for (const auto& c : cases) {
        RawSocket s(port_);
        ASSERT_TRUE(s.send(c.request));
        const std::string reply = s.receive(2000);
        EXPECT_EQ(RawSocket::status(reply), c.status) << c.request << "\n-> " << reply.substr(0, 200);
    }
    EXPECT_EQ(p->get("/healthcheck").status, 200);
}

TEST_F(HttpLimitsTest, HeaderCountAndLineLengthAreCappedAndMemoryStaysBounded) {
    startService(config());
    auto p = player("device-a");
    // Measured after the service has started and a player has signed in, so that their memory is
    // not counted as growth.
    const double before = residentMiB();
    std::string many;
    // This adds up to about 1.2 MB of very short header lines.
    for (int i = 0; i < 100000; ++i) many += "X-" + std::to_string(i) + ": y\r\n";
    const std::vector<std::pair<std::string, int>> cases = {
        {head("GET /healthcheck HTTP/1.1", many), 431},
        {head("GET /healthcheck HTTP/1.1", "X-Long: " + std::string(64 << 10, 'a') + "\r\n"), 431},
        {head("GET /healthcheck HTTP/1.1",
              [] {
                  // These 100 lines are short and come to under 1 KB, so only their number can be
                  // the reason for the refusal.
                  std::string h;
                  for (int i = 0; i < 100; ++i) h += "X-" + std::to_string(i) + ": y\r\n";
                  return h;
              }()),
         431},
        {head("GET /healthcheck HTTP/1.1", "X-Value: " + std::string(9 << 10, 'a') + "\r\n"), 431},
    };
    // Repeating the cases makes memory that is kept per request add up, so that it shows in the
    // check below.
    for (int round = 0; round < 4; ++round)
        for (const auto& [request, status] : cases) {
            RawSocket s(port_);
            s.send(request);  // the service may close before all of it is sent
            EXPECT_EQ(RawSocket::status(s.receive(2000)), status) << request.substr(0, 80);
        }
    EXPECT_LT(residentMiB() - before, 64.0) << "hostile heads are not kept";
    EXPECT_EQ(p->get("/healthcheck").status, 200);
}

TEST_F(HttpLimitsTest, AGzipBodyIsReadWithinTheLimitAndABombIsRefused) {
    startService(config());
    auto p = player("device-a");
    const double before = residentMiB();
    // A small gzip body that expands to 64 MiB of spaces.
    const std::string bomb = [] {
        std::string out;
        // The doubled backslash leaves \0 for tr, which turns the zero bytes into spaces. Spaces
        // are legal white space in JSON, so a parser finds no early syntax error to stop at.
        FILE* f = ::popen("head -c 67108864 /dev/zero | tr '\\0' ' ' | gzip -9", "r");
        char buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        ::pclose(f);
        return out;
    }();
    // An empty result means the shell command did not work, and the test would then prove nothing.
    ASSERT_GT(bomb.size(), 0u);
    // The compressed size stays under the 1 MiB limit, so the declared length passes and only the
    // expanded size can cause the 413.
    ASSERT_LT(bomb.size(), 1u << 20);
    RawSocket s(port_);
    s.send(head("POST /v1/updateuserinfo HTTP/1.1",
                "Authorization: Bearer " + p->token() +
                    "\r\nContent-Encoding: gzip\r\nContent-Length: " + std::to_string(bomb.size()) + "\r\n") +
           bomb);
    EXPECT_EQ(RawSocket::status(s.receive(5000)), 413);
    // Expanding the body in full would alone take 64 MiB, so the service has to stop early.
    EXPECT_LT(residentMiB() - before, 64.0);
    EXPECT_EQ(p->get("/healthcheck").status, 200);
}

TEST_F(HttpLimitsTest, MalformedFramingAndAliasedIdsAreRefused) {
    startService(config());
    auto p = player("device-a");
    const std::string id = idOf(p->list().body, "Daily Drift Masters");
    // Only members may read a board, so without this join the last case would not get its 200.
    ASSERT_EQ(p->join(id).status, 200);
    const std::string lb = "lb" + id.substr(1);
    const std::string auth = "Authorization: Bearer " + p->token() + "\r\n";
    const std::string body = R"({"buy_type":"free"})";
    struct Case {
        std::string request;
        int status;
    };
    // The first request declares two lengths, 19 and 5, and the second counts a zero byte after
    // the JSON as part of the body. The next ones spell an existing id differently: for lb12 they
    // ask for lb00012 and lb%312, where %31 is an encoded "1". Only the exact spelling in the last
    // row finds the board.
    const std::vector<Case> cases = {
        {head("POST /v1/playtournament/" + id + " HTTP/1.1",
              auth + "Content-Length: " + std::to_string(body.size()) + "\r\nContent-Length: 5\r\n") +
             body,
         400},
        {head("POST /v1/playtournament/" + id + " HTTP/1.1",
              auth + "Content-Length: " + std::to_string(body.size() + 1) + "\r\n") +
             body + std::string(1, '\0'),
         400},
        {head("GET /v1/leaderboard/lb000" + lb.substr(2) + " HTTP/1.1", auth), 404},
        {head("GET /v1/leaderboard/lb%3" + lb.substr(2) + " HTTP/1.1", auth), 404},
        {head("POST /v1/jointournament/t0" + id.substr(1) + " HTTP/1.1", auth + "Content-Length: 0\r\n"),
         404},
        {head("GET /v1/leaderboard/m0001 HTTP/1.1", auth), 404},
        {head("GET /v1/leaderboard/" + lb + " HTTP/1.1", auth), 200},
    };
    for (const auto& c : cases) {
        RawSocket s(port_);
        ASSERT_TRUE(s.send(c.request));
        EXPECT_EQ(RawSocket::status(s.receive(2000)), c.status) << c.request;
    }
}

TEST_F(HttpLimitsTest, NothingAClientSendsCanForgeALogLine) {
    std::FILE* log = std::tmpfile();
    ServerOptions o;
    o.dbPath = dbPath_;
    o.config = config();
    // The service writes its log to a temporary file that the test holds open and reads back
    // below.
    o.log = log;
    server_ = std::make_unique<Server>(std::move(o));
    server_->start("127.0.0.1", 0);
    port_ = server_->port();
    const std::vector<std::pair<std::string, int>> requests = {
        {"/v1/x%0d%0a2026-01-01T00:00:00Z%206.6.6.6%20GET%20/forged", 404},  // never decoded
        {"/v1/\xff\xfe", 404},                                               // not UTF-8
        {"/v1/caf\xc3\xa9", 404},
        {"/v1/\x1b[2J\x7f", 400},  // control bytes: no request at all
    };
    for (const auto& [path, status] : requests) {
        RawSocket s(port_);
        s.send(head("GET " + path + " HTTP/1.1"));
        EXPECT_EQ(RawSocket::status(s.receive(2000)), status) << path;
    }
    // The service is stopped before the file is read, so that no line is still to be written. The
    // rewind is also what allows the same stream to switch from writing to reading.
    stopService();
    std::rewind(log);
    std::string text;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, log)) > 0) text.append(buf, n);
    std::fclose(log);
    // Four requests must give four line ends, including the one refused with 400. A line break
    // taken from a path would make it more.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(requests.size())) << text;
    EXPECT_NE(text.find("GET /v1/x%0d%0a2026-01-01T00:00:00Z%206.6.6.6%20GET%20/forged 404"),
              std::string::npos)
        << text;
    // Bytes that are not UTF-8 appear as a written-out \xff, while the valid two-byte letter in
    // the next check is logged unchanged.
    EXPECT_NE(text.find("GET /v1/\\xff\\xfe 404"), std::string::npos) << text;
    EXPECT_NE(text.find("/v1/caf\xc3\xa9 404"), std::string::npos) << text;
}

// Idle connections hold no worker: thousands of them leave the service answering at once.
TEST_F(HttpLimitsTest, FiveThousandIdleSocketsDoNotDelayANewClient) {
    // Both ends of each connection live in this process, so 5000 sockets need 10000 descriptors,
    // and the rest of 12000 is room for everything else. A process may raise its own soft limit up
    // to the hard one.
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_max < 12000)
        GTEST_SKIP() << "needs 12000 file descriptors, the limit is " << files.rlim_max;
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
    HttpLimits limits;
    // Long enough that the service does not drop the idle sockets while the test is still counting
    // them.
    limits.idleSeconds = 30;
    startWith(limits);
    auto p = player("device-a");
    std::vector<std::unique_ptr<RawSocket>> idle;
    for (int i = 0; i < 5000; ++i) {
        // 100 connections from each of 50 loopback addresses, under the per-address limit.
        idle.push_back(std::make_unique<RawSocket>(port_, "127.0.1." + std::to_string(1 + i / 100)));
        ASSERT_TRUE(idle.back()->connected()) << i;
    }
    // Half of them started a request and stopped.
    for (std::size_t i = 0; i < idle.size(); i += 2)
        idle[i]->send("GET /healthcheck HTTP/1.1\r\nHost: x\r\n");
    // Accepting lags behind connecting, so this waits up to about two seconds. The 5001 are the
    // idle sockets and the connection of the player signed in above.
    for (int i = 0; i < 200 && server_->connections() < 5001; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(server_->connections(), 5001);
    Player fresh(port_, "device-b");
    const auto t0 = Clock::now();
    EXPECT_EQ(fresh.authenticate().status, 200);
    EXPECT_EQ(fresh.get("/healthcheck").status, 200);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    std::printf("with %d connections open a new client signed in and was answered in %.1f ms\n",
                server_->connections(), ms);
    EXPECT_LT(ms, 2000.0) << "a new client waits for idle ones";
    // Stopping closes them all, promptly.
    const auto s0 = Clock::now();
    stopService();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - s0).count(), 5.0);
    int closed = 0;
    // The first ten include both kinds: even ones sent half a head, odd ones sent nothing. The
    // read is needed for the socket to notice that the other end has closed.
    for (std::size_t i = 0; i < 10; ++i) {
        idle[i]->receive(1000);
        closed += idle[i]->closed() ? 1 : 0;
    }
    EXPECT_EQ(closed, 10) << "stopping closes the connections it held";
}

// A request trickling in a byte at a time is closed at its deadline; meanwhile the service
// answers everyone else.
TEST_F(HttpLimitsTest, ATricklingRequestIsCutAtItsDeadline) {
    HttpLimits limits;
    // The request deadline is well below the idle limit, so a connection closed within three
    // seconds was closed by the deadline and not for being idle.
    limits.requestSeconds = 1;
    limits.idleSeconds = 5;
    startWith(limits);
    auto p = player("device-a");
    std::vector<std::unique_ptr<RawSocket>> slow;
    for (int i = 0; i < 80; ++i) slow.push_back(std::make_unique<RawSocket>(port_));
    const std::string request = "GET /healthcheck HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    const auto t0 = Clock::now();
    std::size_t sent = 0;
    bool allClosed = false;
    while (!allClosed && Clock::now() - t0 < std::chrono::seconds(5)) {
        allClosed = true;
        for (auto& s : slow) {
            if (s->closed()) continue;
            // Each round sends one more byte of the head and then endless "a"s as the X-Slow
            // value, so the request is never complete. At 200 ms a round, little more than "GET /"
            // has been sent after one second.
            s->send(std::string(1, sent < request.size() ? request[sent] : 'a'));
            s->receive(1);
            // One connection that is still open keeps the loop going, up to its five-second cap.
            allClosed = allClosed && s->closed();
        }
        ++sent;
        EXPECT_EQ(p->get("/healthcheck").status, 200);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    EXPECT_TRUE(allClosed) << "trickling connections are still open after " << seconds << " s";
    EXPECT_LT(seconds, 3.0);
}

TEST_F(HttpLimitsTest, ConnectionsPerAddressAreLimited) {
    HttpLimits limits;
    limits.maxConnectionsPerAddress = 4;
    startWith(limits);
    std::vector<std::unique_ptr<RawSocket>> held;
    for (int i = 0; i < 4; ++i) held.push_back(std::make_unique<RawSocket>(port_, "127.0.2.1"));
    // The fifth connection must not arrive before the service has counted the first four, or it
    // could be let in.
    for (int i = 0; i < 200 && server_->connections() < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    RawSocket over(port_, "127.0.2.1");
    // No request is sent here: the refusal comes as soon as the connection is made.
    const std::string refused = over.receive(2000);
    EXPECT_EQ(RawSocket::status(refused), 503) << refused;
    EXPECT_NE(refused.find("Retry-After"), std::string::npos);
    RawSocket other(port_, "127.0.2.2");
    ASSERT_TRUE(other.send(head("GET /healthcheck HTTP/1.1")));
    // 401 is the sign of success, since the request carries no token and still got as far as the
    // token check.
    EXPECT_EQ(RawSocket::status(other.receive(2000)), 401) << "another address is served";
    held.clear();
    // The socket from the second address is still open, so the count goes down to 1 and not to 0.
    for (int i = 0; i < 200 && server_->connections() > 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    RawSocket again(port_, "127.0.2.1");
    ASSERT_TRUE(again.send(head("GET /healthcheck HTTP/1.1")));
    EXPECT_EQ(RawSocket::status(again.receive(2000)), 401) << "closed connections are given back";
}

}  // namespace
}  // namespace tourney::test
