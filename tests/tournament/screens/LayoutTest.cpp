// Screen layout files: what the checker refuses (with file and element path), what a sound file
// builds, templates, and the project's own layouts.

#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UI.h"
#include "tournament/screens/ScreenLayout.h"

using namespace Tolvyn::Tourney::UI::Layout;

namespace {

// Two templates that libraryWith registers under "Kit", so layouts name them "Kit/Pill" and
// "Kit/Check". Each double-brace placeholder is filled from the "with" block of the element that
// uses the template; Pill needs both "name" and "caption". In Check, "{{self/}}Mark" points at the
// child declared right below it: used with the name "Box", the toggle's graphic becomes the Image
// on Box/Mark.
const char* kKit = R"({"templates": {
  "Pill": {"name": "{{name}}", "rect": {"size": [300, 96]},
           "components": {"Image": {"colour": "accent"}, "Button": {}},
           "children": [{"name": "Label", "components": {"Text": {"text": "{{caption}}", "fontSize": 30}}}]},
  "Check": {"name": "{{name}}", "components": {"Toggle": {"graphic": "{{self/}}Mark"}},
            "children": [{"name": "Mark", "components": {"Image": {}}}]}
}})";

// Fills a library but does not resolve it, so a test can still add layouts before it calls
// Resolve. The layout is known by two names: the resource name without extension is the key for
// document(), while the name with ".json" is the one the problems report.
LayoutLibrary libraryWith(const std::string& layout) {
    LayoutLibrary lib;
    lib.AddTemplates("Kit", "Templates/Kit.json", kKit);
    // The only picture the library knows. Layouts write its first field, "coin", as the sprite;
    // the second is the texture name the built sprite must carry. Any other name, such as
    // "diamond", is refused.
    lib.AddPicture({"coin", "ui/pictures/coin", 64, 64, {0, 0, 0, 0}});
    lib.AddLayout("Theme/Portrait/Test", "Theme/Portrait/Test.json", layout);
    return lib;
}

// Puts the given elements under an element called "Root", which is why the expected paths below
// start with "Root/". The text is pasted in as it is, so several elements are passed as one string
// with commas between them.
std::string wrap(const std::string& children) {
    return R"({"root": {"name": "Root", "children": [)" + children + "]}}";
}

}  // namespace

