#include "tourney/RequestLog.h"

#include "tourney/UtcTime.h"

#include <chrono>
#include <regex>

namespace tourney {

namespace {
std::int64_t wallNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}
}  // namespace

std::string RequestLog::mask(const std::string& text) {
    if (text.find("token") == std::string::npos && text.find("appsecret") == std::string::npos) return text;
    static const std::regex secret(R"RE(("(?:token|refresh_token|appsecret)"\s*:\s*")[^"]*("))RE");
    static const std::regex param(R"RE(((?:^|[?&])(?:token|refresh_token|appsecret)=)[^&]*)RE");
    return std::regex_replace(std::regex_replace(text, secret, "$1***$2"), param, "$1***");
}

void RequestLog::request(const std::string& remote, const std::string& method, const std::string& path,
                         int status, double milliseconds) {
    if (!out_) return;
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.2f", milliseconds);
    const std::string line = UtcTime::format(wallNow()) + " " + remote + " " + method + " " + mask(path) +
                             " " + std::to_string(status) + " " + ms + "ms\n";
    std::lock_guard<std::mutex> lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fflush(out_);
}

void RequestLog::message(const std::string& text) {
    if (!out_) return;
    const std::string line = UtcTime::format(wallNow()) + " " + mask(text) + "\n";
    std::lock_guard<std::mutex> lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fflush(out_);
}

}  // namespace tourney
