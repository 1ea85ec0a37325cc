/*
 * Turns outside input into checked values: a body is first parsed to a JSON object, then single
 * fields are read from it by key and tested for type, size or range. The field readers throw on
 * bad input, while the plain text tests answer through their return value and leave the refusal to
 * the caller. The name check joins trimming, UTF-8 checking and a look at each code point. No
 * state is kept between calls.
 */
#include "tourney/Validation.h"

#include "tourney/ApiError.h"

#include <vector>

namespace tourney {

using nlohmann::json;

json Validation::bodyObject(const std::string& body, bool allowEmpty) {
    // JSON text holds no NUL byte: one after the object is not "the end of the text".
    if (body.find('\0') != std::string::npos)
        throw ApiError::badRequest("request body must be a JSON object");
    if (body.find_first_not_of(" \t\r\n") == std::string::npos) {
        if (allowEmpty) return json::object();
        throw ApiError::badRequest("request body must be a JSON object");
    }
    // With exceptions switched off, a syntax error comes back as a discarded value, so it gets the
    // same refusal as an array or a bare number.
    json j = json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw ApiError::badRequest("request body must be a JSON object");
    return j;
}

std::optional<std::string> Validation::optionalText(const json& body, const std::string& key,
                                                    std::size_t maxBytes) {
    auto it = body.find(key);
    if (it == body.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw ApiError::badRequest("\"" + key + "\" must be text");
    const auto& s = it->get_ref<const std::string&>();
    if (s.size() > maxBytes) throw ApiError::badRequest("\"" + key + "\" is too long");
    return s;
}

std::string Validation::requiredText(const json& body, const std::string& key, std::size_t maxBytes) {
    auto v = optionalText(body, key, maxBytes);
    // Only an absent or null field is refused here; an empty string passes.
    if (!v) throw ApiError::badRequest("\"" + key + "\" is required");
    return *v;
}

std::int64_t Validation::requiredInteger(const json& body, const std::string& key, std::int64_t lo,
                                         std::int64_t hi) {
    auto it = body.find(key);
    if (it == body.end() || it->is_null()) throw ApiError::badRequest("\"" + key + "\" is required");
    if (!it->is_number_integer()) throw ApiError::badRequest("\"" + key + "\" must be an integer");
    const auto v = it->get<std::int64_t>();
    if (v < lo || v > hi)
        throw ApiError::badRequest("\"" + key + "\" must be between " + std::to_string(lo) + " and " +
                                   std::to_string(hi));
    return v;
}

std::string Validation::trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n\v\f");
    if (b == std::string::npos) return "";
    const auto e = s.find_last_not_of(" \t\r\n\v\f");
    return s.substr(b, e - b + 1);
}

// Decodes UTF-8 by hand, one sequence per turn: the lead byte gives the length n and the top bits,
// and each later byte adds six bits. For C3 A9 the lead gives 3, and 3 << 6 | 0x29 is 0xE9, so two
// bytes count as one character. Empty text returns 0, not -1.
int Validation::printableLength(const std::string& s) {
    int count = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = 0;
        std::size_t n = 0;
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            n = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            n = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            n = 4;
        } else {
            // A continuation byte in lead position, or a byte from 0xF8 up, starts no sequence.
            return -1;
        }
        // This must come before the inner loop, which would otherwise read past the end when the
        // text stops inside a sequence.
        if (i + n > s.size()) return -1;
        for (std::size_t k = 1; k < n; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return -1;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // A form longer than needed is refused, so each character has one spelling: C0 AF would
        // decode to 0x2F, the slash, which fits in one byte. Surrogate halves are no characters in
        // UTF-8 either.
        const bool overlong = (n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
        if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
        // 0x2028 and 0x2029 are the line and paragraph separators, which break a line although
        // they lie outside the control ranges.
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0) || cp == 0x2028 || cp == 0x2029) return -1;
        ++count;
        i += n;
    }
    return count;
}

