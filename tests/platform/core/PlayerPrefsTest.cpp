/*
 * Checks PlayerPrefs, a static key-value store, against its memory, SQLite file and custom
 * backends. Because its state is shared by the whole process, the fixture returns it to memory
 * around each test. The persistence tests follow one path: open a file with UseFile, write, switch
 * to memory to let go of the file, then open it again and read. Others damage the file first, kill
 * a writing process, or plug in a store that refuses writes, and inspect the captured log for
 * errors. LogCapture has to exist before the call whose messages are counted.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>

#include "ServicesTestSupport.h"
#include "platform/core/PlayerPrefs.h"

using namespace engine;
using servicestest::LogCapture;
using servicestest::TempDir;

namespace {

// Reads the file as raw bytes, with no newline translation, so that two copies can be compared
// exactly. A file that cannot be opened yields no bytes.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. Opening it is enough to create it, even if no bytes follow.
void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Files in `dir` whose name starts with `prefix` (the moved-aside copies of a store).
std::vector<std::string> filesStartingWith(const std::filesystem::path& dir, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        // Searching backwards from position 0 can match only at the start of the name, which makes
        // this a prefix test.
        if (name.rfind(prefix, 0) == 0) out.push_back(e.path().string());
    }
    return out;
}

class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerPrefs::UseMemory(); }
    // Runs before the members are destroyed, so the file store is dropped while its folder still
    // exists.
    void TearDown() override { PlayerPrefs::UseMemory(); }
    TempDir dir;
    // Built from `dir`, so it must stay declared after it.
    std::string path = dir.file("prefs.sqlite");
};

TEST_F(PlayerPrefsTest, DefaultsTypesAndHasKey) {
    PlayerPrefs::SetInt("coins", 250);
    PlayerPrefs::SetString("name", "Kaya");
    PlayerPrefs::SetFloat("volume", 0.25f);

    struct Case {
        const char* key;
        bool has;
        int asInt;
        std::string asString;
        float asFloat;
    };
    // Reads with defaults -1 / "none" / -2.5: a key of another type reads as absent.
    const Case cases[] = {
        {"coins", true, 250, "none", -2.5f},
        {"name", true, -1, "Kaya", -2.5f},
        {"volume", true, -1, "none", 0.25f},
        {"never written", false, -1, "none", -2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(PlayerPrefs::HasKey(c.key), c.has);
        EXPECT_EQ(PlayerPrefs::GetInt(c.key, -1), c.asInt);
        EXPECT_EQ(PlayerPrefs::GetString(c.key, "none"), c.asString);
        EXPECT_EQ(PlayerPrefs::GetFloat(c.key, -2.5f), c.asFloat);
    }
    // Implicit defaults: 0, empty, 0.
    EXPECT_EQ(PlayerPrefs::GetInt("never written"), 0);
    EXPECT_EQ(PlayerPrefs::GetString("never written"), "");
    EXPECT_EQ(PlayerPrefs::GetFloat("never written"), 0.0f);

    // The last Set decides the type.
    PlayerPrefs::SetString("coins", "many");
    // The old 250 is gone and not merely hidden: the key now holds text, so an integer read falls
    // back to the default 7.
    EXPECT_EQ(PlayerPrefs::GetInt("coins", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetString("coins"), "many");

    PlayerPrefs::DeleteKey("coins");
    EXPECT_FALSE(PlayerPrefs::HasKey("coins"));
    EXPECT_TRUE(PlayerPrefs::HasKey("name"));
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("name"));
    EXPECT_TRUE(PlayerPrefs::Snapshot().empty());
}

TEST_F(PlayerPrefsTest, FileStoreKeepsValuesAndTypesAcrossReopen) {
    LogCapture log;
    ASSERT_TRUE(PlayerPrefs::UseFile(path));
    // The length is given explicitly, because building from the literal alone would stop at the
    // zero byte and keep just "a".
    const std::string nul("a\0b", 3);
    PlayerPrefs::SetInt("max", INT_MAX);
    PlayerPrefs::SetInt("min", INT_MIN);
    PlayerPrefs::SetInt("car3skin0", 2);
    // 0.1f has no exact binary form, and the reread below compares with ==, so the store must
    // return the very same float without rounding through short decimal text.
    PlayerPrefs::SetFloat("volume", 0.1f);
    PlayerPrefs::SetString("empty", "");
    PlayerPrefs::SetString("unicode", "\xC5\x9F\x6F\x66\xC3\xB6r \xF0\x9F\x9A\x97");
    PlayerPrefs::SetString("with nul", nul);
    // Quotes and SQL words in a key must be stored as plain data. If they were pasted into a
    // statement they would end the string early.
    PlayerPrefs::SetString("it's \"quoted\"; DROP TABLE prefs", "x");
    PlayerPrefs::SetInt("changed type", 5);
    PlayerPrefs::SetString("changed type", "five");
    PlayerPrefs::SetInt("deleted", 1);
    PlayerPrefs::DeleteKey("deleted");
    EXPECT_EQ(PlayerPrefs::storeDescription(), path);

    // Leaves the file and its loaded values behind. The check on the next line proves that what is
    // read after reopening comes from disk.
    PlayerPrefs::UseMemory();
    EXPECT_FALSE(PlayerPrefs::HasKey("max"));
    ASSERT_TRUE(PlayerPrefs::UseFile(path));

    EXPECT_EQ(PlayerPrefs::GetInt("max"), INT_MAX);
    EXPECT_EQ(PlayerPrefs::GetInt("min"), INT_MIN);
    EXPECT_EQ(PlayerPrefs::GetInt("car3skin0"), 2);
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.1f);
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    EXPECT_EQ(PlayerPrefs::GetString("empty", "default"), "");
    EXPECT_EQ(PlayerPrefs::GetString("unicode"), "\xC5\x9F\x6F\x66\xC3\xB6r \xF0\x9F\x9A\x97");
    EXPECT_EQ(PlayerPrefs::GetString("with nul"), nul);
    EXPECT_EQ(PlayerPrefs::GetString("it's \"quoted\"; DROP TABLE prefs"), "x");
    EXPECT_EQ(PlayerPrefs::GetInt("changed type", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("changed type"), "five");
    EXPECT_FALSE(PlayerPrefs::HasKey("deleted"));
    // Eleven keys less the one deleted would be wrong to expect here: ten names were written,
    // "changed type" counts once despite two writes, and "deleted" is gone, which leaves nine.
    EXPECT_EQ(PlayerPrefs::Snapshot().size(), 9u);

    // The wipe must reach the file too, so the store is reopened once more before looking.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::UseMemory();
    ASSERT_TRUE(PlayerPrefs::UseFile(path));
    EXPECT_TRUE(PlayerPrefs::Snapshot().empty());
    EXPECT_EQ(log.count(LogType::Error), 0u);
}

TEST_F(PlayerPrefsTest, FileStoreCreatesMissingFolders) {
    // None of the three folders exists yet, so UseFile has to create the whole chain.
    const std::string nested = dir.file("a/b/c/prefs.sqlite");
    ASSERT_TRUE(PlayerPrefs::UseFile(nested));
    PlayerPrefs::SetInt("k", 1);
    PlayerPrefs::UseMemory();
    ASSERT_TRUE(PlayerPrefs::UseFile(nested));
    EXPECT_EQ(PlayerPrefs::GetInt("k"), 1);
}

// A child process writes values through the file store and reports each commit over a pipe;
// the parent kills it with SIGKILL right after a report, then reopens the file: every value
// reported as committed must be there.
TEST_F(PlayerPrefsTest, CommittedWritesSurviveKilledProcess) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child stays inside this branch until it is killed or calls _exit, which skips the test
    // framework's cleanup and the destructors of objects copied from the parent.
    if (pid == 0) {
        close(fds[0]);
        if (!PlayerPrefs::UseFile(path)) _exit(2);
        for (std::int32_t i = 0;; ++i) {
            PlayerPrefs::SetInt("int" + std::to_string(i), i * 7);
            PlayerPrefs::SetString("text" + std::to_string(i), "value " + std::to_string(i));
            PlayerPrefs::SetInt("last", i);
            // The number is sent only after all three writes of the round have returned, so
            // receiving i tells the parent that round i is committed. Were it sent earlier, a
            // missing value would prove nothing.
            if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(3);
        }
    }
    // The parent must close its own copy of the write end. Otherwise read would keep waiting if
    // the child died early, instead of reporting the end of the pipe.
    close(fds[1]);
    // Starts at -1, meaning no round reported. The loop ends at round 400, or sooner if the pipe
    // closes.
    std::int32_t reported = -1, n = 0;
    while (reported < 400 && read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) reported = n;
    // SIGKILL cannot be caught, so the child gets no chance to flush or close its store.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(fds[0]);
    // A normal exit means the child failed by itself: status 2 if the store did not open, 3 if a
    // report could not be sent.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited early with " << WEXITSTATUS(status);
    ASSERT_EQ(WTERMSIG(status), SIGKILL);
    ASSERT_GE(reported, 400);

    LogCapture log;
    ASSERT_TRUE(PlayerPrefs::UseFile(path));
    EXPECT_EQ(log.count(LogType::Error), 0u);
    // The child may have got further between its last report being read and the kill, so "last"
    // can exceed the reported round but must not fall short of it.
    EXPECT_GE(PlayerPrefs::GetInt("last", -1), reported);
    for (std::int32_t i = 0; i <= reported; ++i) {
        ASSERT_EQ(PlayerPrefs::GetInt("int" + std::to_string(i), -1), i * 7) << i;
        ASSERT_EQ(PlayerPrefs::GetString("text" + std::to_string(i)), "value " + std::to_string(i)) << i;
    }
}

// Files that cannot be read as a store are moved aside, not overwritten, with one error line
// naming both paths; a fresh store then works and persists.
TEST_F(PlayerPrefsTest, UnreadableFileIsMovedAsideAndFreshStoreStarts) {
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
    };
    const Case cases[] = {
        {"garbage bytes",
         [](const std::string& p) {
             // A fixed seed produces the same garbage on each run, so a failure can be repeated.
             std::mt19937 g(42);
             std::string bytes(8192, '\0');
             for (char& c : bytes) c = static_cast<char>(g() & 0xff);
             writeAll(p, bytes);
         }},
        {"truncated store",
         [](const std::string& p) {
             // Builds a real store with 3000 values of 100 characters, at least 300,000 bytes, so
             // cutting it in half removes actual data.
             PlayerPrefs::UseFile(p);
             for (int i = 0; i < 3000; ++i)
                 PlayerPrefs::SetString("key" + std::to_string(i),
                                        std::string(100, static_cast<char>('a' + i % 26)));
             // Lets go of the file before it is cut, so the store is not open while its content
             // changes underneath.
             PlayerPrefs::UseMemory();
             std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
         }},
        {"foreign database",
         [](const std::string& p) {
             // This is a valid SQLite file that even has a table called prefs, but with other
             // columns. Neither a readable database nor a matching table name is enough to accept
             // it.
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE prefs(a, b); INSERT INTO prefs VALUES(1, 2)", nullptr, nullptr,
                          nullptr);
             sqlite3_close(db);
         }},
        {"folder in the way",
         [](const std::string& p) { std::filesystem::create_directories(p + "/inner"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so the moved copies counted below cannot come from an
        // earlier case.
        TempDir caseDir;
        const std::string p = caseDir.file("prefs.sqlite");
        c.make(p);
        // The kind and content are noted before UseFile, which moves the original away from this
        // path. A folder has no bytes to compare, so only its kind is checked later.
        const bool wasDirectory = std::filesystem::is_directory(p);
        const std::string before = wasDirectory ? std::string() : readAll(p);

        LogCapture log;
        // Opening still succeeds: the bad file costs the old values, not the ability to store new
        // ones.
        ASSERT_TRUE(PlayerPrefs::UseFile(p));
        EXPECT_TRUE(PlayerPrefs::Snapshot().empty());

        const auto aside = filesStartingWith(caseDir.path(), "prefs.sqlite.corrupt-");
        ASSERT_EQ(aside.size(), 1u);
        if (wasDirectory)
            EXPECT_TRUE(std::filesystem::is_directory(aside[0]));
        else
            EXPECT_TRUE(readAll(aside[0]) == before) << "the moved file differs from the original";

        ASSERT_EQ(log.count(LogType::Error), 1u);
        const std::string& line = log.lines.back().text;
        EXPECT_NE(line.find("unreadable"), std::string::npos) << line;
        EXPECT_NE(line.find(p), std::string::npos) << line;
        EXPECT_NE(line.find(aside[0]), std::string::npos) << line;
        EXPECT_NE(line.find("fresh store"), std::string::npos) << line;

        PlayerPrefs::SetInt("after", 9);
        PlayerPrefs::UseMemory();
        ASSERT_TRUE(PlayerPrefs::UseFile(p));
        EXPECT_EQ(PlayerPrefs::GetInt("after"), 9);
        // Still one error after reopening, so the fresh store is accepted without complaint.
        EXPECT_EQ(log.count(LogType::Error), 1u);
        // Drops the file store before this case's folder is destroyed and the next case begins.
        PlayerPrefs::UseMemory();
    }
}

TEST_F(PlayerPrefsTest, EmptyFileIsAFreshStoreNotACorruptOne) {
    writeAll(path, "");
    LogCapture log;
    ASSERT_TRUE(PlayerPrefs::UseFile(path));
    PlayerPrefs::SetInt("k", 3);
    EXPECT_EQ(log.count(LogType::Error), 0u);
    EXPECT_TRUE(filesStartingWith(dir.path(), "prefs.sqlite.corrupt-").empty());
}

TEST_F(PlayerPrefsTest, SecondCorruptionInTheSameSecondGetsItsOwnName) {
    LogCapture log;
    for (int round = 0; round < 2; ++round) {
        PlayerPrefs::UseMemory();
        // In the second round this overwrites the fresh store made in the first, so there is a new
        // bad file to move aside.
        writeAll(path, std::string(4096, 'x'));
        ASSERT_TRUE(PlayerPrefs::UseFile(path));
    }
    // If both copies took the same name, the later would replace the earlier and only one would be
    // found.
    EXPECT_EQ(filesStartingWith(dir.path(), "prefs.sqlite.corrupt-").size(), 2u);
}

TEST_F(PlayerPrefsTest, StoreThatCannotBeCreatedFallsBackToMemoryWithAnError) {
    // A regular file stands where a folder is needed, so the path below it cannot be created.
    writeAll(dir.file("file"), "not a folder");
    LogCapture log;
    EXPECT_FALSE(PlayerPrefs::UseFile(dir.file("file/prefs.sqlite")));
    ASSERT_EQ(log.count(LogType::Error), 1u);
    EXPECT_NE(log.lines.back().text.find("will not be kept"), std::string::npos);
    PlayerPrefs::SetInt("k", 1);  // memory still works
    EXPECT_EQ(PlayerPrefs::GetInt("k"), 1);
    EXPECT_EQ(PlayerPrefs::storeDescription(), "");
}

// A store whose writes can be switched to fail, recording what was committed.
class FlakyStore : public PrefsStore {
public:
    // Both pointers are borrowed. The test keeps the map and the switch, so it can change the
    // outcome and inspect commits after handing the store over.
    explicit FlakyStore(PrefMap* committed, bool* failing) : committed_(committed), failing_(failing) {}
    std::string describe() const override { return "flaky store"; }
    PrefMap loadAll() override { return *committed_; }
    bool put(const std::string& key, const PrefValue& value) override {
        // A refused write leaves the committed map untouched, so the map shows exactly what was
        // accepted.
        if (*failing_) return false;
        (*committed_)[key] = value;
        return true;
    }
    bool erase(const std::string& key) override {
        if (*failing_) return false;
        committed_->erase(key);
        return true;
    }
    bool eraseAll() override {
        if (*failing_) return false;
        committed_->clear();
        return true;
    }
    std::string lastError() const override { return "disk I/O error"; }

private:
    PrefMap* committed_;
    bool* failing_;
};

TEST_F(PlayerPrefsTest, RefusedWritesAreLoggedKeptAndWrittenAtSave) {
    PrefMap committed{{"old", PrefValue(1)}, {"gone", PrefValue(2)}};
    bool failing = false;
    PlayerPrefs::UseStore(std::make_unique<FlakyStore>(&committed, &failing));
    EXPECT_EQ(PlayerPrefs::GetInt("old"), 1);

    LogCapture log;
    failing = true;
    PlayerPrefs::SetInt("coins", 300);
    PlayerPrefs::DeleteKey("gone");
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 300);  // the game still sees its value
    // The two are the new value of "coins" and the removal of "gone". A refused deletion must be
    // remembered as well, or the key would return on the next load.
    EXPECT_EQ(PlayerPrefs::unsavedCount(), 2u);
    ASSERT_EQ(log.count(LogType::Error), 2u);
    EXPECT_NE(log.lines[0].text.find("'coins'"), std::string::npos);
    EXPECT_NE(log.lines[0].text.find("disk I/O error"), std::string::npos);
    // Save tries the pending changes again and reports failure while the store still refuses them.
    EXPECT_FALSE(PlayerPrefs::Save());

    failing = false;
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(PlayerPrefs::unsavedCount(), 0u);
    EXPECT_EQ(std::get<int>(committed.at("coins")), 300);
    EXPECT_EQ(committed.count("gone"), 0u);

    // A refused DeleteAll is retried as a whole, keeping values set after it.
    failing = true;
    PlayerPrefs::DeleteAll();
    failing = false;
    PlayerPrefs::SetString("after", "kept");
    EXPECT_TRUE(PlayerPrefs::Save());
    // Without the retried wipe, "old" and "coins" would remain and the size would be 3. If the
    // wipe were applied last, "after" would be lost and the size would be 0.
    EXPECT_EQ(committed.size(), 1u);
    EXPECT_EQ(std::get<std::string>(committed.at("after")), "kept");
}

}  // namespace
