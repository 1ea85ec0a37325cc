#pragma once

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace tourney {

// One line per request: time, client address, method, path, status and milliseconds.
// Only the path is written (never the query, headers or body), so tokens and secrets
// cannot reach the log; values of "token", "refresh_token" and "appsecret" in any text
// passed through mask() are replaced by "***". Bytes a client sent that are control
// characters or not UTF-8 are written escaped (\xHH), so no request can forge a line.
// Request lines are collected and written at least every 100 ms (and when the log is
// closed); other messages are written at once.
class RequestLog {
public:
    explicit RequestLog(std::FILE* out);
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;
    ~RequestLog();

    void request(const std::string& remote, const std::string& method, const std::string& path, int status,
                 double milliseconds);
    void message(const std::string& text);
    // Writes what is collected now.
    void flush();
    static std::string mask(const std::string& text);
    static std::string escape(const std::string& text);

private:
    void flushLocked();

    std::FILE* out_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string pending_;
    bool stopping_ = false;
    std::thread flusher_;
};

}  // namespace tourney
