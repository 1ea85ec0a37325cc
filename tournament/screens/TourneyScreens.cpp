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
#include "tournament/screens/ScreenKit.h"
#include "tournament/screens/ScreenLayout.h"
#include "tournament/screens/UIPanelController.h"
#include "ui/toolkit/UIParticleSystem.h"

namespace Tolvyn::Tourney::UI {

using Tolvyn::Tourney::Connector::DuelResultPanel;
using Tolvyn::Tourney::Connector::MatchmakingPanel;
namespace kit = ScreenKit;

namespace {

using Builder = engine::GameObject* (*)(engine::Transform* parent);

/// A full-screen panel root on the background colour.
engine::GameObject* screenRoot(const char* name, engine::Transform* parent) {
    engine::GameObject* root = engine::UI::CreateObject(name, parent);
    engine::UI::RectOf(root)->setAnchors({0, 0}, {1, 1});
    engine::UI::RectOf(root)->setSizeDelta({0, 0});
    root->AddComponent<engine::Image>()->setColor(kit::Background());
    return root;
}

/// Anchors an object to the top centre of its parent.
engine::GameObject* top(engine::GameObject* go) {
    auto* rt = engine::UI::RectOf(go);
    rt->setAnchors({0.5f, 1}, {0.5f, 1});
    return go;
}

template <class F>
void onClick(engine::Button* b, F f) {
    b->onClick().Subscribe(f);
}

engine::GameObject* buildScore(engine::Transform* parent) {
    engine::GameObject* root = screenRoot("SubmitScore", parent);
    auto* screen = root->AddComponent<SubmitScore>();
    engine::Ref<SubmitScore> ref(screen);
    engine::GameObject* result =
        top(kit::Picture("Result", root, kit::Panel(), {0, -220}, {1000, 360})->gameObject());
    auto* display = result->AddComponent<ScoreDisplay>();
    display->tourneyName = kit::Label("Title", result, "", {0, 130}, {900, 64}, 40, true);
    display->Rank = kit::Label("Rank", result, "", {0, 60}, {900, 64}, 48, true);
    display->CurrentScore = kit::Label("CurrentScore", result, "", {0, -10}, {900, 48}, 30);
    display->BestScore = kit::Label("BestScore", result, "", {0, -70}, {900, 48}, 30);
    display->Attempts = kit::Label("Attempts", result, "", {0, -130}, {900, 48}, 24);
    screen->ScoreDetail = display;
    screen->theList = top(kit::Box("Leaderboard", root, {0, -440 - 300}, {1000, 600}));
    onClick(kit::PillButton("Back", root, "Back", {200, -480}, {300, 96}, false), [ref] {
        if (ref) ref->OnBackbuttonClick();
    });
    engine::Button* again = kit::PillButton("PlayAgain", root, "Play Again", {-200, -480}, {300, 96});
    engine::Text* watch =
        kit::Label("WatchAd", again->gameObject(), "Watch Ad & Play", {0, 0}, {280, 64}, 24, true);
    watch->gameObject()->SetActive(false);
    display->PlayAgainBtn = again;
    display->PlayText = kit::CaptionOf(again->gameObject())->gameObject();
    display->watchAdText = watch->gameObject();
    engine::Ref<ScoreDisplay> shown(display);
    onClick(again, [shown] {
        if (shown) shown->PlayAgainClicked();
    });
    engine::Text* party = kit::Label("Celebration", result, "NEW BEST!", {380, 130}, {240, 48}, 30, true);
    party->setColor(kit::Live());
    party->gameObject()->SetActive(false);
    screen->celebrations = party->gameObject();
    return root;
}

engine::GameObject* buildMatchmaking(engine::Transform* parent) {
    engine::GameObject* root = screenRoot("MatchmakingPanel", parent);
    auto* screen = root->AddComponent<MatchmakingPanel>();
    engine::Ref<MatchmakingPanel> ref(screen);
    screen->title = kit::Label("Title", root, "July Bonaza", {0, 360}, {1000, 64}, 56, true);
    screen->coins = kit::Label("Prize", root, "Prize\n1050 Coins", {0, 240}, {600, 120}, 40, true);
    screen->opponentFindingText = kit::Label("Status", root, "", {0, 60}, {800, 64}, 40, true);
    screen->opponentName = kit::Label("Opponent", root, "", {0, -60}, {800, 64}, 40);
    onClick(kit::PillButton("Cancel", root, "Cancel", {0, -300}, {300, 96}, false), [ref] {
        if (ref) ref->CancelSearchingOpponent();
    });
    return root;
}

engine::GameObject* buildDuelResult(engine::Transform* parent) {
    engine::GameObject* root = screenRoot("ResultPanel", parent);
    auto* screen = root->AddComponent<DuelResultPanel>();
    engine::Ref<DuelResultPanel> ref(screen);
    screen->title = kit::Label("Title", root, "", {0, 360}, {1000, 64}, 56, true);
    engine::GameObject* waiting =
        kit::Picture("Waiting", root, kit::Panel(), {0, 100}, {900, 120})->gameObject();
    screen->WaitingText = kit::Label("Text", waiting, "", {0, 0}, {860, 64}, 30);
    screen->WaitingDialog = waiting;
    engine::Text* result = kit::Label("Result", root, "", {0, -40}, {900, 96}, 56, true);
    result->gameObject()->SetActive(false);
    screen->resultText = result;
    screen->resultContainer = result->gameObject();
    onClick(kit::PillButton("PlayAgain", root, "Play Again", {-200, -300}, {340, 96}), [ref] {
        if (ref) ref->PlayAgainClick();
    });
    onClick(kit::PillButton("Back", root, "Back", {200, -300}, {340, 96}, false), [ref] {
        if (ref) ref->BackButtonClick();
    });
    return root;
}

void registerScreen(const std::string& resource, Builder build) {
    for (const char* theme : {"Theme/Portrait/", "Theme/Landscape/", "TolvynArenaUI/"}) {
        const std::string path = theme + resource;
        if (!engine::Resources::Load(path)) engine::Resources::RegisterPrefab(path, build);
    }
}

}  // namespace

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
    for (const auto& p : problems) engine::Log::Error("screen layout: " + p.text());
    // Every picture is also a sprite asset ("ui/pictures/coin"), for the screens' code.
    for (const auto& [name, picture] : lib->pictures())
        engine::Resources::RegisterAsset<engine::Sprite>("ui/pictures/" + name,
                                                         Layout::PictureSprite(picture));
    if (auto coin = engine::Resources::Load<engine::Sprite>("ui/pictures/coin"))
        Tolvyn::UI::UIParticleSystem::SetSharedParticle(coin);
    // A custom theme only adds files: every screen it leaves out is the built-in one of the
    // orientation in use.
    const std::string portrait = "Theme/Portrait/";
    for (const auto& [resource, doc] : lib->documents()) {
        if (resource.rfind(portrait, 0) != 0) continue;
        const std::string name = resource.substr(portrait.size());
        if (lib->document("TolvynArenaUI/" + name)) continue;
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
    registerScreen(SubmitScore::kResource, &buildScore);
    RegisterDetailsScreen();
    registerScreen(MatchmakingPanel::kResource, &buildMatchmaking);
    registerScreen(DuelResultPanel::kResource, &buildDuelResult);
    Tolvyn::Tourney::Connector::DuelWidget::RegisterDefaultResource();
    Tolvyn::Tourney::Connector::RealtimeLeaderboard::RegisterDefaultResources();
    RegisterRewardScreens();
    RegisterFriendlyScreens();
}

}  // namespace Tolvyn::Tourney::UI
