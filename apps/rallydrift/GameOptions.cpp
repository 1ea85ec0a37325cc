#include "GameOptions.h"

#include <stdexcept>

std::string GameUsage() {
    return "usage: rallydrift [--headless] [--frames N] [--print-state] [--data-dir DIR] [--config FILE]\n"
           "                  [--assets DIR]\n"
           "  --headless     run without a window (also the case when no display is available)\n"
           "  --frames N     stop after N frames\n"
           "  --print-state  at exit, print one JSON object: active scene, frame count, game time,\n"
           "                 every stored value and the tournament service of the settings\n"
           "  --data-dir DIR keep the stored values and the log in DIR (default: the user's data\n"
           "                 directory, $XDG_DATA_HOME/rallydrift or ~/.local/share/rallydrift)\n"
           "  --config FILE  settings file (default: DIR/config.json when it exists); its \"tournament\"\n"
           "                 section sets the tournament service (scheme, host, gameID, AppSecret or\n"
           "                 env TOURNEY_APP_SECRET, LogLevel, ActiveTheme, userID, userName)\n"
           "  --assets DIR   read levels.json and cars.json from DIR instead of the built-in data\n"
           "exit codes: 0 ok, 1 the game cannot start (unusable data files, data directory, stored\n"
           "values not written), 2 bad arguments or settings file\n";
}

GameOptions ParseGameOptions(const std::vector<std::string>& args) {
    GameOptions o;
    auto value = [&](size_t& i, const std::string& flag) -> const std::string& {
        if (i + 1 >= args.size()) throw std::invalid_argument(flag + " needs a value");
        return args[++i];
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--headless")
            o.headless = true;
        else if (a == "--print-state")
            o.printState = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--data-dir")
            o.dataDir = value(i, a);
        else if (a == "--config")
            o.configFile = value(i, a);
        else if (a == "--assets")
            o.assetsDir = value(i, a);
        else if (a == "--frames") {
            const std::string& v = value(i, a);
            size_t used = 0;
            long n = -1;
            try {
                n = std::stol(v, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used != v.size() || n < 0)
                throw std::invalid_argument("--frames needs a whole number >= 0, got '" + v + "'");
            o.frames = n;
        } else {
            throw std::invalid_argument("unknown argument '" + a + "'");
        }
    }
    return o;
}
