#include "ServiceFixture.h"

#include "tourney/Database.h"
#include "tourney/SqliteDatabase.h"
#include "tourney/SqliteWalBuffer.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tourney::test {
namespace {

class StoreTest : public ServiceFixture {};

// Writes that never stop still let the log start over: it stays near its restart size
// instead of growing with everything ever written.
TEST_F(StoreTest, TheWriteAheadLogStaysBoundedUnderSustainedWrites) {
    if (onPostgres()) GTEST_SKIP() << "the write-ahead log file is SQLite's";
    auto db = Database::open(dbPath_, {});
    auto* sqlite = dynamic_cast<SqliteDatabase*>(db.get());
    ASSERT_NE(sqlite, nullptr);
    db->write([](Database& d) { d.exec("CREATE TABLE blobs (id INTEGER PRIMARY KEY, b BLOB)"); });
    constexpr int kWriters = 4, kEach = 48;  // 192 MiB written in all
    const std::string mib(1 << 20, 'x');
    std::atomic<std::int64_t> largest{0};
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        while (!done) {
            largest = std::max(largest.load(), sqlite->walBytes());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&] {
            for (int i = 0; i < kEach; ++i)
                db->write([&](Database& d) {
                    d.query("INSERT INTO blobs (b) VALUES (?1)").bindBlob(1, mib).run();
                });
        });
    for (auto& t : writers) t.join();
    done = true;
    watcher.join();
    std::printf("largest log seen: %.1f MiB for %d MiB written\n", static_cast<double>(largest) / (1 << 20),
                kWriters * kEach);
    EXPECT_LT(largest.load(), 64 << 20);
    EXPECT_EQ(db->read([](Database& d) {
        auto q = d.query("SELECT COUNT(*) FROM blobs");
        q.next();
        return q.integer(0);
    }),
              kWriters * kEach);
}

TEST_F(StoreTest, UnderLoadTheLogOfTheServiceStaysBounded) {
    if (onPostgres()) GTEST_SKIP() << "the write-ahead log file is SQLite's";
    startService(config(json{{"tournaments", json::array({json{{"key", "load"},
                                                               {"name", "Load"},
                                                               {"max_players", 1000},
                                                               {"max_entry_count", 1000000},
                                                               {"operator", 2},
                                                               {"metadata", {{"Race", "DriftOne"}}}}})}}));
    constexpr int kClients = 8;
    std::atomic<bool> stop{false};
    std::atomic<int> accepted{0};
    std::atomic<std::int64_t> largest{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            auto p = player("load-" + std::to_string(c));
            const std::string id = idOf(p->list().body, "Load");
            const std::string lb = p->join(id).body["lb_id"];
            while (!stop) {
                p->play(id);
                if (p->submit(lb, 10).status == 200) ++accepted;
            }
        });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(dbPath_ + "-wal", ec);
        if (!ec) largest = std::max<std::int64_t>(largest, static_cast<std::int64_t>(size));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stop = true;
    for (auto& t : clients) t.join();
    std::printf("%d submissions in 3 s, largest log %.1f MiB\n", accepted.load(),
                static_cast<double>(largest) / (1 << 20));
    EXPECT_GT(accepted.load(), 0);
    EXPECT_LT(largest.load(), 64 << 20);
}

TEST_F(StoreTest, ASecondServiceOnTheSameFileIsRefused) {
    if (onPostgres()) GTEST_SKIP() << "several services on one PostgreSQL database is the point of it";
    startService(config());
    ServerOptions o;
    o.dbPath = dbPath_;
    o.config = config();
    o.log = nullptr;
    try {
        Server second(std::move(o));
        ADD_FAILURE() << "a second service opened the same file";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("in use by another service"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(dbPath_), std::string::npos) << e.what();
    }
    auto p = player("device-a");
    EXPECT_EQ(p->get("/healthcheck").status, 200) << "the first one goes on";
    stopService();
    ServerOptions again;
    again.dbPath = dbPath_;
    again.config = config();
    again.log = nullptr;
    EXPECT_NO_THROW(Server third(std::move(again))) << "the lock goes with the service";
}

