// The screens' own components as layout files may name them: their references and the
// operations buttons may call. A screen's schema lists every reference its code reads.
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "tournament/screens/ScreenSchema.h"
#include "tournament/screens/TourneyPanel.h"

namespace Tolvyn::Tourney::UI::Layout {

void DeclareScreenSchemas(SchemaRegistry& r) {
    Declare<TourneyPanel>(r, "TourneyPanel")
        .field("playerNameText", &TourneyPanel::playerNameText)
        .field("CurrencyText", &TourneyPanel::CurrencyText)
        .field("TourneySelected", &TourneyPanel::TourneySelected)
        .field("DuelSelected", &TourneyPanel::DuelSelected)
        .field("FriendlySelected", &TourneyPanel::FriendlySelected)
        .field("TourneyDetail", &TourneyPanel::TourneyDetail)
        .field("ComingSoon", &TourneyPanel::ComingSoon)
        .field("ComingSoonBody", &TourneyPanel::ComingSoonBody)
        .field("LoadingDialogue", &TourneyPanel::LoadingDialogue)
        .field("DialogueUI", &TourneyPanel::DialogueUI)
        .field("dialogueHeader", &TourneyPanel::dialogueHeader)
        .field("dialogueBody", &TourneyPanel::dialogueBody)
        .field("dialogueButton1", &TourneyPanel::dialogueButton1)
        .field("dialogueButton2", &TourneyPanel::dialogueButton2)
        .field("dialogueClose", &TourneyPanel::dialogueClose)
        .field("lobbyContent", &TourneyPanel::lobbyContent)
        .method("OpenTourneyBtnClick", &TourneyPanel::OpenTourneyBtnClick)
        .method("OpenDuelBtnClick", &TourneyPanel::OpenDuelBtnClick)
        .method("OpenFriendlyBtnClick", &TourneyPanel::OpenFriendlyBtnClick)
        .method("OnBackBtnClick", &TourneyPanel::OnBackBtnClick)
        .method("HomeBtnCLick", &TourneyPanel::HomeBtnCLick)
        .method("RetryBtnClick", &TourneyPanel::RetryBtnClick)
        .method("CloseDialogueUI", &TourneyPanel::CloseDialogueUI)
        .method("ClaimAllUnclaimedRewards", &TourneyPanel::ClaimAllUnclaimedRewards);
}

}  // namespace Tolvyn::Tourney::UI::Layout
