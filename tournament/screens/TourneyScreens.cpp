/*
 * Turns a folder of layout files into loadable screens and sprites and connects the screens to the
 * rest of the game. InstallTourneyScreens is the entry: it hooks the panel controller into
 * navigation, registers the layouts and adds the connector's default resources. For the custom
 * theme, a portrait screen without a themed document gets a fallback prefab, which picks the
 * built-in screen only when it is built.
 */
#include <filesystem>
#include <system_error>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"
#include "tournament/connector/DuelWidget.h"
#include "tournament/connector/RealtimeLeaderboard.h"
#include "tournament/screens/FriendlyScreens.h"
#include "tournament/screens/RewardScreens.h"
#include "tournament/screens/ScreenLayout.h"
#include "tournament/screens/UIPanelController.h"
#include "ui/toolkit/UIParticleSystem.h"

namespace Tolvyn::Tourney::UI {

// An executable at /opt/game/bin/app gives /opt/game/bin/../share/rallydrift/ui, normalised to
// /opt/game/share/rallydrift/ui. If the link can't be read or that folder doesn't exist, the
// compiled-in default is returned; the error code keeps both checks from throwing.
std::string ScreenLayoutDir() {
    // An installed game keeps its data in share/rallydrift beside bin/; a build reads the sources.
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path installed = exe.parent_path() / ".." / "share" / "rallydrift" / "ui";
        if (std::filesystem::is_directory(installed, ec)) return installed.lexically_normal().string();
    }
    return RALLY_UI_DIR_DEFAULT;
}

void RegisterScreenLayouts(const std::string& dir) {
    std::vector<Layout::LayoutProblem> problems;
    auto lib = Layout::RegisterLayoutFolder(dir.empty() ? ScreenLayoutDir() : dir, &problems);
    // A layout problem is logged and doesn't stop the registration.
    for (const auto& p : problems) engine::Log::Error("screen layout: " + p.text());
    // Every picture is also a sprite asset ("ui/pictures/coin"), for the screens' code.
    for (const auto& [name, picture] : lib->pictures())
        engine::Resources::RegisterAsset<engine::Sprite>("ui/pictures/" + name,
                                                         Layout::PictureSprite(picture));
    // Has to follow the loop above, which registers the coin sprite loaded here.
    if (auto coin = engine::Resources::Load<engine::Sprite>("ui/pictures/coin"))
        Tolvyn::UI::UIParticleSystem::SetSharedParticle(coin);
    // A custom theme only adds files: every screen it leaves out is the built-in one of the
    // orientation in use.
    const std::string portrait = "Theme/Portrait/";
    for (const auto& [resource, doc] : lib->documents()) {
        if (resource.rfind(portrait, 0) != 0) continue;
        const std::string name = resource.substr(portrait.size());
        if (lib->document("TolvynArenaUI/" + name)) continue;
        // The name is captured by value because the builder outlives this loop. Orientation is
        // read at each build, so a screen opened after a rotation gets the other variant; a
        // missing landscape variant falls back to portrait.
        engine::Resources::RegisterPrefab("TolvynArenaUI/" + name, [name](engine::Transform* parent) {
            const engine::Prefab* builtIn = engine::Resources::Load(
                (UIPanelController::IsLandScape() ? "Theme/Landscape/" : "Theme/Portrait/") + name);
            if (!builtIn) builtIn = engine::Resources::Load("Theme/Portrait/" + name);
            return builtIn ? builtIn->build(parent) : nullptr;
        });
    }
}

void InstallTourneyScreens() {
    Tolvyn::Tourney::Connector::PanelNavigation::Install([] { return &UIPanelController::Instance(); });
    RegisterScreenLayouts();
    RegisterBuiltInScreens();
}

void RegisterBuiltInScreens() {
    Tolvyn::Tourney::Connector::DuelWidget::RegisterDefaultResource();
    Tolvyn::Tourney::Connector::RealtimeLeaderboard::RegisterDefaultResources();
}

}  // namespace Tolvyn::Tourney::UI
