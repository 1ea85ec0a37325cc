/*
 * Polls a text and replaces large amounts with a short form. Update compares the text with the
 * last one handled and passes a changed one to Abbreviate, which touches no state and reports what
 * it found. Update then writes the result back and remembers it, so its own output is not read as
 * new input.
 */
#include "tournament/screens/MoneyText.h"

#include <charconv>
#include <system_error>

#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "tournament/client/Debug.h"

namespace Tolvyn::Tourney::UI {

using Tolvyn::Common::Debug;

namespace {

/// The quotient as the shortest decimal that reads back as the same float, with the fraction
/// cut to its first digit, or dropped when that digit is 0.
std::string shortNumber(float quotient) {
    char buf[64];
    // Fixed format rules out an exponent, which the cut at the decimal point below could not
    // handle.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, quotient, std::chars_format::fixed);
    std::string number = ec == std::errc() ? std::string(buf, end) : std::string("0");
    const auto dot = number.find('.');
    if (dot == std::string::npos) return number;
    // Cut, not rounded: 12.38 gives "12.3", and 2.05 gives "2".
    const char first = dot + 1 < number.size() ? number[dot + 1] : '0';
    return first == '0' ? number.substr(0, dot) : number.substr(0, dot + 2);
}

}  // namespace

MoneyText::Result MoneyText::Abbreviate(const std::string& value, std::int64_t limit) {
    if (value.empty()) return {Reading::InvalidMoney, value};
    const auto digit = value.find_first_of("0123456789");
    if (digit == std::string::npos) return {Reading::NoDigit, value};
    // A minus sign also lands in the prefix, so the amount parsed is never negative.
    const std::string prefix = value.substr(0, digit);
    const char* first = value.data() + digit;
    const char* last = value.data() + value.size();
    std::int64_t amount = 0;
    const auto [stop, ec] = std::from_chars(first, last, amount);
    // The digits must run to the end of the text: "1,500" and "1.5K" are both invalid, as is a
    // number too large for 64 bits.
    if (ec != std::errc() || stop != last) return {Reading::InvalidMoney, value};
    if (amount <= limit) return {Reading::Unchanged, value};

    float divisor = 1e9f;
    const char* letter = "B";
    if (amount < 1000000) {
        divisor = 1e3f;
        letter = "K";
    } else if (amount < 1000000000) {
        divisor = 1e6f;
        letter = "M";
    }
    // For 999999 the divisor is 1000 and the quotient 999.999, which becomes "999.9K".
    const float quotient = static_cast<float>(amount) / divisor;
    return {Reading::Abbreviated, prefix + shortNumber(quotient) + letter};
}

void MoneyText::Awake() {
    if (!text) text = GetComponent<engine::Text>();
}

void MoneyText::Update() {
    if (!text) return;
    const std::string current = text->text();
    if (current == previousValue) return;
    const Result r = Abbreviate(current, maxLimit);
    switch (r.reading) {
        case Reading::NoDigit:
            Debug::LogError("NO DIGIT");
            return;  // looked at again next frame
        case Reading::InvalidMoney:
            Debug::LogError("INVALID MONEY");
            break;
        case Reading::Abbreviated:
            text->setText(r.text);
            break;
        case Reading::Unchanged:
            break;
    }
    // Stores the text now shown. After "1500" became "1.5K", remembering "1500" would make the
    // next frame read "1.5K" and log it as invalid.
    previousValue = r.text;
}

}  // namespace Tolvyn::Tourney::UI
