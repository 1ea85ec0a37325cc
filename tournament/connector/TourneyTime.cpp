/*
 * Turns the service's time texts into UTC seconds and supplies the current time to compare them
 * with. ParseTimeToUtc walks the text once from left to right with a Cursor, checks the ranges as
 * it goes, and then converts the wall time by the zone in the text or, without one, by the local
 * zone. Any leftover or malformed part makes the whole text invalid.
 */
#include "tournament/connector/TourneyTime.h"

#include <chrono>

#include "platform/core/CivilDate.h"
#include "platform/core/TimeZoneInfo.h"

namespace Tolvyn::Tourney::Connector {

namespace {

// Null selects the system clock. As a plain function pointer it cannot carry captured state, so a
// replacement clock has to keep its time in a static or global.
std::int64_t (*g_now)() = nullptr;

// Reads forward over a text it only refers to, so the text must outlive the cursor.
class Cursor {
public:
    explicit Cursor(const std::string& s) : s_(s) {}
    // Needs exactly n digits; on failure neither the position nor `out` changes.
    bool digits(int n, int& out) {
        if (pos_ + n > s_.size()) return false;
        int v = 0;
        for (int k = 0; k < n; ++k) {
            const char c = s_[pos_ + k];
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        pos_ += n;
        out = v;
        return true;
    }
    bool eat(char c) {
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
    bool atEnd() const { return pos_ == s_.size(); }
    void skipDigits() {
        while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
    }

private:
    const std::string& s_;
    size_t pos_ = 0;
};

}  // namespace

std::optional<std::int64_t> ParseTimeToUtc(const std::string& text) {
    Cursor c(text);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    if (!c.digits(4, y) || !c.eat('-') || !c.digits(2, mo) || !c.eat('-') || !c.digits(2, d))
        return std::nullopt;
    // The month is tested first because DaysInMonth needs a valid one. The day is held to that
    // month's real length, so 2023-02-29 is refused.
    if (mo < 1 || mo > 12 || d < 1 || d > static_cast<int>(engine::DaysInMonth(y, static_cast<unsigned>(mo))))
        return std::nullopt;
    bool hasZone = false;
    int offset = 0;
    if (!c.atEnd()) {
        if (!c.eat('T') && !c.eat('t') && !c.eat(' ')) return std::nullopt;
        if (!c.digits(2, h) || !c.eat(':') || !c.digits(2, mi)) return std::nullopt;
        if (c.eat(':')) {
            if (!c.digits(2, sec)) return std::nullopt;
            if (c.eat('.') || c.eat(',')) {
                if (c.peek() < '0' || c.peek() > '9') return std::nullopt;
                c.skipDigits();  // whole seconds are enough for every comparison made here
            }
        }
        // Second 60 is let through because a leap second is written that way; it counts as the
        // first second of the next minute.
        if (h > 23 || mi > 59 || sec > 60) return std::nullopt;
        if (c.eat('Z') || c.eat('z')) {
            hasZone = true;
        } else if (c.peek() == '+' || c.peek() == '-') {
            const int sign = c.peek() == '-' ? -1 : 1;
            c.eat(c.peek());
            int oh = 0, om = 0;
            if (!c.digits(2, oh)) return std::nullopt;
            // After the hours come a colon and minutes, bare minutes, or the end of the text;
            // "+02:" fails because a colon requires minutes.
            if (c.eat(':')) {
                if (!c.digits(2, om)) return std::nullopt;
            } else if (!c.atEnd() && !c.digits(2, om)) {
                return std::nullopt;
            }
            if (oh > 14 || om > 59) return std::nullopt;
            hasZone = true;
            offset = sign * (oh * 3600 + om * 60);
        }
        if (!c.atEnd()) return std::nullopt;
    }
    const std::int64_t wall = engine::DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + sec;
    // A zone ahead of UTC is subtracted: 12:00 at "+02:00" has offset 7200 and gives 10:00 UTC.
    if (hasZone) return wall - offset;
    return engine::TimeZoneInfo::LocalToUtc(wall);
}

std::int64_t UtcNowSeconds() {
    if (g_now) return g_now();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void SetUtcNowSource(std::int64_t (*source)()) {
    g_now = source;
}

}  // namespace Tolvyn::Tourney::Connector
