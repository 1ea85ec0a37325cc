// tourney-test-pg start|stop STATEFILE: the PostgreSQL cluster of a ctest run.
#include "PostgresCluster.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tourney-test-pg start|stop STATEFILE\n");
        return 2;
    }
    const std::string what = argv[1];
    if (what == "start") return tourney::test::PostgresCluster::startToFile(argv[2]);
    if (what == "stop") return tourney::test::PostgresCluster::stopFromFile(argv[2]);
    return 2;
}