namespace {

// The code points of valid UTF-8 text.
std::vector<std::uint32_t> codePoints(const std::string& s) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Any lead byte that fails the first three tests is taken as four bytes long, so the text
        // must have passed printableLength first.
        const std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
        std::uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; k < n && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

// Characters that change the direction of the text around them (embeddings, overrides, isolates).
bool isDirectionControl(std::uint32_t cp) {
    return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

// Characters that show nothing: format characters, fillers, variation selectors and spaces.
bool isInvisible(std::uint32_t cp) {
    return cp == 0x20 || cp == 0xA0 || cp == 0xAD || cp == 0x34F || cp == 0x61C || cp == 0x115F ||
           cp == 0x1160 || cp == 0x1680 || cp == 0x17B4 || cp == 0x17B5 || (cp >= 0x180B && cp <= 0x180F) ||
           (cp >= 0x2000 && cp <= 0x200F) || cp == 0x202F || (cp >= 0x205F && cp <= 0x206F) || cp == 0x3000 ||
           cp == 0x3164 || (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0xFEFF || cp == 0xFFA0 ||
           (cp >= 0xFFF0 && cp <= 0xFFFB) || (cp >= 0xE0000 && cp <= 0xE0FFF);
}

}  // namespace

std::string Validation::displayName(const std::string& raw, int maxChars, const std::string& field) {
    const std::string name = trim(raw);
    // The limit counts code points after trimming, not bytes.
    const int len = printableLength(name);
    if (len < 0) throw ApiError::badRequest("\"" + field + "\" must be printable text");
    if (len < 1 || len > maxChars)
        throw ApiError::badRequest("\"" + field + "\" must be 1 to " + std::to_string(maxChars) +
                                   " characters");
    const auto cps = codePoints(name);
    bool visible = false;
    for (auto cp : cps) {
        if (isDirectionControl(cp))
            throw ApiError::badRequest("\"" + field + "\" must not change the direction of the text");
        // An invisible character may stand next to a visible one, so a joiner inside a name
        // passes, while a name of two U+3164 fillers is refused after the loop.
        visible = visible || !isInvisible(cp);
    }
    if (!visible) throw ApiError::badRequest("\"" + field + "\" must have a visible character");
    return name;
}

bool Validation::isHttpUrl(const std::string& s) {
    if (s.size() > 512) return false;
    std::size_t rest = 0;
    if (s.rfind("https://", 0) == 0)
        rest = 8;
    else if (s.rfind("http://", 0) == 0)
        rest = 7;
    else
        return false;
    if (s.size() <= rest) return false;
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes from 0x80 up pass, so non-ASCII text in an address is accepted.
        if (c <= 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\')
            return false;
    }
    return s[rest] != '/';
}

std::int64_t Validation::score(const json& body) {
    auto it = body.find("score");
    if (it == body.end() || it->is_null()) throw ApiError::badRequest("\"score\" is required");
    std::int64_t v = 0;
    if (it->is_string()) {
        const auto& s = it->get_ref<const std::string&>();
        // At most 19 digits, leading zeros included; a sign, a space or a decimal point is
        // refused.
        if (s.empty() || s.size() > 19 || s.find_first_not_of("0123456789") != std::string::npos)
            throw ApiError::badRequest("\"score\" must be a whole number written in decimal digits");
        for (char c : s) {
            v = v * 10 + (c - '0');
            if (v > 2147483647) break;  // out of range; stops before a 64-bit overflow
        }
    } else if (it->is_number_integer()) {
        // A JSON integer of 2^63 or more is stored unsigned and turns negative in this conversion,
        // so the range check below still refuses it.
        v = it->get<std::int64_t>();
    } else {
        throw ApiError::badRequest("\"score\" must be a whole number written in decimal digits");
    }
    if (v < 0 || v > 2147483647) throw ApiError::badRequest("\"score\" must be between 0 and 2147483647");
    return v;
}

std::string Validation::displayScore(const json& body) {
    auto v = optionalText(body, "displayscore", 64);
    if (!v) return "";
    if (printableLength(*v) < 0) throw ApiError::badRequest("\"displayscore\" must be printable text");
    return *v;
}

bool Validation::isIdentifier(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-'))
            return false;
    return true;
}

}  // namespace tourney
