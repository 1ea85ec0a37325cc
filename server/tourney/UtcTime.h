#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tourney {

// UTC times on the wire: "YYYY-MM-DDTHH:MM:SSZ".
struct UtcTime {
    static std::string format(std::int64_t epochSeconds);
    // Reads exactly the form above; nullopt for anything else.
    static std::optional<std::int64_t> parse(const std::string& text);
};

}  // namespace tourney
