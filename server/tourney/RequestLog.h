#pragma once

#include <cstdio>
#include <mutex>
#include <string>

namespace tourney {

// One line per request: time, client address, method, path, status and milliseconds.
// Only the path is written (never the query, headers or body), so tokens and secrets
// cannot reach the log; values of "token", "refresh_token" and "appsecret" in any text
// passed through mask() are replaced by "***".
class RequestLog {
public:
    explicit RequestLog(std::FILE* out) : out_(out) {}

    void request(const std::string& remote, const std::string& method, const std::string& path, int status,
                 double milliseconds);
    void message(const std::string& text);
    static std::string mask(const std::string& text);

private:
    std::FILE* out_;
    std::mutex mutex_;
};

}  // namespace tourney
