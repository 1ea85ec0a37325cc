/*
 * Keeps one failure count and start time per key: fail() opens or restarts a window, and
 * blockedFor() only reads it.
 */
#include "tourney/RateLimiter.h"

namespace tourney {

int RateLimiter::blockedFor(const std::string& key, std::int64_t now) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = windows_.find(key);
    if (it == windows_.end() || now >= it->second.start + window_ || it->second.failures < limit_) return 0;
    return static_cast<int>(it->second.start + window_ - now);
}

void RateLimiter::fail(const std::string& key, std::int64_t now) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (windows_.size() > 100000)
        for (auto it = windows_.begin(); it != windows_.end();)
            it = now >= it->second.start + window_ ? windows_.erase(it) : std::next(it);
    auto& w = windows_[key];
    // A window of 60 seconds opened at 100 has ended at 160, so a failure then counts from one
    // again.
    if (w.failures == 0 || now >= w.start + window_) w = Window{now, 0};
    ++w.failures;
}

}  // namespace tourney
