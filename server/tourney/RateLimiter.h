#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tourney {

// Counts failures (wrong credentials, unknown join codes) per key, such as a client address
// or a player, in fixed windows. A key with `limit` failures in its window is blocked until
// the window ends. Memory stays bounded: ended windows are dropped once many keys are held.
// The counts belong to this process: several instances behind a balancer each count their own.
class RateLimiter {
public:
    RateLimiter(int limit, int windowSeconds) : limit_(limit), window_(windowSeconds) {}

    // Seconds until `key` may try again (0: it may now).
    int blockedFor(const std::string& key, std::int64_t now);
    void fail(const std::string& key, std::int64_t now);

private:
    struct Window {
        std::int64_t start;
        int failures;
    };
    const int limit_;
    const int window_;
    std::mutex mutex_;
    std::unordered_map<std::string, Window> windows_;
};

}  // namespace tourney
