// tourney-server: the reference tournament service.
//
//   tourney-server [--config FILE] [--listen HOST:PORT] [--db FILE]
//                  [--tls-cert FILE --tls-key FILE] [--assets DIR] [--threads N]
//                  [--db-connections N] [--connections-per-address N] [--trusted-proxy ADDRESS]...
//                  [--clock-offset SECONDS] [--fake-now YYYY-MM-DDTHH:MM:SSZ] [--enable-test-api]
//
// Serves until SIGTERM or SIGINT, then finishes the running requests and exits.

#include "tourney/Config.h"
#include "tourney/GameSecretFile.h"
#include "tourney/Server.h"
#include "tourney/UtcTime.h"

#include "tourney/PostgresDatabase.h"

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Written to standard error even for --help. The defaults named in the text are repeated by hand
// from the variables at the top of main, so a change there has to be made here as well.
void usage() {
    std::cerr << "usage: tourney-server [--config FILE] [--listen HOST:PORT] [--db FILE|postgresql://...]\n"
                 "                      [--tls-cert FILE --tls-key FILE] [--assets DIR] [--threads N]\n"
                 "                      [--db-connections N] [--connections-per-address N]\n"
                 "                      [--trusted-proxy ADDRESS]...\n"
                 "                      [--clock-offset SECONDS] [--fake-now YYYY-MM-DDTHH:MM:SSZ]\n"
                 "                      [--enable-test-api]\n"
                 "Defaults: --listen 127.0.0.1:8100 --db tourney.db --threads 32 --db-connections 16.\n"
                 "The default configuration is read from --assets, $TOURNEY_ASSETS_DIR, the assets/server "
                 "folder beside the executable, or the\n"
                 "source tree.\n";
}