// Each row of the table is a layout with one fault, and the checker has to name the file, the
// element and the reason. A new rule in the checker gets its case here.
TEST(LayoutCheck, EveryFaultIsReportedWithFileAndElementPath) {
    struct Case {
        const char* what;
        std::string layout;
        const char* element;  // expected element path ("" for the whole file)
        const char* message;  // a part of the expected message
    };
    // Paths follow the names after templates are filled in: a caption of 7 in "Kit/Pill" used as
    // "Go" is reported at Root/Go/Label, the part that receives it. When the template itself
    // cannot be filled or found, the element has no name yet and the path ends in "?".
    const std::vector<Case> cases = {
        {"not JSON", "{\"root\": ", "", "not valid JSON"},
        {"no root", "{\"elements\": []}", "", "\"root\""},
        {"unknown component", wrap(R"({"name": "A", "components": {"Sparkle": {}}})"), "Root/A",
         "no component \"Sparkle\""},
        {"unknown setting", wrap(R"({"name": "A", "components": {"Text": {"size": 3}}})"), "Root/A",
         "Text has no setting \"size\""},
        {"wrong kind", wrap(R"({"name": "A", "components": {"Text": {"fontSize": "big"}}})"), "Root/A",
         "Text.fontSize: is a whole number"},
        {"bad colour", wrap(R"({"name": "A", "components": {"Image": {"colour": "#12345"}}})"), "Root/A",
         "#12345"},
        {"bad palette alpha", wrap(R"({"name": "A", "components": {"Image": {"colour": "panel/2"}}})"),
         "Root/A", "alpha"},
        {"unknown picture", wrap(R"({"name": "A", "components": {"Image": {"sprite": "diamond"}}})"),
         "Root/A", "no picture \"diamond\""},
        {"bad enum", wrap(R"({"name": "A", "components": {"Text": {"alignment": "Middle"}}})"), "Root/A",
         "is one of UpperLeft"},
        {"reference to no element",
         wrap(R"({"name": "A", "components": {"Toggle": {"graphic": "Nowhere"}}})"), "Root/A",
         "\"Nowhere\" is no element"},
        {"reference to an element without the component",
         wrap(R"({"name": "A", "components": {"Toggle": {"graphic": "B"}}}, {"name": "B"})"), "Root/A",
         "element \"B\" carries no Graphic"},
        {"call to an unknown operation",
         wrap(
             R"({"name": "A", "components": {"Button": {"onClick": [{"target": "B", "call": "Toggle.Flip"}]}}},
                 {"name": "B", "components": {"Toggle": {}}})"),
         "Root/A", "Toggle has no operation \"Flip\""},
        {"call on an element without the component",
         wrap(
             R"({"name": "A", "components": {"Button": {"onClick": [{"target": "", "call": "Toggle.SetIsOn", "arg": true}]}}})"),
         "Root/A", "carries no Toggle"},
        {"call without its argument",
         wrap(
             R"({"name": "A", "components": {"Button": {"onClick": [{"target": "B", "call": "Toggle.SetIsOn"}]}}},
                 {"name": "B", "components": {"Toggle": {}}})"),
         "Root/A", "needs an \"arg\""},
        {"unknown rect setting", wrap(R"({"name": "A", "rect": {"width": 3}})"), "Root/A",
         "rect has no setting \"width\""},
        {"unknown anchor", wrap(R"({"name": "A", "rect": {"anchor": "middle"}})"), "Root/A", "rect.anchor"},
        {"two children of one name", wrap(R"({"name": "A"}, {"name": "A"})"), "Root/A", "same name"},
        {"unknown element key", wrap(R"({"name": "A", "colour": "red"})"), "Root/A", "no key \"colour\""},
        {"template placeholder without a value", wrap(R"({"use": "Kit/Pill", "with": {"name": "Go"}})"),
         "Root/?", "needs a value for \"caption\""},
        {"unknown template", wrap(R"({"use": "Kit/Slider", "with": {"name": "S"}})"), "Root/?",
         "no template \"Slider\""},
        {"fault inside a template's part",
         wrap(R"({"use": "Kit/Pill", "with": {"name": "Go", "caption": 7}})"), "Root/Go/Label",
         "Text.text: is a text"},
        {"deep element", wrap(R"({"name": "A", "children": [{"name": "B", "children": [{"name": "C",
                 "components": {"Text": {"style": "Heavy"}}}]}]})"),
         "Root/A/B/C", "Text.style"},
    };
    for (const Case& c : cases) {
        // A fresh library for each case keeps the problems of one layout from satisfying the
        // expectation of another.
        LayoutLibrary lib = libraryWith(c.layout);
        const std::vector<LayoutProblem> problems = lib.Resolve();
        // An empty list ends the whole test here, since ASSERT returns from the function. The
        // EXPECT checks further down let the remaining cases run.
        ASSERT_FALSE(problems.empty()) << c.what;
        bool found = false;
        // File, element and message part must all match in the same problem. Further problems
        // beside it are allowed, so a case does not break when one fault causes a second report.
        for (const auto& p : problems)
            found |= p.file == "Theme/Portrait/Test.json" && p.element == c.element &&
                     p.message.find(c.message) != std::string::npos;
        std::string all;
        for (const auto& p : problems) all += p.text() + "\n";
        EXPECT_TRUE(found) << c.what << ":\n" << all;
        // The refused layout must also be unavailable, so a caller that ignores the problem list
        // gets a null document and not a half-checked one.
        EXPECT_EQ(lib.document("Theme/Portrait/Test"), nullptr) << c.what << ": a broken file is not usable";
    }
}

TEST(LayoutCheck, ABrokenFileDoesNotKeepTheOthersFromLoading) {
    LayoutLibrary lib = libraryWith(wrap(R"({"name": "A", "components": {"Text": {"fontSize": "x"}}})"));
    lib.AddLayout("Theme/Landscape/Good", "Theme/Landscape/Good.json", wrap(R"({"name": "A"})"));
    // The one problem belongs to the bad fontSize in the portrait file. A second one would mean
    // that the fault had spilled over to the landscape file.
    EXPECT_EQ(lib.Resolve().size(), 1u);
    EXPECT_NE(lib.document("Theme/Landscape/Good"), nullptr);
}

// Keeps the engine's build phase open while a test creates objects. A test that needs the finished
// scene calls finishBuild itself; otherwise the destructor does.
class LayoutBuild : public ::testing::Test {
protected:
    // Sharing its name with the namespace is harmless: in "engine::Text" the name before "::" is
    // looked up among namespaces and types only, so this member does not hide it.
    engine::Engine engine;
    // True from beginBuild until endBuild has run, so that the two calls stay paired.
    bool building = true;
    LayoutBuild() { engine.beginBuild(); }
    ~LayoutBuild() override { finishBuild(); }
    // May be called more than once. The flag makes the destructor's call do nothing when the test
    // has already ended the build.
    void finishBuild() {
        if (building) engine.endBuild();
        building = false;
    }
};

