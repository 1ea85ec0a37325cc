// The tourney-cli binary against the tourney-server binary, both as child processes: the
// command line a developer uses, with exit codes, output records and a restart of the service.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "EndToEndFixture.h"
#include "PostgresCluster.h"
#include "ServiceProcess.h"
#include "TestSupport.h"

namespace e2e {
namespace {

using nlohmann::json;

using testsupport::slurp;

// What one command left behind. Output that is not JSON makes record() return a discarded value
// instead of throwing a parse error; value() on that result would still throw, so the tests look
// at the exit code first where they can.
struct CliResult : testsupport::ProcessRun {
    json record() const { return json::parse(out, nullptr, false); }
};

// Gives each test its own directory, configuration and database, so no test sees another's
// players. The service is not started in SetUp: each test starts it with the clock it needs, and
// may stop and start it again on the same data.
class CliAgainstServerTest : public ::testing::Test {
protected:
    std::filesystem::path dir;
    std::string db;  // a SQLite file, or a database of the test PostgreSQL cluster
    ServiceProcess service;

    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/rally-e2e-cli-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        std::ofstream(dir / "config.json") << EndToEndFixture::configOverlay().dump(2);
        db = (dir / "tourney.db").string();
        if (tourney::test::testStoreIsPostgres()) {
            std::string why;
            auto* cluster = tourney::test::PostgresCluster::shared(why);
            if (!cluster) GTEST_SKIP() << "PostgreSQL: " << why;
            db = cluster->createDatabase();
        }
    }
    void TearDown() override {
        // The service goes first, since its log, and with SQLite its database, lie in the
        // directory removed below. A test that ended early or was skipped may have no service
        // running.
        if (service.running()) {
            EXPECT_EQ(service.stop(), 0);
        }
        // With an error code remove_all reports failure without throwing, so a failed cleanup does
        // not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so callers wrap the
    // call in ASSERT_NO_FATAL_FAILURE.
    void startService(ServiceProcess& s, const std::string& now) {
        ASSERT_TRUE(s.start(
            TOURNEY_SERVER,
            {"--db", db, "--config", (dir / "config.json").string(), "--fake-now", now, "--threads", "8"},
            (dir / "server.log").string()))
            << slurp(dir / "server.log");
    }

    // One tourney-cli run as the player `user`; the app secret comes from the environment.
    CliResult cli(const std::string& user, const std::string& args, const std::string& secret = kSecret) {
        // The pieces form one command line with a leading environment assignment. `args` goes in
        // unquoted, so a caller must quote a value that holds a space, as in 'Shell Cup'. The
        // assignment through the base type fills the inherited part of the result.
        CliResult r;
        static_cast<testsupport::ProcessRun&>(r) = testsupport::runCommand(
            "TOURNEY_APP_SECRET='" + secret + "' " + std::string(TOURNEY_CLI) +
                " --scheme http --host 127.0.0.1:" + std::to_string(service.port()) + " --game-id " +
                kGameId + " --user-id " + user + " --user-name " + user + " " + args,
            dir);
        return r;
    }
    // The id of the live test tournament `name` in the list as `user` sees it.
    std::string tournamentId(const std::string& user, const std::string& name) {
        // ADD_FAILURE does not end the test, so the empty id returned at the end must be checked
        // by the caller before use.
        auto r = cli(user, "list");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        for (const auto& t : r.record().value("tourneylist", json::array()))
            if (t["detail"].value("name", "") == name) return t["detail"].value("tourney_id", "");
        ADD_FAILURE() << "no " << name << " in " << r.out;
        return "";
    }
};

TEST_F(CliAgainstServerTest, PlaysATournamentFromTheCommandLine) {
    ASSERT_NO_FATAL_FAILURE(startService(service, "2026-03-10T12:00:00Z"));

    auto auth = cli("cli-a", "authenticate");
    ASSERT_EQ(auth.exitCode, 0) << auth.err;
    // The database is new, so this first sign-in must create the player.
    EXPECT_TRUE(auth.record().value("created", false));
    EXPECT_FALSE(auth.record().value("player_id", "").empty());
    // The secret must not show up in the command's output.
    EXPECT_EQ(auth.out.find(kSecret), std::string::npos);

    const std::string tid = tournamentId("cli-a", EndToEndFixture::templateName(1, 1));
    ASSERT_FALSE(tid.empty());
    auto join = cli("cli-a", "join " + tid);
    ASSERT_EQ(join.exitCode, 0) << join.err;
    const std::string lb = join.record().value("lb_id", "");
    ASSERT_FALSE(lb.empty()) << join.out;
    auto play = cli("cli-a", "play " + tid + " free");
    ASSERT_EQ(play.exitCode, 0) << play.err;
    // The service sends this counter as text but the score and rank as numbers. value() throws
    // when the stored type does not fit its default, so these checks cover the type too.
    EXPECT_EQ(play.record().value("attempt_done", ""), "1");
    auto submit = cli("cli-a", "submit " + lb + " 42 00:42");
    ASSERT_EQ(submit.exitCode, 0) << submit.err;
    EXPECT_EQ(submit.record().value("curr_score", 0), 42);
    EXPECT_EQ(submit.record().value("rank", 0), 1);
    // Read by cli-b, who has not joined: the board is open to other players and holds just the one
    // entry.
    auto board = cli("cli-b", "leaderboard " + lb);
    ASSERT_EQ(board.exitCode, 0) << board.err;
    ASSERT_EQ(board.record()["leaderboard"].size(), 1u) << board.out;
    EXPECT_EQ(board.record()["leaderboard"][0].value("display_score", ""), "00:42");
    EXPECT_EQ(board.record()["leaderboard"][0].value("player_name", ""), "cli-a");

    // The service's refusals: exit code 2 with the code and the service's words.
    auto again = cli("cli-a", "join " + tid);
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_NE(again.err.find("error 409: you have already joined this tournament"), std::string::npos)
        << again.err;
    auto missing = cli("cli-a", "leaderboard lb999999");
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("error 404: "), std::string::npos) << missing.err;
    auto badSecret = cli("cli-a", "list", "not-the-secret-0123456789");
    // A wrong secret ends with exit code 4, apart from the 2 of the refusals above, so a script
    // can tell the two cases apart.
    EXPECT_EQ(badSecret.exitCode, 4);
    EXPECT_NE(badSecret.err.find("error 401: invalid game id or app secret"), std::string::npos)
        << badSecret.err;

