/*
 * Tests the service's building blocks directly, with no server running: time format, replay time
 * keys, configuration, the secret file, tokens, log escaping and masking, display names and schema
 * migrations. Many tests are tables of an input and its expected result, so a new rule usually
 * means a new row. The secret file and migration tests work in a fresh temporary directory, and
 * the migration test uses SQLite or PostgreSQL according to the store chosen for the run.
 */
#include "tourney/ApiError.h"
#include "tourney/Config.h"
#include "tourney/Crypto.h"
#include "tourney/Database.h"
#include "tourney/GameSecretFile.h"
#include "tourney/Migrations.h"
#include "tourney/ReplayValidator.h"
#include "tourney/RequestLog.h"
#include "tourney/UtcTime.h"
#include "tourney/Validation.h"

#include <gtest/gtest.h>

#include "PostgresCluster.h"

#include <sys/stat.h>

#include <filesystem>
#include <set>

namespace tourney {
namespace {

using nlohmann::json;

// mkdtemp writes the chosen name over the X characters, so the template has to be a writable local
// array; its text is copied into the returned string.
std::string tempDir() {
    char tmpl[] = "/tmp/tourney-unit-XXXXXX";
    return ::mkdtemp(tmpl);
}

TEST(UtcTimeTest, FormatsAndParsesTheWireForm) {
    EXPECT_EQ(UtcTime::format(0), "1970-01-01T00:00:00Z");
    // The year 2000 is divisible by 100 but still a leap year because 400 divides it. 951782400 is
    // 11016 days of 86400 seconds.
    EXPECT_EQ(UtcTime::format(951782400), "2000-02-29T00:00:00Z");
    for (const char* t : {"2026-03-10T12:00:00Z", "2024-02-29T23:59:59Z", "1999-12-31T00:00:01Z"})
        EXPECT_EQ(UtcTime::format(*UtcTime::parse(t)), t);
    // Each entry breaks the form in one way: a space for the T, no Z, 29 February in a common
    // year, month 13, hour 24, an offset instead of Z, and no text.
    for (const char* bad : {"2026-03-10 12:00:00Z", "2026-03-10T12:00:00", "2026-02-29T00:00:00Z",
                            "2026-13-01T00:00:00Z", "2026-03-10T24:00:00Z", "2026-03-10T12:00:00+01:00", ""})
        EXPECT_FALSE(UtcTime::parse(bad)) << bad;
}

// The flag tells the unit: true reads the key as milliseconds, false as seconds. "2/25" is
// therefore 2.25 seconds, or 2250 ms, with the slash taken as a decimal mark.
TEST(ReplayTimeKeyTest, DecimalKeysInAnyMark) {
    EXPECT_DOUBLE_EQ(*ReplayValidator::timeKeyMs("2500", true), 2500.0);
    EXPECT_DOUBLE_EQ(*ReplayValidator::timeKeyMs("1,5", false), 1500.0);
    EXPECT_DOUBLE_EQ(*ReplayValidator::timeKeyMs("2/25", false), 2250.0);
    // A mark needs digits on both sides and may occur once; signs, exponents and the 17-digit key
    // are refused too.
    for (const char* bad : {"", "-1", "1.", ".5", "1.2.3", "1e3", "12345678901234567"})
        EXPECT_FALSE(ReplayValidator::timeKeyMs(bad, true)) << bad;
}

TEST(ConfigTest, AGivenFileLaysOverTheDefaults) {
    const json base = Config::readFile(std::string(TOURNEY_TEST_ASSETS_DIR) + "/config.json");
    // The overlay names a single key inside limits, so this checks that merge goes into nested
    // objects instead of replacing them whole.
    const json merged =
        Config::merge(base, json::parse(R"({"games":[{"id":"g","app_secret":"0123456789abcdef"}],
                                                             "limits":{"leaderboard_size":7}})"));
    const Config c = Config::fromJson(merged);
    ASSERT_EQ(c.games.size(), 1u);
    EXPECT_EQ(c.limits.leaderboardSize, 7);
    EXPECT_EQ(c.limits.submitGraceSeconds, 300) << "keys not given keep their default";
    // These counts and the currency key come from the config.json in the test assets, so a change
    // to that file has to be followed here.
    EXPECT_EQ(c.tournaments.size(), 5u);
    EXPECT_EQ(c.duels.size(), 2u);
    EXPECT_EQ(c.currencies.at(0).key, "key_gems");
}

TEST(ConfigTest, MistakesAreNamed) {
    // Each faulty config is paired with a word its error message must contain. The last row gives
    // a tournament and a duel the same key: keys have to be unique across both lists, not just
    // within one.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {R"({"games":[{"id":"g","app_secret":"short"}]})", "16 characters"},
        {R"({"games":[{"id":"g","app_secret":"0123456789abcdef"},{"id":"g","app_secret":"0123456789abcdef"}]})",
         "twice"},
        {R"({"tournaments":[{"key":"a","sort_order":2}]})", "sort_order"},
        {R"({"tournaments":[{"key":"a","operator":4}]})", "operator"},
        {R"({"tournaments":[{"key":"a","anchor":"yesterday"}]})", "anchor"},
        {R"({"tournaments":[{"key":"a","entry_type":"paid"}]})", "paid"},
        {R"({"tournaments":[{"key":"a","rewards":[{"start":3,"end":1}]}]})", "end"},
        {R"({"duels":[{"key":"d"}]})", "prize"},
        {R"({"tournaments":[{"key":"a"}],"duels":[{"key":"a","rewards":[{"start":1}]}]})", "twice"},
    };
    for (const auto& [text, word] : cases) {
        try {
            Config::fromJson(json::parse(text));
            // Reached only when fromJson returned without throwing, so a mistake that goes
            // unnoticed fails the test.
            ADD_FAILURE() << "accepted " << text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(word), std::string::npos) << e.what();
        }
    }
}

