#include "tournament/screens/TournamentRoot.h"

#include "platform/core/Engine.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/UI.h"
#include "tournament/client/TolvynSDKParams.h"
#include "tournament/screens/UIPanelController.h"
#include "ui/toolkit/CanvasScaleChange.h"

namespace Tolvyn::Tourney::UI {

engine::GameObject* CreateTournamentRoot(const Tolvyn::Common::TolvynSettings& settings) {
    InstallTourneyScreens();
    engine::BuildScope scope;  // the parameters are set before the component wakes up
    engine::GameObject* root = engine::UI::CreateCanvas("TolvynSDK", kTournamentCanvasOrder);
    if (auto* scaler = root->GetComponent<engine::CanvasScaler>()) {
        scaler->setUiScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
        scaler->setReferenceResolution({1920, 1080});
        scaler->setMatchWidthOrHeight(0.5f);
    }
    // The tablet view of the screens (the lobby asks for it in landscape on a tablet).
    root->AddComponent<Tolvyn::UI::CanvasScaleChange>()->value = 1.6f;
    root->AddComponent<Tolvyn::Common::TolvynSDKParams>()->Apply(settings);
    engine::DontDestroyOnLoad(root);
    return root;
}

}  // namespace Tolvyn::Tourney::UI
