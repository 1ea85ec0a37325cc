#pragma once
// The lobby's dialogue and not-enough-money pop-up as its layout uses them (the pieces of
// Templates/Dialogues.json), built under a test's parent from the project's layout files.

#include <gtest/gtest.h>

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "tournament/screens/ScreenLayout.h"

namespace screenstest {

/// Builds a host element that uses the two pieces; returns its root ("Host", children
/// "Dialogue" and "NoMoney").
inline engine::GameObject* BuildDialogueHost(engine::Transform* parent, bool landscape) {
    using namespace Tolvyn::Tourney::UI::Layout;
    LayoutLibrary lib;
    lib.AddFolder(RALLY_UI_DIR, "ui/pictures/");
    const std::string dialogue = landscape ? "[1040, 600]" : "[920, 720]";
    const std::string noMoney = landscape ? "[1040, 680]" : "[920, 820]";
    lib.AddLayout("Test/Host", "Test/Host.json",
                  R"({"root": {"name": "Host", "rect": {"anchor": "stretch"}, "children": [
                        {"use": "Dialogues/Dialogue", "with": {"name": "Dialogue", "size": )" +
                      dialogue + R"(}},
                        {"use": "Dialogues/NoMoney", "with": {"name": "NoMoney", "size": )" +
                      noMoney + R"(}}]}})");
    std::string all;
    for (const auto& p : lib.Resolve()) all += p.text() + "\n";
    EXPECT_TRUE(all.empty()) << all;
    auto doc = lib.document("Test/Host");
    return doc ? Build(*doc, parent, lib.pictures()) : nullptr;
}

}  // namespace screenstest