// The first call writes the file and the second has to return the same secret from it; a new
// secret on each start would lock out clients set up with the old one.
TEST(GameSecretFileTest, CreatedOnceReadableByItsOwnerOnly) {
    const std::string dir = tempDir();
    const std::string path = GameSecretFile::pathFor(dir + "/t.db");
    bool created = false;
    const GameCredentials first = GameSecretFile::loadOrCreate(path, "local", created);
    EXPECT_TRUE(created);
    EXPECT_EQ(first.id, "local");
    EXPECT_GE(first.appSecret.size(), 43u);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // created is still true from the first call, so the check below also shows that loadOrCreate
    // sets the flag to false and does not merely leave it alone.
    const GameCredentials again = GameSecretFile::loadOrCreate(path, "local", created);
    EXPECT_FALSE(created);
    EXPECT_EQ(again.appSecret, first.appSecret);
    std::filesystem::remove_all(dir);
}

TEST(CryptoTest, TokensAreLongAndDistinct) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string t = Crypto::randomToken();
        EXPECT_EQ(t.size(), 43u);
        // insert reports false in second for a value already in the set, so one repeated token
        // among the 200 fails here.
        EXPECT_TRUE(seen.insert(t).second);
    }
    EXPECT_TRUE(Crypto::constantTimeEquals("abc", "abc"));
    EXPECT_FALSE(Crypto::constantTimeEquals("abc", "abd"));
    // Texts of different length compare as unequal even though one begins with the other.
    EXPECT_FALSE(Crypto::constantTimeEquals("abc", "abcd"));
}