// True only if the whole text is one decimal number. "80a" converts to 80 but uses 2 of 3
// characters and is refused; empty or overflowing text throws inside std::stoll and is refused
// too.
bool parseInt(const std::string& s, long long& out) {
    try {
        std::size_t used = 0;
        out = std::stoll(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

}  // namespace

// Parses and checks the command line, loads the configuration, prepares the signals and limits of
// the process, then starts the server and waits for a stop signal. Exit code 2 stands for a bad
// command line, 1 for a failure while setting up or running, and 0 for a normal stop or --help.
int main(int argc, char** argv) {
    std::string configFile, listen = "127.0.0.1:8100", dbPath = "tourney.db", cert, key, assets;
    long long threads = 32, offset = 0, dbConnections = 16, perAddress = 256;
    std::vector<std::string> proxies;
    std::string fakeNow;
    bool testApi = false;
    // Arguments are handled from left to right. A repeated option replaces its earlier value,
    // except --trusted-proxy, which adds one address each time.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as the option's value and moves `i` past it, so the loop does
        // not read it as an option. It ends the process when nothing follows.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                std::cerr << a << " needs a value\n";
                std::exit(2);
            }
            out = argv[++i];
        };
        std::string v;
        if (a == "--config")
            value(configFile);
        else if (a == "--listen")
            value(listen);
        else if (a == "--db")
            value(dbPath);
        else if (a == "--tls-cert")
            value(cert);
        else if (a == "--tls-key")
            value(key);
        else if (a == "--assets")
            value(assets);
        else if (a == "--fake-now")
            value(fakeNow);
        else if (a == "--trusted-proxy") {
            value(v);
            proxies.push_back(v);
        } else if (a == "--enable-test-api")
            testApi = true;
        else if (a == "--threads" || a == "--clock-offset" || a == "--db-connections" ||
                 a == "--connections-per-address") {
            value(v);
            long long n = 0;
            const bool perAddressFlag = a == "--connections-per-address";
            // With these bounds --threads 0 is refused, but --connections-per-address 0 is
            // accepted. They also ensure that the casts to int further down lose nothing. The
            // clock offset is exempt and may be negative.
            const long long lowest = perAddressFlag ? 0 : 1, highest = perAddressFlag ? 1000000 : 4096;
            if (!parseInt(v, n) || (a != "--clock-offset" && (n < lowest || n > highest))) {
                std::cerr << a << ": bad number " << v << "\n";
                return 2;
            }
            (a == "--threads"                   ? threads
             : a == "--db-connections"          ? dbConnections
             : a == "--connections-per-address" ? perAddress
                                                : offset) = n;
        } else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            std::cerr << "unknown argument " << a << "\n";
            usage();
            return 2;
        }
    }
    // True when exactly one of the two is given. With neither, the server speaks plain HTTP.
    if (cert.empty() != key.empty()) {
        std::cerr << "--tls-cert and --tls-key go together\n";
        return 2;
    }
    // The last colon separates the port, so an IPv6 host keeps its own colons: "[::1]:8100" gives
    // host "[::1]" and port 8100.
    const auto colon = listen.rfind(':');
    long long port = -1;
    // The tests run in this order so that substr is reached only when there is a colon, and the
    // range is tested only on a parsed number. Port 0 is allowed; the start message asks the
    // server for its port for that reason.
    if (colon == std::string::npos || !parseInt(listen.substr(colon + 1), port) || port < 0 || port > 65535) {
        std::cerr << "--listen needs HOST:PORT\n";
        return 2;
    }
    const std::string host = listen.substr(0, colon);

    try {
        if (assets.empty()) assets = tourney::Config::defaultAssetsDir(argv[0]);
        tourney::ServerOptions options;
        options.config = tourney::Config::load(assets, configFile);
        const bool shared = tourney::Database::isPostgresLocation(dbPath);
        // Stops here because a generated secret is kept in a file located from the database path,
        // which suits one machine only. Instances sharing a database would each make up their own.
        if (options.config.games.empty() && shared) {
            std::cerr << "tourney-server: with a PostgreSQL database the games must be listed in --config "
                         "(every instance needs the same app secrets)"
                      << std::endl;
            return 1;
        }
        if (options.config.games.empty()) {
            bool created = false;
            const std::string path = tourney::GameSecretFile::pathFor(dbPath);
            // `created` tells a new secret from one read back, so the secret is printed only on
            // the run that creates it. Later starts find the file and stay silent.
            options.config.games.push_back(tourney::GameSecretFile::loadOrCreate(path, "local", created));
            if (created)
                std::cout << "No game is configured: created game id \"" << options.config.games[0].id
                          << "\" with app secret " << options.config.games[0].appSecret << "\n"
                          << "(stored in " << path << ", readable by its owner only; it is not shown again)"
                          << std::endl;
        }
        options.dbPath = dbPath;
        options.tlsCert = cert;
        options.tlsKey = key;
        options.threads = static_cast<int>(threads);
        options.dbConnections = static_cast<int>(dbConnections);
        // The total is fixed here; only the share of a single address can be set by a flag.
        options.limits.maxConnections = 20000;
        options.limits.maxConnectionsPerAddress = static_cast<int>(perAddress);
        options.trustedProxies = proxies;
        options.testApi = testApi;
        options.keepFreedMemory = true;

        // Signals are taken by sigwait below, never by the request threads.
        sigset_t stopSignals;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGTERM);
        sigaddset(&stopSignals, SIGINT);
        // Has to come before the server is constructed: threads inherit the mask of the thread
        // that creates them. A thread started earlier could receive SIGTERM with its default
        // action and end the process without a clean stop. sigwait also needs these signals
        // blocked.
        pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
        // Writing to a connection that the client has closed then returns an error instead of
        // ending the process.
        std::signal(SIGPIPE, SIG_IGN);
        // A file size limit makes writes fail (reported as a database that takes no writes)
        // instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        // Every connection is a descriptor: allow as many as the system lets this process have.
        rlimit files{};
        // Raises the soft limit to the hard one, which needs no privileges. If either call fails,
        // the server goes on with the limit it has.
        if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
            files.rlim_cur = files.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &files);
        }

        // The options are moved away here, so the code below uses the separate locals such as cert
        // and dbPath.
        tourney::Server server(std::move(options));
        // The clock belongs to the server, so the time can be parsed and set only now, but still
        // before start lets requests in. A bad value thus ends the run before anything is served.
        if (!fakeNow.empty()) {
            const auto t = tourney::UtcTime::parse(fakeNow);
            if (!t) {
                std::cerr << "--fake-now needs YYYY-MM-DDTHH:MM:SSZ\n";
                return 2;
            }
            // The clock starts at the given time and runs on from there.
            server.clock().setOffset(*t - server.clock().now());
        }
        // Applied after --fake-now and on top of it: a fake time of 12:00:00 with an offset of 60
        // starts the clock at 12:01:00.
        if (offset != 0) server.clock().advance(offset);
        server.start(host, static_cast<int>(port));
        // Logged after start, when the port in use is known. A PostgreSQL location goes through
        // maskedUri because it can contain a password.
        std::cerr << "tourney-server listening on " << (cert.empty() ? "http" : "https") << "://" << host
                  << ":" << server.port() << " (database "
                  << (shared ? tourney::PostgresDatabase::maskedUri(dbPath) : dbPath) << ", assets " << assets
                  << ")" << std::endl;
        int sig = 0;
        // The main thread sleeps here while the server works on other threads. A signal that
        // arrived since the mask was set is still pending and is taken at once, so none is lost
        // during start-up.
        sigwait(&stopSignals, &sig);
        std::cerr << "tourney-server: signal " << sig << ", shutting down" << std::endl;
        server.stop();
        return 0;
    } catch (const std::exception& e) {
        // Reached by failures of loading, constructing or starting, which are reported in one line
        // instead of ending the process through an uncaught exception.
        std::cerr << "tourney-server: " << e.what() << std::endl;
        return 1;
    }
}
