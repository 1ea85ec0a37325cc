/*
 * These tests send wrong or refused requests to a running service and check the status code and
 * the JSON error body that come back. Each one starts the service, signs a player in and drives it
 * through that player, or through a plain HTTP client where the transfer form matters. Most
 * answers go through one shared helper that fixes the shape of an error. Order matters within a
 * test, since joins, plays and clock changes decide which refusal is due. Several tests end with a
 * request that must succeed, to show that the refusals left sessions and stored data intact.
 */
#include "ServiceFixture.h"

namespace tourney::test {
namespace {

class ErrorTest : public ServiceFixture {
protected:
    // An error reply is a JSON object with a non-empty "error" text and an "errorcode" that
    // repeats the HTTP status, so a 404 carries errorcode 404.
    static void expectError(const Reply& r, int status) {
        EXPECT_EQ(r.status, status) << r.body.dump();
        // ASSERT leaves only this helper, so the calling test still goes on to its next request.
        // Without it the key lookups below would run on a body that has no keys.
        ASSERT_TRUE(r.body.is_object()) << "status " << r.status;
        EXPECT_TRUE(r.body["error"].is_string() && !r.body["error"].get<std::string>().empty());
        EXPECT_EQ(r.body["errorcode"], status);
    }
};

// The status must be 401 whether or not ids such as t1 or m1 exist, so the token check has to come
// before any lookup. Three tokens times 17 requests make 51 refusals.
TEST_F(ErrorTest, EveryRequestButAuthenticationNeedsALiveBearerToken) {
    startService(config());
    auto p = player("device-a");
    const std::string good = p->token();
    const std::vector<std::pair<std::string, std::string>> requests = {
        {"GET", "/v1/gettournamentdetails"},
        {"POST", "/v1/jointournament/t1"},
        {"POST", "/v1/joinduel/d1"},
        {"POST", "/v1/playtournament/t1"},
        {"POST", "/v1/submitscore/lb1"},
        {"POST", "/v1/submitduelscore/m1"},
        {"GET", "/v1/leaderboard/lb1"},
        {"GET", "/v1/completedtournaments"},
        {"POST", "/v1/claimreward/all"},
        {"POST", "/v1/createtournament"},
        {"POST", "/v1/joinprivatetournament"},
        {"GET", "/v1/getcurrencylist"},
        {"GET", "/v1/unclaimedrewards"},
        {"GET", "/healthcheck"},
        {"GET", "/v2/account"},
        {"POST", "/v1/updateuserinfo"},
        {"POST", "/v1/session/logout"},
    };
    // The third token is a live one with a letter added, which catches a comparison that looks
    // only at the beginning.
    for (const std::string& token : {std::string(), std::string("not-a-token"), good + "x"}) {
        p->setToken(token);
        for (const auto& [method, path] : requests) {
            SCOPED_TRACE(method + " " + path + " token '" + token + "'");
            expectError(method == "GET" ? p->get(path) : p->post(path, json::object()), 401);
        }
    }
    // The same token works again, so the refused requests above did not end the session it belongs
    // to.
    p->setToken(good);
    EXPECT_EQ(p->get("/healthcheck").status, 200);
    // The clock is the server's own, so a whole day passes without waiting, and the token that was
    // accepted one line earlier is now too old.
    server_->clock().advance(24 * 3600);
    expectError(p->get("/healthcheck"), 401);  // expired
}

TEST_F(ErrorTest, BadInputGets400) {
    startService(config());
    auto p = player("device-a");
    const std::string id = idOf(p->list().body, "Daily Rally Sprint");
    const std::string lb = p->join(id).body["lb_id"];
    // The play opens an attempt. Without one a submission is refused with 409 whatever its body
    // says, and the checks below would not reach the input rules.
    p->play(id);
    expectError(p->postRaw("/v1/submitscore/" + lb, "{not json"), 400);
    // This is valid JSON but not an object, so parsing alone does not make a body acceptable.
    expectError(p->postRaw("/v1/submitscore/" + lb, "[1,2]"), 400);
    expectError(p->postRaw("/v1/submitscore/" + lb, ""), 400);
    // The numbers probe the upper end: 2147483648 is one more than a signed 32-bit integer holds,
    // and 9999999999999999999 is too large even for a signed 64-bit one. Negative, fractional,
    // null, empty and non-numeric values are refused as well.
    for (const json& score : {json("abc"), json("-5"), json(-5), json(3.5), json("99999999999"),
                              json("9999999999999999999"), json("2147483648"), json(nullptr), json("")})
        expectError(p->post("/v1/submitscore/" + lb, json{{"score", score}}), 400);
    // The score has the same value in this body and the next, so what varies is displayscore:
    // first a text of 65 characters, then a number instead of a text.
    expectError(
        p->post("/v1/submitscore/" + lb, json{{"score", "5"}, {"displayscore", std::string(65, 'x')}}), 400);
    expectError(p->post("/v1/submitscore/" + lb, json{{"score", "5"}, {"displayscore", 5}}), 400);
    expectError(p->post("/v1/jointournament/" + id, json{{"user_level", 3}}), 400);
    expectError(p->completed("7"), 400);
    expectError(p->postRaw("/v1/authenticate", R"({"gameid": "rally-test"})"), 400);
    // The open attempt is still there: nothing above consumed it.
    EXPECT_EQ(p->submit(lb, 5).status, 200);
}

TEST_F(ErrorTest, ProfileUpdatesAreValidated) {
    startService(config());
    auto p = player("device-a");
    // storedName is compared only when status is 200; the refused rows leave it empty.
    struct Case {
        json body;
        int status;
        std::string storedName;
    };
    // The order of the rows matters. The accepted ones come first and build up the profile that is
    // checked after the loop, and a refused row that changed anything would show there. The name
    // limit lies between 24 characters, accepted, and 25, refused, and surrounding spaces are
    // trimmed before the name is stored.
    const std::vector<Case> cases = {
        {{{"username", "  Alice  "}, {"avatar_group_id", "robot"}, {"avatar_index_id", 3}}, 200, "Alice"},
        {{{"username", std::string(24, 'n')}, {"avatar_group_id", "human"}, {"avatar_index_id", 1}},
         200,
         std::string(24, 'n')},
        {{{"username", "Zo\xc3\xab"}, {"avatar_url", "https://img.example.org/a.png"}}, 200, "Zo\xc3\xab"},
        {{{"username", "Bob'); DROP TABLE x;--"}}, 200, "Bob'); DROP TABLE x;--"},
        {{{"username", std::string(25, 'n')}}, 400, ""},
        {{{"username", "   "}}, 400, ""},
        {{{"username", "a\tb"}}, 400, ""},
        {{{"username", 7}}, 400, ""},
        {{{"avatar_group_id", "robot"}, {"avatar_index_id", 1}}, 400, ""},
        {{{"username", "A"}, {"avatar_group_id", "alien"}, {"avatar_index_id", 1}}, 400, ""},
        {{{"username", "A"}, {"avatar_group_id", "robot"}, {"avatar_index_id", 0}}, 400, ""},
        {{{"username", "A"}, {"avatar_group_id", "robot"}, {"avatar_index_id", "3"}}, 400, ""},
        {{{"username", "A"}, {"avatar_group_id", "robot"}}, 400, ""},
        {{{"username", "A"}, {"avatar_url", "ftp://x.org/a"}}, 400, ""},
        {{{"username", "A"}, {"avatar_url", "javascript:alert(1)"}}, 400, ""},
        {{{"username", "A"}, {"avatar_url", "https://x.org/a b"}}, 400, ""},
        {{{"username", "A"}, {"avatar_url", "https://x.org/a'b"}}, 400, ""},
        {{{"username", "A"}, {"avatar_url", "https://x.org/a\"b"}}, 400, ""},
        {{{"username", "A"},
          {"avatar_url", "https://x.org"},
          {"avatar_group_id", "robot"},
          {"avatar_index_id", 1}},
         400,
         ""},
    };
    for (const auto& c : cases) {
        Reply r = p->post("/v1/updateuserinfo", c.body);
        EXPECT_EQ(r.status, c.status) << c.body.dump();
        if (c.status == 200) {
            EXPECT_EQ(r.body["name"], c.storedName);
            EXPECT_EQ(r.body["status"], "success");
            // Signing in again reads the name back from the service rather than trusting the reply
            // to the update.
            EXPECT_EQ(p->authenticate().body["userName"], c.storedName);
        }
    }
    // The body is written by hand because the JSON library's dump() throws on text that is not
    // valid UTF-8.
    EXPECT_EQ(p->postRaw("/v1/updateuserinfo", "{\"username\": \"bad\xff\"}").status, 400) << "not UTF-8";
    Reply me = p->authenticate();
    // The two values come from different rows: the URL from the third, the group from the second.
    // An update therefore leaves the fields it does not name as they were, and the later refused
    // "robot" rows did not replace "human".
    EXPECT_EQ(me.body["avatar_url"], "https://img.example.org/a.png");
    EXPECT_EQ(me.body["avatar_group_id"], "human");
}

TEST_F(ErrorTest, ForbiddenMissingConflictAndTooLarge) {
    startService(config());
    auto p = player("device-a");
    const std::string id = idOf(p->list().body, "Daily Rally Sprint");
    expectError(p->play(id), 403);
    // A leaderboard id is the tournament id with its first letter replaced by "lb", so t12 has the
    // board lb12.
    expectError(p->submit("lb" + id.substr(1), 5), 403);
    expectError(p->join("t999999"), 404);
    expectError(p->join("x1"), 404);
    expectError(p->join("t1%20x"), 404);
    expectError(p->leaderboard("lb999999"), 404);
    expectError(p->get("/v1/nothing-here"), 404);
    expectError(p->claim("lb999999"), 404);
    ASSERT_EQ(p->join(id).status, 200);
    expectError(p->join(id), 409);
    // The same submission gave 403 before the join. Now the player belongs to the tournament but
    // has no open attempt, which is a conflict instead.
    expectError(p->submit("lb" + id.substr(1), 5), 409);
    // The filler alone is 1048576 bytes, exactly 1 MiB, and the 31 bytes of JSON around it push
    // the body over the limit.
    const std::string big = "{\"score\":\"1\",\"displayscore\":\"" + std::string(1 << 20, 'x') + "\"}";
    expectError(p->postRaw("/v1/submitscore/lb1", big), 413);
    EXPECT_EQ(p->get("/healthcheck").status, 200);
}

// The 1 MiB limit holds for bodies without a length (chunked) and for what a compressed
// body expands to, not only for a declared Content-Length.
TEST_F(ErrorTest, TheBodyLimitHoldsForChunkedAndCompressedBodies) {
    startService(config());
    auto p = player("device-a");
    // Three MiB of one repeated letter shrink to a few KiB under gzip, so the compressed request
    // can be refused only for its expanded size.
    const std::string big = json{{"username", std::string(3 << 20, 'n')}}.dump();
    const std::string small = json{{"username", "Chunky"}}.dump();
    const httplib::Headers auth{{"Authorization", "Bearer " + p->token()}};
    auto chunked = [&](const std::string& body) {
        httplib::Client c("127.0.0.1", port_);
        c.set_read_timeout(15);
        // Given a content provider without a length, httplib sends the body chunked and declares
        // no Content-Length.
        return c.Post(
            "/v1/updateuserinfo", auth,
            [&body](std::size_t offset, httplib::DataSink& sink) {
                if (offset < body.size()) {
                    // The offset counts the bytes already handed over, so each call sends the next
                    // 64 KiB: the 3 MiB body takes 48 full slices and a short last one.
                    sink.write(body.data() + offset, std::min<std::size_t>(64 * 1024, body.size() - offset));
                } else {
                    sink.done();
                }
                return true;
            },
            "application/json");
    };
    auto compressed = [&](const std::string& body) {
        httplib::Client c("127.0.0.1", port_);
        c.set_read_timeout(15);
        c.set_compress(true);
        return c.Post("/v1/updateuserinfo", auth, body, "application/json");
    };
    {
        auto r = chunked(big);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 413) << r->body;
        EXPECT_EQ(json::parse(r->body, nullptr, false)["errorcode"], 413) << r->body;
    }
    {
        auto r = compressed(big);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 413) << r->body;
        EXPECT_EQ(json::parse(r->body, nullptr, false)["errorcode"], 413) << r->body;
    }
    // Small bodies in either form are read as usual.
    {
        auto r = chunked(small);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200) << r->body;
    }
    {
        auto r = compressed(small);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200) << r->body;
    }
    EXPECT_EQ(p->authenticate().body["userName"], "Chunky");
    EXPECT_EQ(p->get("/healthcheck").status, 200);
}

TEST_F(ErrorTest, AFailingHandlerAnswers500AndTheServiceGoesOn) {
    startService(config());
    auto p = player("device-a");
    const std::string id = idOf(p->list().body, "Daily Rally Sprint");
    // Joining does not need this table and still succeeds, while playing does, so the failure
    // happens inside the play handler.
    execBehindTheService("DROP TABLE attempts");
    ASSERT_EQ(p->join(id).status, 200);
    expectError(p->play(id), 500);
    EXPECT_EQ(p->get("/healthcheck").status, 200);
    // The failed play was rolled back: the attempt was not counted.
    const json itemList = p->list().body["tourneylist"];
    for (const auto& item : itemList)
        if (item["detail"]["tourney_id"] == id) {
            EXPECT_EQ(item["joined"]["curr_entry_count"], 0);
        }
}

}  // namespace
}  // namespace tourney::test
