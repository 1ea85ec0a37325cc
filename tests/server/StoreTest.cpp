#include "ServiceFixture.h"

#include "tourney/Database.h"
#include "tourney/SqliteDatabase.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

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

}  // namespace
}  // namespace tourney::test
