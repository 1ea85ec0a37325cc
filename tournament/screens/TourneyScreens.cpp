#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/ui/UI.h"
#include "tournament/connector/DuelWidget.h"
#include "tournament/screens/UIPanelController.h"

namespace Tolvyn::Tourney::UI {

namespace {
template <class Screen>
void registerScreen(const std::string& resource) {
    for (const char* theme : {"Theme/Portrait/", "Theme/Landscape/", "TolvynArenaUI/"}) {
        const std::string path = theme + resource;
        if (engine::Resources::Load(path)) continue;
        engine::Resources::RegisterPrefab(path, [resource](engine::Transform* parent) {
            engine::GameObject* root = engine::UI::CreateObject(resource, parent);
            root->AddComponent<Screen>();
            return root;
        });
    }
}
}  // namespace

void InstallTourneyScreens() {
    Tolvyn::Tourney::Connector::PanelNavigation::Install([] { return &UIPanelController::Instance(); });
    RegisterBuiltInScreens();
}

void RegisterBuiltInScreens() {
    registerScreen<TourneyPanel>(TourneyPanel::kResource);
    registerScreen<::Tolvyn::Tourney::UI::SubmitScore>(::Tolvyn::Tourney::UI::SubmitScore::kResource);
    registerScreen<DetailsPanelScript>(DetailsPanelScript::kResource);
    registerScreen<Tolvyn::Tourney::Connector::MatchmakingPanel>(
        Tolvyn::Tourney::Connector::MatchmakingPanel::kResource);
    registerScreen<Tolvyn::Tourney::Connector::DuelResultPanel>(
        Tolvyn::Tourney::Connector::DuelResultPanel::kResource);
    Tolvyn::Tourney::Connector::DuelWidget::RegisterDefaultResource();
}

}  // namespace Tolvyn::Tourney::UI