// One layout covers anchors, nested children, component settings, a button call and both
// templates; the checks then walk the built tree part by part.
TEST_F(LayoutBuild, BuildsTheTreeWithRectsSettingsReferencesAndCalls) {
    LayoutLibrary lib =
        libraryWith(R"({"root": {"name": "Root", "rect": {"anchor": "stretch", "offsets": [0, 0, 0, 0]},
      "children": [
        {"name": "Header", "rect": {"anchor": "stretch-top", "pivot": [0.5, 1], "pos": [0, -16], "size": [-64, 128]},
         "children": [
           {"name": "Balance", "rect": {"anchor": "right", "pos": [-40, 0], "size": [300, 64]},
            "components": {"Text": {"text": "0", "fontSize": 48, "style": "Bold", "colour": "accent",
                                    "alignment": "MiddleRight"}}},
           {"name": "Coin", "components": {"Image": {"sprite": "coin", "colour": "white/0.5"}}},
           {"name": "Fill", "rect": {"anchor": "stretch-middle", "size": [0, 40]}, "children": [
             {"name": "Inner", "rect": {"anchor": "stretch"}}]}]},
        {"name": "Switch", "components": {"Button": {"onClick": [{"target": "Box", "call": "Toggle.SetIsOn", "arg": true}]}}},
        {"use": "Kit/Check", "with": {"name": "Box"}, "active": false},
        {"use": "Kit/Pill", "with": {"name": "Go", "caption": "Play now"}, "rect": {"pos": [0, -200]}}
      ]}})");
    // Resolve has to run before document() is asked for the layout, and an empty problem list is
    // what makes the lookup below succeed.
    ASSERT_TRUE(lib.Resolve().empty());
    const auto doc = lib.document("Theme/Portrait/Test");
    ASSERT_NE(doc, nullptr);
    // The null parent makes Root the top of its own tree. The picture table is passed along
    // because the document holds picture names, and "coin" has to become a sprite.
    engine::GameObject* root = Build(*doc, nullptr, lib.pictures());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "Root");

    engine::Transform* header = root->transform()->Find("Header");
    ASSERT_NE(header, nullptr);
    auto* hr = engine::UI::RectOf(header->gameObject());
    // "stretch-top" spans x from 0 to 1 and pins y to 1. The size and pos of the layout arrive
    // unchanged as sizeDelta and anchoredPosition, so the -64 is an offset on the stretched width,
    // not a width.
    EXPECT_EQ(hr->anchorMin(), (engine::Vector2{0, 1}));
    EXPECT_EQ(hr->anchorMax(), (engine::Vector2{1, 1}));
    EXPECT_EQ(hr->sizeDelta(), (engine::Vector2{-64, 128}));
    EXPECT_EQ(hr->anchoredPosition(), (engine::Vector2{0, -16}));

    // A stretched axis without a size fills the parent; the other keeps its size.
    auto* fill = engine::UI::RectOf(root->transform()->Find("Header/Fill")->gameObject());
    // Fill stretches across x only and keeps its height of 40. Inner, below, stretches on both
    // axes and gives no size at all, which must come out as {0, 0} and not as some default size.
    EXPECT_EQ(fill->sizeDelta(), (engine::Vector2{0, 40}));
    EXPECT_EQ(engine::UI::RectOf(root->transform()->Find("Header/Fill/Inner")->gameObject())->sizeDelta(),
              (engine::Vector2{0, 0}));

    auto* balance = root->transform()->Find("Header/Balance")->gameObject()->GetComponent<engine::Text>();
    ASSERT_NE(balance, nullptr);
    EXPECT_EQ(balance->text(), "0");
    EXPECT_EQ(balance->fontSize(), 48);
    EXPECT_EQ(balance->fontStyle(), engine::FontStyle::Bold);
    // "accent" is a palette name, and these are its red and green parts: 0xB4 is 180, so green is
    // 180 / 255, about 0.706. The tolerance absorbs float rounding.
    EXPECT_NEAR(balance->color().r, 1.0f, 1e-6);
    EXPECT_NEAR(balance->color().g, 0xB4 / 255.0f, 1e-6);

    auto* coin = root->transform()->Find("Header/Coin")->gameObject()->GetComponent<engine::Image>();
    ASSERT_NE(coin->sprite(), nullptr);
    EXPECT_EQ(coin->sprite()->textureName, "ui/pictures/coin");
    // The number after the slash in "white/0.5" replaces the alpha of the palette colour. The
    // check test refuses "panel/2" at the same place.
    EXPECT_NEAR(coin->color().a, 0.5f, 1e-6);

    // The template's own part is found through "{{self/}}", wherever the template is used.
    engine::GameObject* box = root->transform()->Find("Box")->gameObject();
    // "active": false is written on the element that uses the template, so it must reach the
    // object built from it. Find still returns the object while it is inactive.
    EXPECT_FALSE(box->activeSelf());
    auto* toggle = box->GetComponent<engine::Toggle>();
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->graphic(),
              root->transform()->Find("Box/Mark")->gameObject()->GetComponent<engine::Image>());

    // The element's own rect is laid over the template's.
    auto* go = engine::UI::RectOf(root->transform()->Find("Go")->gameObject());
    // The size 300 by 96 comes from Pill's own rect, and the position from the "rect" of the
    // element that uses it. Giving only "pos" there must not reset the size.
    EXPECT_EQ(go->sizeDelta(), (engine::Vector2{300, 96}));
    EXPECT_EQ(go->anchoredPosition(), (engine::Vector2{0, -200}));
    EXPECT_EQ(root->transform()->Find("Go/Label")->gameObject()->GetComponent<engine::Text>()->text(),
              "Play now");

    // A click runs the operation the layout bound to it.
    finishBuild();
    // The toggle has to be off first, or the check after the press would prove nothing. Switch
    // calls Toggle.SetIsOn with true on Box, and the call takes effect although Box is inactive.
    EXPECT_FALSE(toggle->isOn());
    root->transform()->Find("Switch")->gameObject()->GetComponent<engine::Button>()->Press();
    EXPECT_TRUE(toggle->isOn());
}

