#pragma once

namespace tourney {

class Database;

// The schema, as an ordered list of migrations. The database's user_version is the number
// of migrations applied; opening applies the missing ones, each in its own transaction,
// and refuses a database written by a newer version of the service.
struct Migrations {
    static int latestVersion();
    static void apply(Database& db);
};

}  // namespace tourney
