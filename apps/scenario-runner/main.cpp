// scenario-runner FILE: runs a scenario of the game headless and prints its report as JSON.
// Exit codes: 0 done, 2 malformed scenario (the message lists what is accepted), 1 other failure.

#include <fstream>
#include <iostream>
#include <sstream>

#include "Runner.h"
#include "Scenario.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: scenario-runner FILE\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "scenario-runner: cannot read " << argv[1] << "\n";
        return 2;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    try {
        const scenario::Scenario s = scenario::parseScenario(buf.str());
        const auto report = scenario::run(s);
        std::cout << report.dump(2) << "\n";
        return 0;
    } catch (const scenario::ScenarioError& e) {
        std::cerr << "scenario-runner: " << argv[1] << ": " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "scenario-runner: " << e.what() << "\n";
        return 1;
    }
}
