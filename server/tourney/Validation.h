#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace tourney {

// Checks of outside input. Each throws ApiError(400) with a message naming the field.
struct Validation {
    // The request body as a JSON object; an empty body reads as {} when `allowEmpty`.
    static nlohmann::json bodyObject(const std::string& body, bool allowEmpty);

    // Optional text field: nullopt when absent or null; 400 when not text or too long.
    static std::optional<std::string> optionalText(const nlohmann::json& body, const std::string& key,
                                                   std::size_t maxBytes);
    static std::string requiredText(const nlohmann::json& body, const std::string& key, std::size_t maxBytes);
    static std::int64_t requiredInteger(const nlohmann::json& body, const std::string& key, std::int64_t lo,
                                        std::int64_t hi);

    // Leading and trailing white space removed.
    static std::string trim(const std::string& s);
    // Valid UTF-8 without control characters; returns the number of code points, or -1.
    static int printableLength(const std::string& s);
    // A display name: trimmed, 1..maxChars printable characters.
    static std::string displayName(const std::string& raw, int maxChars, const std::string& field);
    // An avatar address: http:// or https://, at most 512 bytes, no spaces or controls.
    static bool isHttpUrl(const std::string& s);
    // A score sent as decimal digits in text (or as a JSON integer): 0..2^31-1.
    static std::int64_t score(const nlohmann::json& body);
    // The display text of a score: at most 64 bytes of printable text; empty when absent.
    static std::string displayScore(const nlohmann::json& body);
    // A path identifier: 1..64 characters of [A-Za-z0-9_-].
    static bool isIdentifier(const std::string& s);
};

}  // namespace tourney