// An escaped line break cannot start a forged log line. The backslash is escaped as well, so a
// request containing the literal text \x0d does not look like an escaped carriage return.
TEST(RequestLogTest, ControlAndNonUtf8BytesAreEscaped) {
    // The row with a NUL gives its length explicitly, because a plain literal would be cut off at
    // that byte.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/v1/leaderboard/lb1", "/v1/leaderboard/lb1"},
        {"/x\r\n2026-01-01T00:00:00Z 1.2.3.4 GET /forged 200 0.1ms",
         "/x\\x0d\\x0a2026-01-01T00:00:00Z 1.2.3.4 GET /forged 200 0.1ms"},
        {std::string("/a\0b", 4), "/a\\x00b"},
        {"/caf\xc3\xa9", "/caf\xc3\xa9"},       // valid UTF-8 stays
        {"/\xff\xfe", "/\\xff\\xfe"},           // not UTF-8
        {"/\xc0\xaf", "/\\xc0\\xaf"},           // an overlong form
        {"/\xed\xa0\x80", "/\\xed\\xa0\\x80"},  // a surrogate
        {"/back\\slash", "/back\\x5cslash"},    // the escape character itself
        {"/\x1b[31m", "/\\x1b[31m"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(RequestLog::escape(in), out) << in;
}

// A name needs at least one visible character. Zero-width characters are accepted beside letters,
// whereas direction overrides and isolates are refused even then, since they change how the
// surrounding text is shown.
TEST(ValidationTest, NamesMustShowSomethingAndKeepTheDirectionOfTheText) {
    // The literal before Bob is split because B is a hex digit and would be read as part of the
    // \x8b escape.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"Alice", true},
        {"Zoë ✓", true},
        {"\xe2\x80\x8b", false},              // U+200B zero width space only
        {"\xef\xbb\xbf\xe2\x80\x8b", false},  // U+FEFF and U+200B
        {"\xe2\x80\x8b"
         "Bob",
         true},  // a format character beside letters
        {"Eve\xe2\x80\xae"
         "gnp.exe",
         false},                                     // U+202E right-to-left override
        {"\xe2\x81\xa6x\xe2\x81\xa9", false},        // U+2066..U+2069 isolates
        {"\xe3\x80\x80\xc2\xa0", false},             // ideographic and no-break spaces
        {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", true},  // right-to-left letters are fine
    };
    for (const auto& [name, ok] : cases) {
        if (ok)
            EXPECT_NO_THROW(Validation::displayName(name, 24, "username")) << name;
        else
            EXPECT_THROW(Validation::displayName(name, 24, "username"), ApiError) << name;
    }
}

TEST(RequestLogTest, SecretsAreMasked) {
    // Only the value is replaced; spacing and the other fields stay as they were, so the line
    // remains readable.
    EXPECT_EQ(RequestLog::mask(R"({"appsecret": "s3cr3t", "token":"abc","x":"y"})"),
              R"({"appsecret": "***", "token":"***","x":"y"})");
    EXPECT_EQ(RequestLog::mask("/v1/x?token=abc&refresh_token=def&a=1"),
              "/v1/x?token=***&refresh_token=***&a=1");
    EXPECT_EQ(RequestLog::mask(R"({"refresh_token" :  "r1", "mytoken": "keep", "token":"t"})"),
              R"({"refresh_token" :  "***", "mytoken": "keep", "token":"***"})");
    // Key names are matched whole, so mytoken is kept. The first pair has no ? or & before it and
    // still has to be masked.
    EXPECT_EQ(RequestLog::mask("token=a&mytoken=b&appsecret=c"), "token=***&mytoken=b&appsecret=***");
}

// A database of this run's store: a file in `dir`, or a new database of the test cluster.
std::string storeLocation(const std::string& dir) {
    if (!test::testStoreIsPostgres()) return dir + "/t.db";
    std::string why;
    auto* cluster = test::PostgresCluster::shared(why);
    // Without a cluster the result is empty, which the caller takes as its cue to skip.
    return cluster ? cluster->createDatabase() : "";
}

TEST(MigrationsTest, ADatabaseOfANewerServiceIsRefused) {
    const std::string dir = tempDir();
    const std::string location = storeLocation(dir);
    if (location.empty()) GTEST_SKIP() << "PostgreSQL is not available";
    {
        // The handle is closed at the end of this block, so the check below opens the database
        // afresh, as a restarted service would.
        auto db = Database::open(location, {});
        Migrations::apply(*db);
        Migrations::apply(*db);  // nothing to do the second time
        EXPECT_EQ(db->write([](Database& d) { return d.schemaVersion(); }), Migrations::latestVersion());
        // One above the latest known version stands for a database that a newer release has
        // already migrated.
        db->write([](Database& d) { d.setSchemaVersion(Migrations::latestVersion() + 1); });
    }
    auto db = Database::open(location, {});
    // Going on with an unknown schema could damage its data, so apply has to throw.
    EXPECT_THROW(Migrations::apply(*db), std::runtime_error);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tourney