// The writer's log writes are gathered per transaction: a commit is in the file as soon as the
// write returns, seen by connections of other file layers and kept by a process that dies
// without closing anything, whatever the transaction's size. A write that fails in a shared
// transaction is undone to its savepoint; had SQLite already written pages of that transaction
// to the log (its page cache too small), every later commit would be lost with the process
// (the log's checksums broke there).
TEST_F(StoreTest, ACommitIsInTheFileWhenTheWriteReturnsWhateverItsSize) {
    if (onPostgres()) GTEST_SKIP() << "about the SQLite file and its log";
    auto countBeside = [&](const char* sql) {
        sqlite3* other = nullptr;
        std::int64_t n = -1;
        if (sqlite3_open_v2(dbPath_.c_str(), &other, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(other, sql, -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                n = sqlite3_column_int64(st, 0);
            sqlite3_finalize(st);
        }
        sqlite3_close(other);
        return n;
    };
    const std::string big(6 << 20, 'b');  // more than is ever gathered at once
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit codes say which step went wrong; the process ends without closing the store.
        auto db = Database::open(dbPath_, {});
        db->write([](Database& d) { d.exec("CREATE TABLE rows (id INTEGER PRIMARY KEY, b BLOB)"); });
        for (int i = 0; i < 20; ++i) {
            db->write([&](Database& d) {
                for (int k = 0; k <= i; ++k)
                    d.query("INSERT INTO rows (b) VALUES (?1)").bindBlob(1, std::string(100 * k, 'r')).run();
            });
            if (countBeside("SELECT COUNT(*) FROM rows") != (i + 1) * (i + 2) / 2) ::_exit(10);
        }
        db->write([&](Database& d) { d.query("INSERT INTO rows (b) VALUES (?1)").bindBlob(1, big).run(); });
        if (countBeside("SELECT MAX(length(b)) FROM rows") != static_cast<std::int64_t>(big.size()))
            ::_exit(11);
        // Run again with savepoints (the pragma counts as a change), with a page cache far
        // smaller than the transaction.
        try {
            db->write([&](Database& d) {
                d.exec("PRAGMA cache_size=4");
                for (int k = 0; k < 400; ++k)
                    d.query("INSERT INTO rows (b) VALUES (?1)").bindBlob(1, std::string(4000, 'u')).run();
                throw std::invalid_argument("undone");
            });
            ::_exit(12);
        } catch (const std::invalid_argument&) {
        }
        db->write([](Database& d) { d.exec("INSERT INTO rows (b) VALUES (x'00')"); });
        if (countBeside("SELECT COUNT(*) FROM rows") != 212) ::_exit(13);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "failed step (see the exit codes above)";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath_.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
    sqlite3_finalize(st);
    sqlite3_close(db);
    EXPECT_EQ(countBeside("SELECT COUNT(*) FROM rows"), 212);
    EXPECT_EQ(countBeside("SELECT COUNT(*) FROM rows WHERE length(b) = 4000"), 0) << "the failed transaction";
}

// The file layer on its own, under a connection that does write pages of an open transaction
// to the log (a tiny page cache) and then changes them again: SQLite writes those frames again
// and, after the transaction's last frame, rewrites the checksums that follow. All of it is in
// the file when the commit returns, so a process that dies there loses nothing.
TEST_F(StoreTest, TheLogLayerLeavesNothingUnwrittenWhenSQLiteWritesFramesAgain) {
    if (onPostgres()) GTEST_SKIP() << "about the SQLite file and its log";
    ASSERT_NE(walBufferVfsName(), nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(dbPath_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            walBufferVfsName()))
            ::_exit(10);
        auto run = [&](const std::string& sql) {
            if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) ::_exit(11);
        };
        run("PRAGMA page_size=1024; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
            "PRAGMA wal_autocheckpoint=0; CREATE TABLE rows (id INTEGER PRIMARY KEY, n INTEGER, b BLOB)");
        run("PRAGMA cache_size=4");
        for (int round = 0; round < 3; ++round) {
            run("BEGIN");
            for (int k = 0; k < 300; ++k) run("INSERT INTO rows (n, b) VALUES (0, zeroblob(300))");
            run("UPDATE rows SET n = n + 1");  // pages already in the log, changed again
            run("COMMIT");
        }
        ::_exit(0);  // without closing
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath_.c_str(), &db), SQLITE_OK);
    auto one = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        std::string v = "none";
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            v = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        return v;
    };
    EXPECT_EQ(one("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(one("SELECT COUNT(*) FROM rows"), "900");
    EXPECT_EQ(one("SELECT SUM(n) FROM rows"), std::to_string(300 * 3 + 300 * 2 + 300 * 1));
    sqlite3_close(db);
}

// Many writers at once: they share transactions, yet each gets its own result, and one that
// fails is undone alone while the others around it are kept.
TEST_F(StoreTest, WritesAtOnceEachGetTheirOwnResultAndAFailureIsUndoneAlone) {
    auto db = Database::open(dbPath_, {});
    db->write([](Database& d) {
        d.exec(
            d.kind() == Database::Kind::Postgres
                ? "CREATE TABLE marks (id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, writer BIGINT)"
                : "CREATE TABLE marks (id INTEGER PRIMARY KEY, writer INTEGER)");
    });
    constexpr int kWriters = 48, kEach = 40;
    std::atomic<int> failures{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            for (int i = 0; i < kEach; ++i) {
                const bool fails = i % 10 == 3;
                try {
                    const std::int64_t id = db->write([&](Database& d) {
                        auto q = d.query("INSERT INTO marks (writer) VALUES (?1) RETURNING id");
                        q.bind(1, w);
                        q.next();
                        const std::int64_t inserted = q.integer(0);
                        if (fails) throw std::invalid_argument("writer " + std::to_string(w));
                        return inserted;
                    });
                    const std::int64_t owner = db->read([&](Database& d) {
                        auto q = d.query("SELECT writer FROM marks WHERE id = ?1");
                        q.bind(1, id);
                        return q.next() ? q.integer(0) : -1;
                    });
                    EXPECT_EQ(owner, w) << "a reply names its own row, committed before the reply";
                } catch (const std::invalid_argument& e) {
                    EXPECT_TRUE(fails);
                    EXPECT_EQ(std::string(e.what()), "writer " + std::to_string(w)) << "its own failure only";
                    ++failures;
                }
            }
        });
    for (auto& t : writers) t.join();
    EXPECT_EQ(failures.load(), kWriters * (kEach / 10));
    const auto rows = db->read([](Database& d) {
        std::vector<std::int64_t> perWriter(kWriters, 0);
        auto q = d.query("SELECT writer, COUNT(*) FROM marks GROUP BY writer");
        while (q.next()) perWriter[static_cast<std::size_t>(q.integer(0))] = q.integer(1);
        return perWriter;
    });
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(rows[static_cast<std::size_t>(w)], kEach - kEach / 10) << "writer " << w;
}

