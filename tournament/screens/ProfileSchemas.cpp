// Layout schemas of the profile screen, the dialogue, the not-enough-money pop-up and the
// abbreviated amounts. These components tie their own buttons (and the name field) to their
// operations, so their layouts bind no calls to them.
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "tournament/screens/DialoguePanel.h"
#include "tournament/screens/MoneyText.h"
#include "tournament/screens/NoMoneyPopUp.h"
#include "tournament/screens/ScreenSchema.h"
#include "tournament/screens/UpdatePlayerDetails.h"

namespace Tolvyn::Tourney::UI::Layout {

namespace {

/// "avatarDetails": [{"group": "robot" | "human", "pictures": [picture names], "tab": element path}],
/// one entry per group at the group's number.
std::string avatarGroupsProblem(const Json& v, const CheckContext& ctx) {
    // The returned text completes a sentence about the key, and an empty string means the value
    // passed. Checking stops at the first problem, so each test may rely on the ones above it. An
    // empty list passes.
    if (!v.is_array()) return "is a list of avatar groups";
    for (size_t i = 0; i < v.size(); ++i) {
        const Json& g = v[i];
        const std::string at = "group " + std::to_string(i) + ": ";
        if (!g.is_object()) return at + "is an object with \"group\", \"pictures\" and \"tab\"";
        // Unknown keys are checked before the required ones, so a misspelt "picture" is reported
        // under its own name and not as a missing "pictures" list.
        for (const auto& [key, value] : g.items())
            if (key != "group" && key != "pictures" && key != "tab") return at + "has no key \"" + key + "\"";
        // The key is looked up only after contains() has found it, because g is const and reading
        // it cannot add a missing entry.
        const Json* group = g.contains("group") ? &g["group"] : nullptr;
        if (!group || !group->is_string() || (*group != "robot" && *group != "human"))
            return at + "\"group\" is \"robot\" or \"human\"";
        // The name and the position must agree: "human" at 0 gives true != false and is refused,
        // "robot" at 1 gives false != true and is refused too. "human" is therefore accepted at
        // position 1 alone.
        if ((*group == "human") != (i == 1))
            return at + "the group's number is its position (robot 0, human 1)";
        if (!g.contains("pictures") || !g["pictures"].is_array())
            return at + "\"pictures\" is a list of pictures";
        // The type test comes first, since reading a non-string as a string would fail. dump()
        // writes the entry as JSON, so a wrong entry such as 5 can be shown as well. An empty
        // picture list is accepted.
        for (const Json& p : g["pictures"])
            if (!p.is_string() || !ctx.hasPicture(p.get<std::string>()))
                return at + "no picture " + p.dump() + " in the manifest";
        if (!g.contains("tab") || !g["tab"].is_string()) return at + "\"tab\" is the path of its tab button";
        const std::string tab = g["tab"].get<std::string>();
        // The path must lead to an element that carries a Button, not just to an existing element.
        if (!ctx.elementHas(tab, "Button")) return at + "\"tab\": no element \"" + tab + "\" with a Button";
    }
    return "";
}

// Reads its keys without testing them, so it must only be given a value that avatarGroupsProblem
// has accepted. The old groups are cleared first: the layout's list replaces them and applying it
// twice does not double them.
void applyAvatarGroups(UpdatePlayerDetails& screen, const Json& v, BuildContext& ctx) {
    screen.avatarDetails.clear();
    for (const Json& g : v) {
        Tolvyn::Common::Avatars entry;
        entry.groupId = Tolvyn::Common::AvatarTypeFromText(g["group"].get<std::string>());
        entry.tabButton = g["tab"].get<std::string>();
        for (const Json& p : g["pictures"]) {
            // The name is stored in the group even when the context yields no sprite; only the
            // registration is skipped, and the name then depends on a sprite registered elsewhere.
            const std::string name = p.get<std::string>();
            // The screen finds its pictures by name; the layout's manifest picture is the one.
            if (auto sprite = ctx.sprite(name))
                engine::Resources::RegisterAsset<engine::Sprite>(name, sprite);
            entry.avatars.push_back(name);
        }
        screen.avatarDetails.push_back(std::move(entry));
    }
}

}  // namespace

// Each string is the name a layout uses and each member pointer is where the value lands, so
// renaming a string breaks existing layouts while renaming a member does not. "avatarDetails"
// takes a check and apply pair instead, because its pictures must be compared with the manifest
// and registered as sprites.
void DeclareProfileSchemas(SchemaRegistry& r) {
    Declare<UpdatePlayerDetails>(r, "UpdatePlayerDetails")
        .field("BG", &UpdatePlayerDetails::BG)
        .field("nameInput", &UpdatePlayerDetails::nameInput)
        .field("namePlaceholder", &UpdatePlayerDetails::namePlaceholder)
        .field("selectedAvatar", &UpdatePlayerDetails::selectedAvatar)
        .field("updateButton", &UpdatePlayerDetails::updateButton)
        .field("closeButton", &UpdatePlayerDetails::closeButton)
        .field("loadingObjects", &UpdatePlayerDetails::loadingObjects)
        .custom("avatarDetails", &avatarGroupsProblem, &applyAvatarGroups)
        .field("avatarPrefab", &UpdatePlayerDetails::avatarPrefab)
        .field("scrollContent", &UpdatePlayerDetails::scrollContent)
        .field("tabsContainer", &UpdatePlayerDetails::tabsContainer)
        .field("allTabButtons", &UpdatePlayerDetails::allTabButtons)
        .field("loadingPanel", &UpdatePlayerDetails::loadingPanel)
        .method("OnUpdateClick", &UpdatePlayerDetails::OnUpdateClick)
        .method("CloseUpdatePanel", &UpdatePlayerDetails::CloseUpdatePanel)
        .method("CheckNameInput", &UpdatePlayerDetails::CheckNameInput);
    // Besides its own fields, an avatar item requires a Button on its element; the built-in item
    // adds one to its root for the same reason.
    Declare<AvatarPrefab>(r, "AvatarPrefab")
        .field("avatarImage", &AvatarPrefab::avatarImage)
        .field("HighlightedImage", &AvatarPrefab::HighlightedImage)
        .needs("Button");
    Declare<DialoguePanel>(r, "DialoguePanel")
        .field("Header", &DialoguePanel::Header)
        .field("Description", &DialoguePanel::Description)
        .field("ButtonOneName", &DialoguePanel::ButtonOneName)
        .field("ButtonTwoName", &DialoguePanel::ButtonTwoName)
        .field("CentreButtonName", &DialoguePanel::CentreButtonName)
        .field("ButtonOne", &DialoguePanel::ButtonOne)
        .field("ButtonTwo", &DialoguePanel::ButtonTwo)
        .field("CentreButton", &DialoguePanel::CentreButton)
        .field("closeButton", &DialoguePanel::closeButton)
        .field("HeaderParent", &DialoguePanel::HeaderParent);
    Declare<NoMoneyPopUp>(r, "NoMoneyPopUp")
        .field("NoMoneyText", &NoMoneyPopUp::NoMoneyText)
        .field("HeaderText", &NoMoneyPopUp::HeaderText)
        .field("BuyText", &NoMoneyPopUp::BuyText)
        .field("BuyBtn", &NoMoneyPopUp::BuyBtn)
        .field("CloseBtn", &NoMoneyPopUp::CloseBtn);
    Declare<MoneyText>(r, "MoneyText")
        .field("maxLimit", &MoneyText::maxLimit)
        .field("text", &MoneyText::text);
}

}  // namespace Tolvyn::Tourney::UI::Layout
