// rally-uicheck DIR...: reads every screen layout, template file and picture manifest of each
// folder and checks them against the components they name. Prints one line per problem
// ("FILE: ELEMENT/PATH: what is wrong") and exits 1 when there is any; the build runs it over
// assets/ui so that a broken layout fails the build.
#include <iostream>

#include "tournament/screens/ScreenLayout.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: rally-uicheck DIR...\n";
        return 2;
    }
    int problems = 0;
    size_t layouts = 0;
    for (int i = 1; i < argc; ++i) {
        Tolvyn::Tourney::UI::Layout::LayoutLibrary lib;
        lib.AddFolder(argv[i], "ui/pictures/");
        for (const auto& p : lib.Resolve()) {
            std::cerr << p.text() << "\n";
            ++problems;
        }
        layouts += lib.documents().size();
    }
    if (problems) {
        std::cerr << "rally-uicheck: " << problems << " problem(s) in the screen layouts\n";
        return 1;
    }
    std::cout << "rally-uicheck: " << layouts << " layout(s) are sound\n";
    return 0;
}
