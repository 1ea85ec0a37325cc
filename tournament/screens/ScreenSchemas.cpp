// The screens' own components as layout files may name them: their references and the
// operations buttons may call. A screen's schema lists every reference its code reads.
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tournament/screens/CompTourneyItem.h"
#include "tournament/screens/ListViews.h"
#include "tournament/screens/NoMoneyPopUp.h"
#include "tournament/screens/ScreenSchema.h"
#include "tournament/screens/TourneyItem.h"
#include "tournament/screens/TourneyPanel.h"

namespace Tolvyn::Tourney::UI::Layout {

namespace {
/// The settings every list takes from its layout (the rest is set by the list itself).
template <class L>
void listFields(SchemaOf<L> s) {
    // The handle `s` arrives by value, but it holds only a reference to its ComponentSchema, so
    // what is appended here lands in the registry's own entry. Each member pointer may name a
    // member inherited from a base of `L`, because field() accepts any `B` that is `L` or one of
    // its bases. "ScrollRect" is a plain string, so the compiler cannot catch a misspelling of it.
    s.field("RowPadding", &L::RowPadding)
        .field("PreAllocHeight", &L::PreAllocHeight)
        .field("scrollBlock", &L::scrollBlock)
        .needs("ScrollRect");
}
}  // namespace

/// The profile screen, the dialogue, the not-enough-money pop-up and MoneyText (ProfileSchemas.cpp).
void DeclareProfileSchemas(SchemaRegistry& r);
/// The score screen and the duel screens (PlaySchemas.cpp).
void DeclarePlaySchemas(SchemaRegistry& r);

// Appends one ComponentSchema per component to `r.schemas`. Declare() does not look for an
// existing entry, so running this twice on one registry would list every type twice. Nothing is
// looked up while declaring: a reference field stores only the type_index of its target, so a
// schema may refer to a component that is declared later.
void DeclareScreenSchemas(SchemaRegistry& r) {
    DeclareProfileSchemas(r);
    DeclarePlaySchemas(r);
    // Declare() returns a temporary handle, which listFields() consumes. The schema outlives it
    // because the registry owns it through a unique_ptr, which also keeps its address fixed while
    // `r.schemas` grows. No bases are passed here, so the entry records no parent schema.
    listFields(Declare<TourneyListView>(r, "TourneyListView"));
    listFields(Declare<FriendlyListView>(r, "FriendlyListView"));
    listFields(Declare<LeaderBoardListView>(r, "LeaderBoardListView"));
    listFields(Declare<RewardListView>(r, "RewardListView"));
    {
        // The handle is kept in a variable because this list takes a setting beyond the shared
        // ones. Its copy in listFields() and `s` refer to the same schema, so the fields add up:
        // three shared ones first, then the prefab, four in all.
        auto s = Declare<RealtimeLbListView>(r, "RealtimeLbListView");
        listFields(s);
        s.field("realtimeLbitemPrefab", &RealtimeLbListView::realtimeLbitemPrefab);
    }

    // The quoted strings are what layout files must spell, letter for letter, so renaming a C++
    // member leaves files working as long as its string stays. The value kind follows from the
    // member's type, so changing that type changes what a file must supply. No field passes
    // `required`, so all are optional. For a component reference, a path that yields no object or
    // an object without that component stores null.
    Declare<TourneyPanel>(r, "TourneyPanel")
        .field("playerNameText", &TourneyPanel::playerNameText)
        .field("profilePicture", &TourneyPanel::profilePicture)
        .field("CurrencyText", &TourneyPanel::CurrencyText)
        .field("CurrencySubtractAnimText", &TourneyPanel::CurrencySubtractAnimText)
        .field("CoinImage", &TourneyPanel::CoinImage)
        .field("BGimage", &TourneyPanel::BGimage)
        .field("claimSymbolContainer", &TourneyPanel::claimSymbolContainer)
        .field("claimSymbol", &TourneyPanel::claimSymbol)
        .field("TourneySelected", &TourneyPanel::TourneySelected)
        .field("DuelSelected", &TourneyPanel::DuelSelected)
        .field("FriendlySelected", &TourneyPanel::FriendlySelected)
        .field("tourneyButtonText", &TourneyPanel::tourneyButtonText)
        .field("duelsButtonText", &TourneyPanel::duelsButtonText)
        .field("friendlyButtonText", &TourneyPanel::friendlyButtonText)
        .field("TabSelectedColor", &TourneyPanel::TabSelectedColor)
        .field("TabNotSelectedColor", &TourneyPanel::TabNotSelectedColor)
        .field("singleTabMenu", &TourneyPanel::singleTabMenu)
        .field("doubleTabMenu", &TourneyPanel::doubleTabMenu)
        .field("singleTabText", &TourneyPanel::singleTabText)
        .field("doubleLiveText", &TourneyPanel::doubleLiveText)
        .field("doublePastText", &TourneyPanel::doublePastText)
        .field("liveButton", &TourneyPanel::liveButton)
        .field("PastButton", &TourneyPanel::PastButton)
        .field("liveActiveGameobject", &TourneyPanel::liveActiveGameobject)
        .field("PastActiveGameobject", &TourneyPanel::PastActiveGameobject)
        .field("theList", &TourneyPanel::theList)
        .field("TourneyDetail", &TourneyPanel::TourneyDetail)
        .field("ComingSoon", &TourneyPanel::ComingSoon)
        .field("ComingSoonBody", &TourneyPanel::ComingSoonBody)
        .field("LoadingDialogue", &TourneyPanel::LoadingDialogue)
        .field("DialogueUI", &TourneyPanel::DialogueUI)
        .field("NoMoneyDialogue", &TourneyPanel::NoMoneyDialogue)
        .field("dialogueHeader", &TourneyPanel::dialogueHeader)
        .field("dialogueBody", &TourneyPanel::dialogueBody)
        .field("dialogueButton1", &TourneyPanel::dialogueButton1)
        .field("dialogueButton2", &TourneyPanel::dialogueButton2)
        .field("dialogueClose", &TourneyPanel::dialogueClose)
        .field("celebrations", &TourneyPanel::celebrations)
        .method("OpenTourneyBtnClick", &TourneyPanel::OpenTourneyBtnClick)
        .method("OpenDuelBtnClick", &TourneyPanel::OpenDuelBtnClick)
        .method("OpenFriendlyBtnClick", &TourneyPanel::OpenFriendlyBtnClick)
        .method("OnLeftArrowClicked", &TourneyPanel::OnLeftArrowClicked)
        .method("OnRightArrowClicked", &TourneyPanel::OnRightArrowClicked)
        .method("OpenCompletdList", &TourneyPanel::OpenCompletdList)
        .method("OnBackBtnClick", &TourneyPanel::OnBackBtnClick)
        .method("HomeBtnCLick", &TourneyPanel::HomeBtnCLick)
        .method("RetryBtnClick", &TourneyPanel::RetryBtnClick)
        .method("OnExitBtnClick", &TourneyPanel::OnExitBtnClick)
        .method("ShowUpdateDetailsPanel", &TourneyPanel::ShowUpdateDetailsPanel)
        .method("CloseDialogueUI", &TourneyPanel::CloseDialogueUI)
        .method("ClaimAllUnclaimedRewards", &TourneyPanel::ClaimAllUnclaimedRewards);
    // The method() overload is picked from the member function's signature: one without parameters
    // is recorded as Arg::None and its call ignores the JSON argument, while one taking an int
    // would be recorded as Arg::Int. The stored call casts the component to TourneyItem unchecked,
    // so it must only be given a component of that type.
    Declare<TourneyItem>(r, "TourneyItem")
        .field("TourneyName", &TourneyItem::TourneyName)
        .field("Info", &TourneyItem::Info)
        .field("PlayJoinBtn", &TourneyItem::PlayJoinBtn)
        .field("JoinBtnText", &TourneyItem::JoinBtnText)
        .field("EndTimeText", &TourneyItem::EndTimeText)
        .field("MoreBtn", &TourneyItem::MoreBtn)
        .field("InviteBtn", &TourneyItem::InviteBtn)
        .method("OnPlayBtnClick", &TourneyItem::OnPlayBtnClick)
        .method("OnMoreButtonClick", &TourneyItem::OnMoreButtonClick)
        .method("OnInviteBtnClicked", &TourneyItem::OnInviteBtnClicked);
    // Repeating "TourneyName" and "OnMoreButtonClick" from TourneyItem causes no clash, since
    // every schema keeps its own field and method lists.
    Declare<CompTourneyItem>(r, "CompTourneyItem")
        .field("TourneyName", &CompTourneyItem::TourneyName)
        .field("Rank", &CompTourneyItem::Rank)
        .field("Score", &CompTourneyItem::Score)
        .field("Reward", &CompTourneyItem::Reward)
        .field("Status", &CompTourneyItem::Status)
        .field("TDesc", &CompTourneyItem::TDesc)
        .field("PlayerPositionDetail", &CompTourneyItem::PlayerPositionDetail)
        .field("EndTime", &CompTourneyItem::EndTime)
        .field("ClaimButton", &CompTourneyItem::ClaimButton)
        .field("ClaimBtnText", &CompTourneyItem::ClaimBtnText)
        .method("OnClaimBtnClick", &CompTourneyItem::OnClaimBtnClick)
        .method("OnMoreButtonClick", &CompTourneyItem::OnMoreButtonClick);
}

}  // namespace Tolvyn::Tourney::UI::Layout