    // A friendly tournament: created by one, joined by code by the other.
    auto created = cli("cli-a", "create-friendly 'Shell Cup' 2 5");
    ASSERT_EQ(created.exitCode, 0) << created.err;
    const std::string fid = created.record().value("tourney_id", "");
    // The join code is looked up in the creator's private list by tournament id. Without a match
    // it stays empty and the length check below stops the test before cli-b tries to join.
    std::string code;
    for (const auto& t :
         json::parse(cli("cli-a", "list").out, nullptr, false).value("privatelist", json::array()))
        if (t["detail"].value("tourney_id", "") == fid) code = t["joined"].value("join_code", "");
    ASSERT_EQ(code.size(), 8u);
    auto joined = cli("cli-b", "join-friendly " + code);
    ASSERT_EQ(joined.exitCode, 0) << joined.err;
    EXPECT_EQ(joined.record()["leaderboard"][0].value("reward_amt", ""), "Shell Cup");
    auto fplay = cli("cli-b", "play-friendly " + fid);
    ASSERT_EQ(fplay.exitCode, 0) << fplay.err;
    EXPECT_EQ(fplay.record().value("total_attempt", ""), "2");
}

// Follows one player across a restart: two scores before it, then the completed list and the claim
// after it. Both starts use the same `db` and configuration, so what the second process knows must
// come from the store.
TEST_F(CliAgainstServerTest, TheServiceBinaryRestartsWithItsData) {
    ASSERT_NO_FATAL_FAILURE(startService(service, "2026-03-10T12:00:00Z"));
    const std::string tid = tournamentId("cli-r", EndToEndFixture::templateName(2, 0));
    ASSERT_FALSE(tid.empty());
    auto join = cli("cli-r", "join " + tid);
    ASSERT_EQ(join.exitCode, 0) << join.err;
    const std::string lb = join.record().value("lb_id", "");
    // Each submission is preceded by its own play. The scores fall from 300 to 200, so a best
    // score would give 300 and the latest 200; only a sum gives the 500 expected after the
    // restart.
    for (const char* score : {"300", "200"}) {
        ASSERT_EQ(cli("cli-r", "play " + tid).exitCode, 0);
        auto s = cli("cli-r", std::string("submit ") + lb + " " + score);
        ASSERT_EQ(s.exitCode, 0) << s.err;
    }
    EXPECT_EQ(service.stop(), 0) << "SIGTERM stops the service cleanly";

    // Restarted after the day ended: the sum is kept, the tournament is completed, its reward paid once.
    ASSERT_NO_FATAL_FAILURE(startService(service, "2026-03-11T00:10:00Z"));
    auto done = cli("cli-r", "completed 1");
    ASSERT_EQ(done.exitCode, 0) << done.err;
    ASSERT_EQ(done.record()["tourneylist"].size(), 1u) << done.out;
    EXPECT_EQ(done.record()["tourneylist"][0].value("score", 0), 500);
    EXPECT_EQ(done.record()["tourneylist"][0].value("rank", 0), 1);
    auto claim = cli("cli-r", "claim " + lb);
    ASSERT_EQ(claim.exitCode, 0) << claim.err;
    EXPECT_EQ(claim.record()["reward_info"]["virtual"].value("value", 0), 100);
    // The single reward was claimed just before, so claiming all finds nothing left and is refused
    // rather than paying again.
    auto twice = cli("cli-r", "claim all");
    EXPECT_EQ(twice.exitCode, 2);
    EXPECT_NE(twice.err.find("error 404: "), std::string::npos) << twice.err;
}

}  // namespace
}  // namespace e2e