// Runs over the layouts of the project itself, so a fault in a shipped file fails here with its
// path. Each one is then loaded and instantiated by resource name, the way prefabs are.
TEST_F(LayoutBuild, TheProjectsLayoutsAreSoundAndRegisteredByPath) {
    std::vector<LayoutProblem> problems;
    auto lib = RegisterLayoutFolder(RALLY_UI_DIR, &problems);
    std::string all;
    for (const auto& p : problems) all += p.text() + "\n";
    // Only an EXPECT, so the layouts that did load are still built and checked after the problems
    // are printed.
    EXPECT_TRUE(problems.empty()) << all;
    // Without this, a wrong or empty folder would leave the loop below with nothing to do and the
    // test would pass.
    ASSERT_FALSE(lib->documents().empty());
    for (const auto& [resource, doc] : lib->documents()) {
        const engine::Prefab* prefab = engine::Resources::Load(resource);
        ASSERT_NE(prefab, nullptr) << resource;
        engine::GameObject* built = engine::Instantiate(prefab);
        ASSERT_NE(built, nullptr) << resource;
        // The built object takes its name from the root element, not from the file or the resource
        // path.
        EXPECT_EQ(built->name(), doc->root.name) << resource;
        engine::Destroy(built);
    }
}

// Runs the checker as a separate program, which covers what the library tests cannot: the exit
// code and the text on the error stream.
TEST(LayoutTool, ABrokenFolderFailsWithFileAndElementPath) {
    testsupport::ScratchDir dir("uicheck");
    // The file sits in the same Theme/Portrait subfolder that the resource names use, so the tool
    // has to search below the folder it is given.
    std::filesystem::create_directories(dir / "Theme/Portrait");
    testsupport::writeFile(dir / "Theme/Portrait/Broken.json",
                           wrap(R"({"name": "Header", "components": {"Text": {"fontSize": "big"}}})"));
    const auto bad =
        testsupport::runCommand(std::string(RALLY_UICHECK) + " " + dir.path().string(), dir.path());
    EXPECT_EQ(bad.exitCode, 1);
    // The expected text joins file, element and message with colons. It starts at the file name,
    // so whatever path the tool prints before that does not matter.
    EXPECT_NE(bad.err.find("Broken.json: Root/Header: Text.fontSize: is a whole number"), std::string::npos)
        << bad.err;

    // The same program on the project's own folder must return 0, which shows that the 1 above
    // comes from the broken file and not from how the tool is started.
    const auto good = testsupport::runCommand(std::string(RALLY_UICHECK) + " " + RALLY_UI_DIR, dir.path());
    EXPECT_EQ(good.exitCode, 0) << good.err;
}
