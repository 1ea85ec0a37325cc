#pragma once
// The tournament client's settings as a user changes them: the "tournament" section of the
// game's JSON config file, then environment and command-line flags on top.
//
// Config file format (every key optional; unknown keys are ignored):
//   {
//     "tournament": {
//       "gameID": "my-game",            // the game's id with the service
//       "AppSecret": "...",             // the game's secret (or env TOURNEY_APP_SECRET)
//       "LogLevel": "None",             // Debug | Info | Warning | Error | All | None, or 0..5
//       "ActiveTheme": "ArenaTheme",    // ArenaTheme | CustomTheme, or 0..1
//       "advertisingID": "",            // the advertising id on desktop (empty by default)
//       "scheme": "https",              // how the service is reached
//       "host": "tourney.example.org",  // the service's host, may carry ":port"
//       "userID": "...",                // the player's id (absent: the device identifier)
//       "userName": "..."
//     }
//   }
// A value of the wrong type or an unknown level or theme name is an error naming the key.

#include <optional>
#include <stdexcept>
#include <string>

#include "tournament/client/LogLevel.h"

namespace Tolvyn::Common {

enum class ThemeType { ArenaTheme = 0, CustomTheme = 1 };

class SettingsError : public std::runtime_error {
public:
    explicit SettingsError(const std::string& what) : std::runtime_error(what) {}
};

struct TolvynSettings {
    std::string gameID;
    std::string AppSecret;
    ::Tolvyn::Common::LogLevel LogLevel = ::Tolvyn::Common::LogLevel::None;
    ThemeType ActiveTheme = ThemeType::ArenaTheme;
    std::string advertisingID;
    std::string scheme = "https";
    std::string host = "127.0.0.1:8100";
    std::optional<std::string> userID;
    std::string userName;

    /// Reads the "tournament" section of a JSON config file over the current values.
    void LoadFile(const std::string& path);
    /// Reads a config text (same format) over the current values.
    void LoadText(const std::string& text, const std::string& origin = "config");
    /// TOURNEY_APP_SECRET, when set, gives the app secret.
    void LoadEnvironment();
};

bool ParseThemeType(const std::string& text, ThemeType& out);

}  // namespace Tolvyn::Common
