/*
 * Builds masked and escaped log lines and appends them to one buffer, which is written out in
 * batches. Callers and a background thread share that buffer under one mutex; the thread empties
 * it at short intervals, request() when it has grown large and message() at once. Text goes
 * through mask() before escape(), since escape() rewrites the tabs and line ends that mask() skips
 * around a colon. With a null output the thread is not started and nothing is collected.
 */
#include "tourney/RequestLog.h"

#include "tourney/UtcTime.h"

#include <chrono>

namespace tourney {

namespace {
std::int64_t wallNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// 65536 bytes: a busy log is written when it reaches this size, without waiting for the thread.
constexpr std::size_t kFlushBytes = 64 << 10;

// The length of the valid UTF-8 sequence at s[i] (no overlong forms, no surrogates), or 0.
std::size_t utf8Length(const std::string& s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    std::uint32_t cp = 0;
    // C0, C1 and F5 upward are left out, as they can begin no valid sequence. For C3 A9 the first
    // byte leaves 3, and 3 shifted by 6 plus 29 hex gives E9 hex.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Two-byte forms need no test here, because their smallest, C2 80, already gives 80 hex; E0 80
    // 80 would give 0 and is refused as overlong.
    if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    return n;
}
}  // namespace

RequestLog::RequestLog(std::FILE* out) : out_(out) {
    if (out_)
        flusher_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            while (!stopping_) {
                // Waiting releases the mutex, so lines can be added meanwhile. An early wake-up
                // only writes sooner, and a stop is seen by the loop's test.
                wake_.wait_for(lock, std::chrono::milliseconds(100));
                flushLocked();
            }
        });
}

RequestLog::~RequestLog() {
    if (flusher_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Set under the mutex so that the thread cannot miss it between its test and its wait.
            stopping_ = true;
        }
        wake_.notify_all();
        flusher_.join();
    }
    flush();
}

std::string RequestLog::mask(const std::string& text) {
    if (text.find("token") == std::string::npos && text.find("appsecret") == std::string::npos) return text;
    static const std::string names[] = {"token", "refresh_token", "appsecret"};
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    auto skipSpace = [&](std::size_t k) {
        while (k < text.size() && (text[k] == ' ' || text[k] == '\t' || text[k] == '\r' || text[k] == '\n'))
            ++k;
        return k;
    };
    while (i < text.size()) {
        bool masked = false;
        for (const auto& name : names) {
            const std::size_t n = name.size();
            if (text[i] == '"' && text.compare(i + 1, n, name) == 0 && i + 1 + n < text.size() &&
                text[i + 1 + n] == '"') {
                // "name" : "value"  ->  "name" : "***"
                std::size_t k = skipSpace(i + n + 2);
                if (k >= text.size() || text[k] != ':') continue;
                k = skipSpace(k + 1);
                if (k >= text.size() || text[k] != '"') continue;
                const std::size_t end = text.find('"', k + 1);
                if (end == std::string::npos) continue;
                out.append(text, i, k + 1 - i);
                out += "***\"";
                i = end + 1;
                masked = true;
            } else if ((i == 0 || text[i - 1] == '?' || text[i - 1] == '&') &&
                       text.compare(i, n, name) == 0 && i + n < text.size() && text[i + n] == '=') {
                // name=value  ->  name=***
                out.append(text, i, n + 1);
                out += "***";
                const std::size_t end = text.find('&', i + n + 1);
                // The scan goes on at the '&', which is copied and lets the next name match:
                // token=abc&b=2 becomes token=***&b=2.
                i = end == std::string::npos ? text.size() : end;
                masked = true;
            }
            if (masked) break;
        }
        if (!masked) out.push_back(text[i++]);
    }
    return out;
}

std::string RequestLog::escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    static const char* hex = "0123456789abcdef";
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The backslash is escaped too, so the four plain characters \x0a are written as \x5cx0a
        // and differ from a real line end.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        if (c >= 0x80) {
            if (const std::size_t n = utf8Length(text, i)) {
                out.append(text, i, n);
                i += n;
                continue;
            }
        }
        out += "\\x";
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
        ++i;
    }
    return out;
}

void RequestLog::request(const std::string& remote, const std::string& method, const std::string& path,
                         int status, double milliseconds) {
    if (!out_) return;
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.2f", milliseconds);
    // The line is built before the lock is taken, so callers wait for one another only while
    // appending or writing.
    const std::string line = UtcTime::format(wallNow()) + " " + remote + " " + escape(method) + " " +
                             escape(mask(path)) + " " + std::to_string(status) + " " + ms + "ms\n";
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ += line;
    if (pending_.size() >= kFlushBytes) flushLocked();
}

void RequestLog::message(const std::string& text) {
    if (!out_) return;
    const std::string line = UtcTime::format(wallNow()) + " " + escape(mask(text)) + "\n";
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ += line;
    flushLocked();
}

void RequestLog::flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    flushLocked();
}

// The caller must hold mutex_.
void RequestLog::flushLocked() {
    if (!out_ || pending_.empty()) return;
    std::fwrite(pending_.data(), 1, pending_.size(), out_);
    std::fflush(out_);
    pending_.clear();
}

}  // namespace tourney
