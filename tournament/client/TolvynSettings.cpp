/*
 * Fills TolvynSettings in layers: LoadFile reads the whole file and passes it to LoadText, which
 * overwrites just the values present in the section, and LoadEnvironment puts the secret on top.
 * Whichever call comes later wins, so the order of calls sets the precedence. Values are stored as
 * they are read, so a SettingsError can leave the keys handled before it already applied.
 */
#include "tournament/client/TolvynSettings.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace Tolvyn::Common {

// Matches the exact, case-sensitive name or its digit. On failure out is left untouched, so the
// caller's theme survives.
bool ParseThemeType(const std::string& text, ThemeType& out) {
    if (text == "ArenaTheme" || text == "0") {
        out = ThemeType::ArenaTheme;
        return true;
    }
    if (text == "CustomTheme" || text == "1") {
        out = ThemeType::CustomTheme;
        return true;
    }
    return false;
}

void TolvynSettings::LoadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SettingsError("cannot read config file " + path);
    std::ostringstream s;
    s << in.rdbuf();
    LoadText(s.str(), path);
}

void TolvynSettings::LoadText(const std::string& text, const std::string& origin) {
    // The false argument turns off parse exceptions: malformed text comes back as a discarded
    // value and is reported with its origin, just like a root that is not an object.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw SettingsError(origin + ": not a JSON object");
    auto sec = j.find("tournament");
    // A config without the section is valid and changes nothing.
    if (sec == j.end()) return;
    if (!sec->is_object()) throw SettingsError(origin + ": \"tournament\" must be an object");
    // Returns true only when a string was stored. A missing key or a null keeps the current value,
    // while a present but empty string overwrites it.
    auto text_ = [&](const char* key, std::string& out) {
        auto it = sec->find(key);
        if (it == sec->end() || it->is_null()) return false;
        if (!it->is_string()) throw SettingsError(origin + ": \"tournament." + key + "\" must be text");
        out = it->get<std::string>();
        return true;
    };
    text_("gameID", gameID);
    text_("AppSecret", AppSecret);
    text_("advertisingID", advertisingID);
    text_("scheme", scheme);
    text_("host", host);
    text_("userName", userName);
    std::string v;
    // Goes through a temporary because userID is optional: it must stay unset when the key is
    // absent, not become an empty id.
    if (text_("userID", v)) userID = v;
    auto level = sec->find("LogLevel");
    if (level != sec->end() && !level->is_null()) {
        // An integer is turned into its decimal digits so that one parser takes both names and
        // numbers; a value of another type becomes "?".
        const std::string t = level->is_number_integer() ? std::to_string(level->get<int>())
                              : level->is_string()       ? level->get<std::string>()
                                                         : std::string("?");
        if (!ParseLogLevel(t, LogLevel))
            throw SettingsError(origin + ": unknown \"tournament.LogLevel\" " + level->dump());
    }
    auto theme = sec->find("ActiveTheme");
    if (theme != sec->end() && !theme->is_null()) {
        // Same conversion as for the level: 1 becomes "1" and selects CustomTheme, while 2, or
        // true turned into "?", matches no theme and throws.
        const std::string t = theme->is_number_integer() ? std::to_string(theme->get<int>())
                              : theme->is_string()       ? theme->get<std::string>()
                                                         : std::string("?");
        if (!ParseThemeType(t, ActiveTheme))
            throw SettingsError(origin + ": unknown \"tournament.ActiveTheme\" " + theme->dump());
    }
}

void TolvynSettings::LoadEnvironment() {
    // An unset or empty variable keeps the secret loaded earlier.
    if (const char* s = std::getenv("TOURNEY_APP_SECRET"); s && *s) AppSecret = s;
}

}  // namespace Tolvyn::Common
