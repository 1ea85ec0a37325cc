// The screens' own components as layout files may name them: their references and the
// operations buttons may call. A screen's schema lists every reference its code reads.
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "tournament/screens/ListViews.h"
#include "tournament/screens/ScreenSchema.h"
#include "tournament/screens/TourneyPanel.h"

namespace Tolvyn::Tourney::UI::Layout {

namespace {
/// The settings every list takes from its layout (the rest is set by the list itself).
template <class L>
void listFields(SchemaOf<L> s) {
    s.field("RowPadding", &L::RowPadding)
        .field("PreAllocHeight", &L::PreAllocHeight)
        .field("scrollBlock", &L::scrollBlock)
        .needs("ScrollRect");
}
}  // namespace

/// The profile screen, the dialogue, the not-enough-money pop-up and MoneyText (ProfileSchemas.cpp).
void DeclareProfileSchemas(SchemaRegistry& r);

void DeclareScreenSchemas(SchemaRegistry& r) {
    DeclareProfileSchemas(r);
    listFields(Declare<TourneyListView>(r, "TourneyListView"));
    listFields(Declare<FriendlyListView>(r, "FriendlyListView"));
    listFields(Declare<LeaderBoardListView>(r, "LeaderBoardListView"));
    listFields(Declare<RewardListView>(r, "RewardListView"));
    {
        auto s = Declare<RealtimeLbListView>(r, "RealtimeLbListView");
        listFields(s);
        s.field("realtimeLbitemPrefab", &RealtimeLbListView::realtimeLbitemPrefab);
    }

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
