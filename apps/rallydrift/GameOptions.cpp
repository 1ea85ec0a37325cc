/*
 * Turns the command line into a GameOptions and holds the help text that describes it.
 * ParseGameOptions walks the arguments once from left to right, with two small helpers that fetch
 * and check the value after a flag. A flag given twice keeps its last value, and the first bad
 * argument ends the parse with std::invalid_argument. Only form and coarse limits are checked
 * here; whether a level, car or scene exists is decided by the code that uses it.
 */
#include "GameOptions.h"

#include <cstdio>
#include <limits>
#include <stdexcept>

// The flags, defaults and limits in this text are written by hand, so a change to the parser or to
// the defaults in GameOptions has to be repeated here. Neighbouring string pieces join without a
// separator, which is why each line carries its own line break.
std::string GameUsage() {
    return "usage: rallydrift [--headless] [--frames N] [--print-state] [--data-dir DIR] [--config FILE]\n"
           "                  [--assets DIR] [--autopilot --level N [--seed S] [--car N]]\n"
           "                  [--screenshot FILE.png --frames N] [--scene NAME] [--size WxH] [--timeline "
           "FILE]\n"
           "  --headless     run without a window (also the case when no display is available)\n"
           "  --frames N     stop after N frames\n"
           "  --print-state  at exit, print one JSON object: active scene, frame count, game time,\n"
           "                 every stored value and the tournament service of the settings\n"
           "  --data-dir DIR keep the stored values and the log in DIR (default: the user's data\n"
           "                 directory, $XDG_DATA_HOME/rallydrift or ~/.local/share/rallydrift)\n"
           "  --config FILE  settings file (default: DIR/config.json when it exists); its \"tournament\"\n"
           "                 section sets the tournament client (scheme, host, gameID, AppSecret or\n"
           "                 env TOURNEY_APP_SECRET, LogLevel, ActiveTheme, userID, userName); with a\n"
           "                 \"host\" the game uses that service, without one the service inside it\n"
           "  --assets DIR   read levels.json and cars.json from DIR instead of the built-in data\n"
           "  --autopilot    play one level with the autopilot driving (headless), then print its\n"
           "                 result table as JSON: rank, time or drift score, mission complete\n"
           "  --level N      the level of --autopilot, 1..32 (default 1)\n"
           "  --seed S       the random seed of --autopilot (default 1)\n"
           "  --car N        the car of --autopilot (default 0)\n"
           "  --screenshot FILE.png  render --frames N frames in a window and write the last one\n"
           "  --scene NAME   start at this scene (\"garage\", \"Sezon_1_RallyMap\", ...)\n"
           "  --size WxH     window size in pixels (default 1280x720)\n"
           "  --tournament-screen NAME  open a tournament screen at start: lobby, duels, friendly, past,\n"
           "                 nomoney, error, unclaimed, details, create, join, invite, completed or live\n"
           "  --timeline FILE  drive the player's car by a JSON list of timed states\n"
           "  --benchmark    fixed-step frames without waiting for the display\n"
           "  --print-render at exit, print draw calls, triangles and GL errors as JSON\n"
           "  --cycle-scenes S  load the next scene (the garage, then each map) every S seconds (soak "
           "runs)\n"
           "exit codes: 0 ok, 1 the game cannot start (unusable data files, data directory, stored\n"
           "values not written), 2 bad arguments or settings file\n";
}

// Parsing goes on after --help, so an unknown argument behind it still throws.
GameOptions ParseGameOptions(const std::vector<std::string>& args) {
    GameOptions o;
    // The index is taken by reference and moved on to the value, so the main loop does not read
    // that value as a flag of its own. The next argument is taken as it stands, even when it
    // begins with dashes.
    auto value = [&](size_t& i, const std::string& flag) -> const std::string& {
        if (i + 1 >= args.size()) throw std::invalid_argument(flag + " needs a value");
        return args[++i];
    };
    // A whole number >= 0 (at most `max`) as the value of `flag`.
    auto whole = [&](size_t& i, const std::string& flag, long max) {
        // The text must be used up to its last character: "12x" stops after two of three
        // characters and is refused. For an empty text both lengths are 0, and it is n, still -1,
        // that causes the refusal. A number too large for long throws inside stol and ends up in
        // the same error.
        const std::string& v = value(i, flag);
        size_t used = 0;
        long n = -1;
        try {
            n = std::stol(v, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used != v.size() || n < 0 || n > max)
            throw std::invalid_argument(flag + " needs a whole number >= 0, got '" + v + "'");
        return n;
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
        else if (a == "--screenshot")
            o.screenshot = value(i, a);
        else if (a == "--scene")
            o.scene = value(i, a);
        else if (a == "--tournament-screen")
            o.tournamentScreen = value(i, a);
        else if (a == "--timeline")
            o.timeline = value(i, a);
        else if (a == "--benchmark")
            o.benchmark = true;
        else if (a == "--print-render")
            o.printRender = true;
        else if (a == "--cycle-scenes") {
            // Fractions are allowed here, so 2.5 is accepted and 0.5 is refused. As with whole
            // numbers, trailing characters are an error, and an empty text is caught by the
            // starting value of -1.
            const std::string& v = value(i, a);
            size_t used = 0;
            double secs = -1;
            try {
                secs = std::stod(v, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            // Written as a negated comparison so that "nan" is refused too; secs < 1 would be
            // false for it and let it through.
            if (used != v.size() || !(secs >= 1))
                throw std::invalid_argument("--cycle-scenes needs a number of seconds >= 1, got '" + v + "'");
            o.cycleSeconds = secs;
        } else if (a == "--size") {
            const std::string& v = value(i, a);
            int w = 0, h = 0;
            char x = 0, extra = 0;
            // Exactly three conversions must succeed. "1280x720" gives three, "1280x" gives two,
            // and "1280x720p" gives four because the last character lands in extra, so both of the
            // latter are refused.
            if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') ||
                w < 64 || h < 64 || w > 16384 || h > 16384)
                throw std::invalid_argument("--size needs WIDTHxHEIGHT between 64 and 16384, got '" + v +
                                            "'");
            o.width = w;
            o.height = h;
        } else if (a == "--assets")
            o.assetsDir = value(i, a);
        else if (a == "--autopilot")
            o.autopilot = true;
        else if (a == "--level")
            o.level = static_cast<int>(whole(i, a, 1000000));
        else if (a == "--seed")
            o.seed = static_cast<unsigned>(whole(i, a, 4294967295L));
        else if (a == "--car")
            o.car = static_cast<int>(whole(i, a, 1000000));
        else if (a == "--frames")
            o.frames = whole(i, a, std::numeric_limits<long>::max());
        else
            throw std::invalid_argument("unknown argument '" + a + "'");
    }
    // Checked after the loop so that the two flags may come in either order. The test is whether
    // --frames was given, not its value, so --frames 0 counts as given.
    if (!o.screenshot.empty() && !o.frames)
        throw std::invalid_argument("--screenshot needs --frames N (the frame to write)");
    return o;
}