// A read does not wait for a write in progress: it sees the last commit meanwhile.
TEST_F(StoreTest, ReadsGoOnWhileAWriteIsInProgress) {
    auto db = Database::open(dbPath_, {});
    db->write([](Database& d) {
        d.exec("CREATE TABLE counter (n INTEGER NOT NULL)");
        d.exec("INSERT INTO counter (n) VALUES (1)");
    });
    auto readCounter = [&] {
        return db->read([](Database& d) {
            auto q = d.query("SELECT n FROM counter");
            q.next();
            return q.integer(0);
        });
    };
    std::promise<void> inside, release;
    auto writing = std::async(std::launch::async, [&] {
        db->write([&](Database& d) {
            d.exec("UPDATE counter SET n = 2");
            inside.set_value();
            release.get_future().wait();
        });
    });
    inside.get_future().wait();
    auto reading = std::async(std::launch::async, readCounter);
    const bool readFinished = reading.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    release.set_value();
    writing.get();
    ASSERT_TRUE(readFinished) << "the read waited for the write";
    EXPECT_EQ(reading.get(), 1) << "the uncommitted change is not seen";
    EXPECT_EQ(readCounter(), 2) << "the commit is seen once the write has returned";
}

// Writes queued together share one transaction. However a write fails (before it changed
// anything, after changing rows, after a change that matched no row, after changing the
// schema), it is undone alone: the writes before and after it in the same transaction are
// kept, and each caller gets its own result or failure.
TEST_F(StoreTest, AWriteFailingInASharedTransactionIsUndoneAloneHoweverItFails) {
    auto db = Database::open(dbPath_, {});
    db->write([](Database& d) {
        d.exec(d.kind() == Database::Kind::Postgres
                   ? "CREATE TABLE marks (name TEXT PRIMARY KEY, n BIGINT)"
                   : "CREATE TABLE marks (name TEXT PRIMARY KEY, n INTEGER)");
    });
    struct Case {
        const char* name;
        std::function<void(Database&)> beforeFailing;
        const char* absentTable;  // a table the failing write made, or nullptr
    };
    const std::vector<Case> cases = {
        {"before any change", [](Database&) {}, nullptr},
        {"after inserting a row",
         [](Database& d) { d.query("INSERT INTO marks (name, n) VALUES ('failed', 1)").run(); }, nullptr},
        {"after an update that matched nothing",
         [](Database& d) { d.query("UPDATE marks SET n = n + 1 WHERE name = 'nobody'").run(); }, nullptr},
        {"after creating a table (exec)",
         [](Database& d) { d.exec("CREATE TABLE made_by_exec (x INTEGER)"); }, "made_by_exec"},
        {"after creating a table (statement)",
         [](Database& d) { d.query("CREATE TABLE made_by_statement (x INTEGER)").run(); },
         "made_by_statement"},
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(cases[c].name);
        const std::string tag = std::to_string(c);
        // A write holds the writer while the others queue, so that they share the next transaction.
        std::promise<void> inside, release;
        auto holding = std::async(std::launch::async, [&] {
            db->write([&](Database&) {
                inside.set_value();
                release.get_future().wait();
            });
        });
        inside.get_future().wait();
        auto mark = [&](const std::string& name) {
            return std::async(std::launch::async, [&, name] {
                return db->write([&](Database& d) {
                    d.query("INSERT INTO marks (name, n) VALUES (?1, 1)").bind(1, name).run();
                    return name;
                });
            });
        };
        auto first = mark("first-" + tag);
        auto failing = std::async(std::launch::async, [&] {
            db->write([&](Database& d) {
                cases[c].beforeFailing(d);
                throw std::invalid_argument("failing " + tag);
            });
        });
        auto second = mark("second-" + tag);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release.set_value();
        holding.get();
        EXPECT_EQ(first.get(), "first-" + tag);
        EXPECT_EQ(second.get(), "second-" + tag);
        try {
            failing.get();
            ADD_FAILURE() << "the failing write returned";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), "failing " + tag);
        }
        const auto names = db->read([](Database& d) {
            std::vector<std::string> out;
            auto q = d.query("SELECT name FROM marks ORDER BY name");
            while (q.next()) out.push_back(q.text(0));
            return out;
        });
        std::vector<std::string> expected;
        for (std::size_t k = 0; k <= c; ++k) {
            expected.push_back("first-" + std::to_string(k));
            expected.push_back("second-" + std::to_string(k));
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected) << "the failing write's row is gone, the others are kept";
        if (cases[c].absentTable) {
            const std::string table = cases[c].absentTable;
            EXPECT_THROW(db->read([&](Database& d) { d.query("SELECT COUNT(*) FROM " + table).run(); }),
                         std::exception)
                << "the failing write's table is gone";
        }
    }
}

}  // namespace
}  // namespace tourney::test
