/*
 * Implements the test client and the fixture that runs a real service in the test process. SetUp
 * picks a fresh database, startService() opens a server on it with a fixed clock and a free port,
 * and player() signs a client in on that port. Requests go through toReply(), which turns the HTTP
 * result into a status and parsed JSON. A test may stop and start the service again over the same
 * dbPath_; TearDown stops it before the directory is removed.
 */
#include "ServiceFixture.h"

#include "tourney/Database.h"
#include "tourney/UtcTime.h"

#include "PostgresCluster.h"

#include <openssl/evp.h>
#include <sqlite3.h>

#include <filesystem>

namespace tourney::test {

const char* const kGameId = "rally-test";
const char* const kSecret = "test-secret-0123456789abcdef";
const std::int64_t kNoon = *UtcTime::parse("2026-03-10T12:00:00Z");

std::string basicAuth(const std::string& user, const std::string& password) {
    const std::string raw = user + ":" + password;
    // Base64 gives 4 characters for every 3 bytes begun, and EVP_EncodeBlock adds a NUL: 5 bytes
    // need 4 * 2 + 1 = 9. The returned length leaves out the NUL, so the resize below cuts it off.
    std::string out(4 * ((raw.size() + 2) / 3) + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(raw.data()), static_cast<int>(raw.size()));
    out.resize(static_cast<std::size_t>(n));
    return "Basic " + out;
}

httplib::Headers Player::headers(httplib::Headers extra) const {
    httplib::Headers h{{"Authorization", "Bearer " + token_},
                       {"userid", token_},
                       {"version", "1.0"},
                       {"platform", "Android"},
                       {"Accept", "application/json"}};
    // httplib's Headers is a multimap: an extra header with a name already set above is sent as
    // well, not in its place.
    for (auto& e : extra) h.insert(e);
    return h;
}

Reply Player::toReply(const httplib::Result& r) {
    Reply out;
    if (!r) {
        // -1 marks a request that got no response, apart from any HTTP status.
        out.status = -1;
        return out;
    }
    out.status = r->status;
    // With exceptions off, a body that is not JSON becomes a discarded value, so a test can still
    // check the status.
    out.body = json::parse(r->body, nullptr, false);
    return out;
}

Reply Player::authenticate(const std::string& name, const std::string& secret) {
    json login = {{"platform", "Android"}, {"version", "1.0"},
                  {"country", "UTC"},      {"android_id", userId_},
                  {"advd_id", ""},         {"timezone", "00:00:00"},
                  {"device_name", "test"}, {"device_manufacturer", "x"},
                  {"SDK_Version", "2.2.7"}};
    // logindata is a string holding JSON, not a nested object, hence the dump().
    json body = {{"gameid", kGameId},   {"gameuserid", userId_},     {"username", name},
                 {"appsecret", secret}, {"logindata", login.dump()}, {"test_user", "false"}};
    // There is no session yet, so the bearer value is the user id and headers() is not used.
    httplib::Headers h{{"Authorization", "Bearer " + userId_}, {"version", "1.0"}, {"platform", "Android"}};
    Reply r = toReply(http_.Post("/v1/authenticate", h, body.dump(), "application/json"));
    // A refused login leaves the token and player id of an earlier one in place.
    if (r.status == 200) {
        token_ = r.body["token"];
        playerId_ = r.body["player_id"];
    }
    return r;
}

Reply Player::get(const std::string& path, httplib::Headers extra) {
    return toReply(http_.Get(path, headers(extra)));
}

Reply Player::post(const std::string& path, const json* body, httplib::Headers extra) {
    // A null body sends an empty one, as claim() does; this differs from sending the JSON text
    // "null".
    if (!body) return toReply(http_.Post(path, headers(extra), "", "application/json"));
    return toReply(http_.Post(path, headers(extra), body->dump(), "application/json"));
}

Reply Player::postRaw(const std::string& path, const std::string& body) {
    return toReply(http_.Post(path, headers({}), body, "application/json"));
}

void ServiceFixture::SetUp() {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/tourney-test-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    dbPath_ = dir_ + "/tourney.db";
    if (testStoreIsPostgres()) {
        std::string why;
        PostgresCluster* cluster = PostgresCluster::shared(why);
        // Skipping returns from SetUp and the test body does not run, but TearDown does, so it has
        // to cope without a server.
        if (!cluster) GTEST_SKIP() << "PostgreSQL: " << why;
        dbPath_ = cluster->createDatabase();
    }
}

bool ServiceFixture::onPostgres() const {
    return Database::isPostgresLocation(dbPath_);
}

void ServiceFixture::execBehindTheService(const std::string& sql) {
    if (onPostgres()) {
        auto db = Database::open(dbPath_, {});
        db->write([&](Database& d) { d.exec(sql); });
        return;
    }
    // The service holds the file's lock, which keeps out a second service, not a plain connection.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath_.c_str(), &other), SQLITE_OK);
    // Waits up to 5 seconds for a lock held by the service instead of failing at once as busy.
    sqlite3_busy_timeout(other, 5000);
    EXPECT_EQ(sqlite3_exec(other, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(other);
    sqlite3_close(other);
}

void ServiceFixture::TearDown() {
    stopService();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

Config ServiceFixture::config(const json& overlay) {
    json base = Config::readFile(std::string(TOURNEY_TEST_ASSETS_DIR) + "/config.json");
    json merged = Config::merge(base, overlay);
    // Set after the merge, so an overlay cannot replace the test game that players sign in to.
    merged["games"] = json::array({json{{"id", kGameId}, {"app_secret", kSecret}}});
    return Config::fromJson(merged);
}

void ServiceFixture::startService(const Config& c) {
    ServerOptions o;
    o.dbPath = dbPath_;
    o.config = c;
    o.log = std::getenv("TOURNEY_TEST_LOG") ? stderr : nullptr;  // TOURNEY_TEST_LOG=1 shows the service's log
    o.threads = 80;
    o.keepAliveSeconds = 1;
    // The new Server is built before the assignment frees an old one, so call stopService() first
    // when restarting.
    server_ = std::make_unique<Server>(std::move(o));
    // Set before start(), so no request is handled at the real time.
    server_->clock().setFixed(kNoon);
    server_->start("127.0.0.1", 0);
    port_ = server_->port();
}

void ServiceFixture::stopService() {
    if (server_) server_->stop();
    server_.reset();
}

// Needs a running service, since port_ is copied into the Player. A failed login marks the test as
// failed but still returns the player.
std::unique_ptr<Player> ServiceFixture::player(const std::string& userId, const std::string& name) {
    auto p = std::make_unique<Player>(port_, userId);
    const Reply r = p->authenticate(name);
    EXPECT_EQ(r.status, 200) << r.body.dump();
    return p;
}

std::string ServiceFixture::idOf(const json& list, const std::string& name, const char* listKey) {
    for (const auto& item : list[listKey]) {
        // Some list entries hold their fields under "detail", others directly; both forms are
        // accepted, and the first entry with the name wins.
        const json& d = item.contains("detail") ? item["detail"] : item;
        if (d["name"] == name) return d["tourney_id"];
    }
    // The test is marked as failed but goes on with an empty id, so later errors in it may only
    // follow from this one.
    ADD_FAILURE() << "no listed tournament named " << name;
    return "";
}

}  // namespace tourney::test
