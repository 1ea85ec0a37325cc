// scenario-runner [--service-dir DIR] FILE: runs a scenario of the game headless and prints its
// report as JSON. --service-dir keeps the game's own tournament service in DIR between runs.
// Exit codes: 0 done, 2 malformed scenario (the message lists what is accepted), 1 other failure.

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "Runner.h"
#include "Scenario.h"

int main(int argc, char** argv) {
    std::string serviceDir;
    int first = 1;
    if (argc == 4 && std::string(argv[1]) == "--service-dir") {
        serviceDir = argv[2];
        first = 3;
    }
    if (argc != first + 1 || serviceDir.empty() != (first == 1)) {
        std::cerr << "usage: scenario-runner [--service-dir DIR] FILE\n";
        return 2;
    }
    const char* file = argv[first];
    std::ifstream in(file);
    if (!in) {
        std::cerr << "scenario-runner: cannot read " << file << "\n";
        return 2;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    try {
        const scenario::Scenario s = scenario::parseScenario(buf.str());
        const auto report = scenario::run(s, serviceDir);
        std::cout << report.dump(2) << "\n";
        return 0;
    } catch (const scenario::ScenarioError& e) {
        std::cerr << "scenario-runner: " << file << ": " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "scenario-runner: " << e.what() << "\n";
        return 1;
    }
}
