#pragma once

namespace tourney {

class Clock;
class Database;
class SessionStore;
class TournamentStore;
struct Config;

// What every group of handlers works with.
struct ServiceContext {
    Database& db;
    Clock& clock;
    const Config& config;
    SessionStore& sessions;
    TournamentStore& store;
};

}  // namespace tourney
