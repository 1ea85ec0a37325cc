#include "tournament/screens/DetailsPanelScript.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"
#include "tournament/client/Debug.h"
#include "tournament/client/TolvynController.h"
#include "tournament/client/TourneyRecords.h"
#include "tournament/connector/CommunicationController.h"
#include "tournament/connector/UserDataContainer.h"
#include "tournament/screens/CompTourneyItem.h"
#include "tournament/screens/FriendlyScreens.h"
#include "tournament/screens/RewardScreens.h"
#include "tournament/screens/ScreenKit.h"
#include "tournament/screens/ScreenRequest.h"
#include "tournament/screens/ScreenText.h"
#include "tournament/screens/SubmitScore.h"
#include "tournament/screens/TourneyItem.h"
#include "tournament/screens/UIPanelController.h"

namespace Tolvyn::Tourney::UI {

using Tolvyn::Common::Debug;
using namespace Tolvyn::Tourney::Connector;
using namespace Tolvyn::Tourney::Data;
namespace kit = ScreenKit;

namespace {
void show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
bool advertTournament(const TournamnetData& d) {
    return d.JoinWithVideoAD && d.PlayWithVideoAD;
}
int usedAttempts(const TourneyDetail& t) {
    return t._joinedTourneyData ? t._joinedTourneyData->CurrentAttempt : 0;
}
std::string attemptText(const TourneyDetail& t) {
    const TournamnetData& d = *t._tournament;
    return advertTournament(d) ? std::to_string(usedAttempts(t))
                               : std::to_string(usedAttempts(t)) + " / " + std::to_string(d.MaxEntry);
}
}  // namespace

std::shared_ptr<TourneyDetail> DetailsPanelScript::entry() const {
    UserDataContainer& cache = UserDataContainer::Instance();
    auto& map = prevPanel == Panels::FriendlyPanel ? cache.UpdatedFriendlyData : cache.UpdatedTourneyData;
    if (!map) return nullptr;
    auto* e = map->find(TourneyId);
    return e && *e && (*e)->_tournament ? *e : nullptr;
}

std::shared_ptr<CompletedTourneyDetail> DetailsPanelScript::completed() const {
    const auto& list = UserDataContainer::Instance().CompletedTourney;
    if (!list) return nullptr;
    std::shared_ptr<CompletedTourneyDetail> last;
    for (const auto& c : *list)
        if (c && c->LeaderBoardID == TourneyId) last = c;
    return last;
}

void DetailsPanelScript::SetTourneyId(const std::string& id, Panels prev, bool isFriendly) {
    Debug::Log("Tourney ID : " + id);
    TourneyId = id;
    prevPanel = prev;
    friendlyCompleted = isFriendly;
    UserDataContainer& cache = UserDataContainer::Instance();
    switch (prev) {
        case Panels::TourneyPanel:
        case Panels::FriendlyPanel:
            if (auto t = entry()) UpdateUI(*t, prev);
            break;
        case Panels::CompletedPanel:
            if (auto c = completed()) UpdateCompletedUI(*c);
            break;
        case Panels::DuelPanel:
            if (cache.MyDuels)
                if (auto* d = cache.MyDuels->find(id); d && *d) UpdateDuelDataOnUI(**d);
            break;
        default:
            break;
    }
}

void DetailsPanelScript::balanceLine() {
    SetTextIfAny(UserMoney, UserDataContainer::Instance().GetDisplayCurrencyText());
}

void DetailsPanelScript::UpdateUI(const TourneyDetail& t, Panels prev) {
    const TournamnetData& d = *t._tournament;
    UserDataContainer& cache = UserDataContainer::Instance();
    balanceLine();
    SetTextIfAny(HeaderText, d.TourneyName);
    SetTextIfAny(DescText, d.Description);
    show(Position, false);
    show(EntryFee, true);
    SetTextIfAny(EntryAmount,
                 std::to_string(d.EntryFee) + " " + cache.GetCurrencyDisplayTextForKey(d.Currency));
    entryFeeAmnt = d.EntryFee;
    if (prev == Panels::FriendlyPanel) {
        show(rewardParent, false);
        if (InvitePanel) {
            InvitePanel->gameObject()->SetActive(true);
            InvitePanel->SetCode(t._joinedTourneyData ? t._joinedTourneyData->JoinCode : "");
        }
    } else {
        if (InvitePanel) InvitePanel->gameObject()->SetActive(false);
        if (rewardDetail) rewardDetail->UpdateUi(TourneyId, prev, false);
    }
    show(Attempts, true);
    show(Rewards, false);
    SetTextIfAny(AttemptCount, "0 / " + std::to_string(d.MaxEntry));
    SetTextIfAny(EndTimeText, "ENDS IN : " + EndTimeInFormat(SecondsUntil(d.EndTime)));
    SetTextIfAny(ButtonName, "Join");
    show(watchAdIcon, d.JoinWithVideoAD);
    if (PlayJoinWatch) PlayJoinWatch->setInteractable(true);
    if (!t.isJoined || !t._joinedTourneyData) {
        if (BestScore) BestScore->gameObject()->SetActive(false);
        if (NoLBText) NoLBText->gameObject()->SetActive(true);
        return;
    }
    const JoinedTourneyDetail& j = *t._joinedTourneyData;
    show(watchAdIcon, false);
    SetTextIfAny(ButtonName, "Play");
    SetTextIfAny(AttemptCount, attemptText(t));
    show(EntryFee, false);
    show(Position, true);
    SetTextIfAny(RankDisplay, std::to_string(j.MyRank) + " / " + std::to_string(j.CurrentPlayers));
    if (BestScore) {
        BestScore->gameObject()->SetActive(true);
        BestScore->setText("BEST: " + std::to_string(j.Score));
    }
    requestLeaderboard(j.LeaderBoardID);
    if (advertTournament(d)) {
        show(watchAdIcon, true);
    } else if (j.CurrentAttempt >= d.MaxEntry) {
        show(watchAdIcon, d.PlayWithVideoAD);
        if (!d.PlayWithVideoAD && PlayJoinWatch) PlayJoinWatch->setInteractable(false);
    }
}

void DetailsPanelScript::UpdateCompletedUI(const CompletedTourneyDetail& c) {
    balanceLine();
    SetTextIfAny(HeaderText, c.TourneyName);
    SetTextIfAny(DescText, c.TourneyName);
    show(Position, true);
    SetTextIfAny(RankDisplay, std::to_string(c.MyRank) + " / " + std::to_string(c.JoinedPlayer));
    show(EntryFee, false);
    show(Attempts, false);
    show(Rewards, true);
    SetTextIfAny(RewardAmount, std::to_string(c.RewardAmnt));
    if (!c.RewardList.RewardsDistribution.empty()) {
        if (InvitePanel) InvitePanel->gameObject()->SetActive(false);
        if (rewardDetail) rewardDetail->UpdateUi(c.LeaderBoardID, prevPanel, true);
    } else {
        show(rewardParent, false);
        if (InvitePanel) {
            InvitePanel->gameObject()->SetActive(true);
            InvitePanel->TournamentEnded();
        }
    }
    if (PlayJoinWatch) {
        PlayJoinWatch->gameObject()->SetActive(c.RewardAmnt > 0);
        PlayJoinWatch->setInteractable(!c.IsClaimed);
    }
    SetTextIfAny(ButtonName, c.IsClaimed ? "Claimed" : "CLAIM");
    if (BestScore) {
        BestScore->gameObject()->SetActive(true);
        BestScore->setText("BEST : " + std::to_string(c.Score));
    }
    SetTextIfAny(EndTimeText, "ENDED : " + EndTimeInFormat(-SecondsUntil(c.EndTime)) + "  AGO");
    requestLeaderboard(c.LeaderBoardID);
}

void DetailsPanelScript::UpdateDuelDataOnUI(const TournamnetData& d) {
    balanceLine();
    SetTextIfAny(HeaderText, d.TourneyName);
    SetTextIfAny(DescText, d.Description);
    show(Position, false);
    show(EntryFee, true);
    SetTextIfAny(EntryAmount, std::to_string(d.EntryFee));
    show(Attempts, false);
    show(Rewards, true);
    const auto& tiers = d.RewardList.RewardsDistribution;
    SetTextIfAny(RewardAmount, tiers.empty() ? "" : std::to_string(tiers.front().WinAmount) + " ");
    if (InvitePanel) InvitePanel->gameObject()->SetActive(false);
    if (rewardDetail) rewardDetail->UpdateUi(TourneyId, Panels::DuelPanel, false);
    SetTextIfAny(ButtonName, "JOIN");
    if (BestScore) BestScore->gameObject()->SetActive(false);
    SetTextIfAny(EndTimeText, "ENDS IN : " + EndTimeInFormat(SecondsUntil(d.EndTime)));
    if (NoLBText) NoLBText->gameObject()->SetActive(true);
}

void DetailsPanelScript::refreshing(bool busy) {
    leaderboardBusy = busy;
    if (!LBrefreshButton) return;
    LBrefreshButton->setInteractable(!busy);
    engine::Transform* rt = LBrefreshButton->transform();
    if (rt->childCount() > 0) engine::detail::objectOf(rt->children()[0])->SetActive(busy);
}

void DetailsPanelScript::requestLeaderboard(const std::string& lbId) {
    show(LbLoadingPanel, true);
    refreshing(true);
    engine::Ref<DetailsPanelScript> self(this);
    ScreenRequest<IApiLeaderRecordList>(
        [&](auto ok, auto err) { return CommunicationController::Instance().GetLeaderBoard(lbId, ok, err); },
        [self](std::shared_ptr<IApiLeaderRecordList> reply) {
            if (self) self->OnLeaderBoardRcvd(*reply);
        });
}

void DetailsPanelScript::OnLeaderBoardRcvd(const IApiLeaderRecordList& reply) {
    show(LbLoadingPanel, false);
    if (NoLBText) NoLBText->gameObject()->SetActive(false);
    const std::string me = Tolvyn::Common::TolvynController::Instance().getMyuserId().value_or("");
    leaderBoardList.clear();
    int myRank = 0;
    for (const auto& r : reply.LeaderRecords()) {
        leaderBoardList.emplace_back(*r);
        if (!me.empty() && r->PlayerId() == me) myRank = r->Rank();
    }
    std::stable_sort(leaderBoardList.begin(), leaderBoardList.end(),
                     [](const leaderBoardData& a, const leaderBoardData& b) { return a.Rank < b.Rank; });
    if (myRank > 0)
        SetTextIfAny(RankDisplay, std::to_string(myRank) + " / " + std::to_string(leaderBoardList.size()));
    ShowLeaderboardRows(theList.get(), leaderBoardList);
    refreshing(false);
}

void DetailsPanelScript::RefreshLeaderboard() {
    if (prevPanel == Panels::CompletedPanel) {
        if (auto c = completed()) requestLeaderboard(c->LeaderBoardID);
        return;
    }
    if (prevPanel != Panels::TourneyPanel && prevPanel != Panels::FriendlyPanel) return;
    auto t = entry();
    if (t && t->isJoined && t->_joinedTourneyData) requestLeaderboard(t->_joinedTourneyData->LeaderBoardID);
}

void DetailsPanelScript::loading(bool on) {
    show(FullLoadingPanel, on);
}

void DetailsPanelScript::OnPlayJoinClaimBtnCLick() {
    UIPanelController& ui = UIPanelController::Instance();
    if (prevPanel == Panels::DuelPanel) {
        ui.ShowPanel(Panels::MatchMakingPanel, Panels::None, {{"tourneyid", TourneyId}});
        return;
    }
    if (prevPanel == Panels::CompletedPanel) {
        OnClaimBtnClick();
        return;
    }
    std::shared_ptr<TourneyDetail> t = entry();
    if (!t) return;
    const TournamnetData& d = *t->_tournament;
    if (t->isJoined && t->_joinedTourneyData) {
        if (!d.RewardList.RewardsDistribution.empty())
            UserDataContainer::Instance().tempRewardsCount = d.RewardList.RewardsDistribution.back().End_Rank;
        const bool left = usedAttempts(*t) < d.MaxEntry;
        if (advertTournament(d) || (!left && d.PlayWithVideoAD)) {
            loading(true);
            ui.OnWatchVideo(TourneyId, prevPanel, ActionRequiredFromUser::AD_PLAY_TOURNEY);
        } else if (left) {
            loading(true);
            if (PlayJoinWatch) PlayJoinWatch->setInteractable(false);
            StartCoroutine(playAfterAnimation("free"));
        } else {
            ui.SetTourneyNoMoneyDialogue("YOU HAVE EXHAUSTED THE ATTEMPTS. PLEASE PLAY ANOTHER TOURNAMENT",
                                         "OKAY", "OUT OF ATTEMPTS", false);
        }
        return;
    }
    const std::int64_t* b = UserDataContainer::Instance().userMoney.find(d.Currency);
    if ((b ? *b : 0) < d.EntryFee) {
        if (PlayJoinWatch) PlayJoinWatch->setInteractable(true);
        ui.ShowPanel(Panels::DialoguePanel, prevPanel, {{"NoMoney", "NoMoney"}});
        return;
    }
    loading(true);
    if (PlayJoinWatch) PlayJoinWatch->setInteractable(false);
    engine::Ref<DetailsPanelScript> self(this);
    const std::string id = TourneyId;
    ScreenRequest<IAPIJoinTourney>(
        [&](auto ok, auto err) { return CommunicationController::Instance().JoinTourney(id, ok, err); },
        [self, id](std::shared_ptr<IAPIJoinTourney> reply) {
            if (self) {
                self->JoinedSucess(*reply);
                return;
            }
            // The fee is the player's whether or not the screen is still shown.
            UserDataContainer& cache = UserDataContainer::Instance();
            if (cache.UpdatedTourneyData)
                if (auto* e = cache.UpdatedTourneyData->find(id); e && *e) {
                    cache.UpdateTourneyDataOnJoin(id, *reply);
                    cache.UpdateUserMoney((*e)->_tournament->EntryFee, (*e)->_tournament->Currency, false);
                }
        });
}

void DetailsPanelScript::JoinedSucess(const IAPIJoinTourney& reply) {
    loading(false);
    if (PlayJoinWatch) PlayJoinWatch->setInteractable(true);
    SetTextIfAny(ButtonName, "Play");
    UserDataContainer& cache = UserDataContainer::Instance();
    cache.UpdateTourneyDataOnJoin(TourneyId, reply);
    if (auto t = entry()) cache.UpdateUserMoney(t->_tournament->EntryFee, t->_tournament->Currency, false);
    balanceLine();
    SetTextIfAny(subtractMoneyText, "-" + std::to_string(entryFeeAmnt));
    if (subtractMoneyText) subtractMoneyText->gameObject()->SetActive(true);
    OnPlayJoinClaimBtnCLick();
}

void DetailsPanelScript::OnVideoWatched() {
    loading(true);
    StartCoroutine(playAfterAnimation("adv"));
}

engine::Routine DetailsPanelScript::playAfterAnimation(std::string attemptType) {
    std::shared_ptr<TourneyDetail> t = entry();
    if (!t) co_return;
    co_await AttemptAnimation(
        AttemptCount, std::to_string(usedAttempts(*t) + 1) + " / " + std::to_string(t->_tournament->MaxEntry),
        attemptChangeTime, attemptsChangeScale);
    engine::Ref<DetailsPanelScript> self(this);
    const std::string id = TourneyId;
    if (prevPanel == Panels::FriendlyPanel) {
        ScreenRequest<IApiPlayFriendlyTourney>(
            [&](auto ok, auto err) {
                return CommunicationController::Instance().PlayFriendlyTourney(id, ok, err);
            },
            [self, id](std::shared_ptr<IApiPlayFriendlyTourney> reply) {
                if (self) self->loading(false);
                StartFriendlyMatch(id, *reply);
            });
        co_return;
    }
    ScreenRequest<IApiPlayTourney>(
        [&](auto ok, auto err) {
            return CommunicationController::Instance().PlayTourney(id, attemptType, ok, err);
        },
        [self](std::shared_ptr<IApiPlayTourney> reply) {
            if (self) self->PlayedSuccess(*reply);
        });
}

void DetailsPanelScript::PlayedSuccess(const IApiPlayTourney& reply) {
    loading(false);
    Debug::Log("On played Success : Error : " + reply.Error());
    if (PlayJoinWatch) PlayJoinWatch->setInteractable(true);
    if (!reply.Error().empty()) return;
    StartTourneyMatch(TourneyId, reply, prevPanel);
}

void DetailsPanelScript::OnClaimBtnClick() {
    std::shared_ptr<CompletedTourneyDetail> c = completed();
    if (PlayJoinWatch) PlayJoinWatch->setInteractable(false);
    Debug::Log(std::string("OnClaimBtnClick 111111 >>>") + (c ? "False" : "True"));
    if (!c || c->IsClaimed) return;
    Debug::Log("OnClaimBtnClick 222222 >>>" + c->LeaderBoardID);
    loading(true);
    engine::Ref<DetailsPanelScript> self(this);
    ScreenRequest<IAPIClaimData>(
        [&](auto ok, auto err) {
            return CommunicationController::Instance().GetClaim(c->LeaderBoardID, ok, err);
        },
        [self, c](std::shared_ptr<IAPIClaimData> reply) {
            if (c->IsClaimed) return;  // a second answer for the same claim pays nothing
            UserDataContainer& cache = UserDataContainer::Instance();
            const auto reward = reply->RewardInfo()->Virtual();
            cache.UpdateUserMoney(reward->Value(), reward->Key(), true);
            c->IsClaimed = true;
            if (cache.unclaimedRewardsCount > 0) cache.unclaimedRewardsCount -= 1;
            if (!self) return;
            self->loading(false);
            self->ShowClaimSuccess(reward->Value(), cache.GetCurrencyName(reward->Key()));
            SetTextIfAny(self->ButtonName, "Claimed");
            self->UpdateMoneyOnUI(true);
        });
}

void DetailsPanelScript::ShowClaimSuccess(std::int64_t reward, const std::string& currency) {
    if (!ClaimPanel) return;
    ClaimPanel->gameObject()->SetActive(true);
    ClaimPanel->UpdateText(reward, currency);
}

void DetailsPanelScript::UpdateMoneyOnUI(bool rewardClaimed) {
    balanceLine();
    if (rewardClaimed && celebrations) {
        celebrations->SetActive(false);
        celebrations->SetActive(true);
    }
}

void DetailsPanelScript::OnBackbuttonClick() {
    UIPanelController::Instance().ShowPanel(prevPanel, Panels::None, {}, false, friendlyCompleted);
}

// ---- built-in layout -------------------------------------------------------------------------

namespace {

/// Anchors an object to the top centre (y counts down from the top edge) or, with
/// `bottom`, to the bottom centre.
template <class T>
T* at(T* c, float x, float y, bool bottom = false) {
    auto* rt = engine::UI::RectOf(c->gameObject());
    rt->setAnchors({0.5f, bottom ? 0.0f : 1.0f}, {0.5f, bottom ? 0.0f : 1.0f});
    rt->setAnchoredPosition({x, y});
    return c;
}
engine::GameObject* at(engine::GameObject* go, float x, float y, bool bottom = false) {
    auto* rt = engine::UI::RectOf(go);
    rt->setAnchors({0.5f, bottom ? 0.0f : 1.0f}, {0.5f, bottom ? 0.0f : 1.0f});
    rt->setAnchoredPosition({x, y});
    return go;
}

/// Portrait: one column. Landscape: facts and rewards on the left, the leaderboard on the right.
engine::GameObject* buildDetails(engine::Transform* parent, bool landscape) {
    engine::GameObject* root = engine::UI::CreateObject("DetailsScreen", parent);
    engine::UI::RectOf(root)->setAnchors({0, 0}, {1, 1});
    engine::UI::RectOf(root)->setSizeDelta({0, 0});
    root->AddComponent<engine::Image>()->setColor(kit::Background());
    auto* s = root->AddComponent<DetailsPanelScript>();
    engine::Ref<DetailsPanelScript> ref(s);
    const float left = landscape ? -460 : 0;   // the facts' column
    const float right = landscape ? 460 : 0;   // the leaderboard's column
    const float half = landscape ? 960 : 540;  // half the reference width
    s->HeaderText = at(kit::Label("Header", root, "", {0, 0}, {1200, 72}, 56, true), 0, -70);
    s->DescText = at(kit::Label("Desc", root, "", {0, 0}, {1000, 48}, 28), 0, -130);
    s->DescText->setColor(kit::Muted());
    s->UserMoney = at(kit::Label("Balance", root, "", {0, 0}, {260, 56}, 36, true), half - 170, -60);
    s->UserMoney->setColor(kit::Accent());
    s->subtractMoneyText = at(kit::Label("Minus", root, "", {0, 0}, {260, 48}, 30, true), half - 170, -110);
    s->subtractMoneyText->setColor(kit::Live());
    s->subtractMoneyText->gameObject()->SetActive(false);
    s->EndTimeText = at(kit::Label("EndTime", root, "", {0, 0}, {440, 48}, 28), left - 220, -200);
    s->BestScore = at(kit::Label("BestScore", root, "", {0, 0}, {440, 48}, 28, true), left + 220, -200);
    auto group = [&](const char* name, const char* part, const char* caption, float x,
                     engine::Ref<engine::Text>& value) {
        engine::GameObject* g =
            at(kit::Picture(name, root, kit::Panel(), {0, 0}, {280, 130})->gameObject(), x, -310);
        kit::Label("Caption", g, caption, {0, 34}, {260, 40}, 24)->setColor(kit::Muted());
        value = kit::Label(part, g, "", {0, -20}, {260, 56}, 40, true);
        return g;
    };
    s->Position = group("Position", "Rank", "RANK", left - 310, s->RankDisplay);
    s->EntryFee = group("EntryFee", "Amount", "ENTRY", left - 310, s->EntryAmount);
    s->Attempts = group("Attempts", "Count", "ATTEMPTS", left, s->AttemptCount);
    s->Rewards = group("Rewards", "Amount", "REWARD", left + 310, s->RewardAmount);
    engine::GameObject* table = at(kit::Box("RewardTable", root, {0, 0}, {900, 300}), left, -400);
    engine::UI::RectOf(table)->setPivot({0.5f, 1});
    auto* rewards = table->AddComponent<RewarDetail>();
    rewards->theList = table;
    s->rewardDetail = rewards;
    s->rewardParent = table;
    // The invite panel of the friendly layout, in place of the reward table.
    if (const engine::Prefab* p =
            engine::Resources::Load(UIPanelController::ThemePath(FriendlyPanel::kResource))) {
        engine::GameObject* friendly = engine::Instantiate(p, root->transform());
        if (auto* panel = friendly->GetComponent<FriendlyPanel>(); panel && panel->invitePanel) {
            s->InvitePanel = panel->invitePanel;
            panel->invitePanel->transform()->SetParent(root->transform(), false);
            panel->invitePanel->gameObject()->setName("Invite");
        }
        friendly->SetActive(false);
        engine::Destroy(friendly);
    }
    const float lbTop = landscape ? -270 : -760;
    kit::Label("LeaderboardTitle",
               at(kit::Box("LeaderboardHead", root, {0, 0}, {900, 64}), right, lbTop + 50), "LEADERBOARD",
               {-250, 0}, {400, 56}, 30, true);
    s->theList = at(kit::Box("Leaderboard", root, {0, 0}, {900, 600}), right, lbTop - 20);
    engine::UI::RectOf(s->theList.get())->setPivot({0.5f, 1});
    engine::Text* none =
        at(kit::Label("NoLeaderboard", root, "Join to see the leaderboard", {0, 0}, {900, 56}, 30), right,
           lbTop - 120);
    none->setColor(kit::Muted());
    s->NoLBText = none;
    engine::GameObject* lbLoading = at(kit::Box("LbLoading", root, {0, 0}, {900, 56}), right, lbTop - 120);
    kit::Label("Text", lbLoading, "Loading", {0, 0}, {300, 56}, 30);
    lbLoading->SetActive(false);
    s->LbLoadingPanel = lbLoading;
    engine::Button* refresh =
        at(kit::PillButton("Refresh", root, "Refresh", {0, 0}, {220, 72}, false), right + 340, lbTop + 50);
    kit::Label("Spinner", refresh->gameObject(), "...", {0, 0}, {200, 60}, 30, true)
        ->gameObject()
        ->SetActive(false);
    // The spinner is the first child.
    refresh->transform()->children().back()->SetSiblingIndex(0);
    s->LBrefreshButton = refresh;
    refresh->onClick().Subscribe([ref] {
        if (ref) ref->RefreshLeaderboard();
    });
    engine::Button* main = at(kit::PillButton("Main", root, "Join", {0, 0}, {420, 110}), 200, 100, true);
    s->PlayJoinWatch = main;
    s->ButtonName = kit::CaptionOf(main->gameObject());
    engine::Image* ad = kit::Picture("WatchAd", main->gameObject(), kit::Live(), {-170, 0}, {48, 48});
    ad->gameObject()->SetActive(false);
    s->watchAdIcon = ad->gameObject();
    main->onClick().Subscribe([ref] {
        if (ref) ref->OnPlayJoinClaimBtnCLick();
    });
    at(kit::PillButton("Back", root, "Back", {0, 0}, {300, 110}, false), -260, 100, true)
        ->onClick()
        .Subscribe([ref] {
            if (ref) ref->OnBackbuttonClick();
        });
    engine::Text* party = kit::Label("Celebration", root, "REWARD CLAIMED!", {0, 0}, {900, 96}, 56, true);
    party->setColor(kit::Live());
    party->gameObject()->SetActive(false);
    s->celebrations = party->gameObject();
    engine::GameObject* full = kit::Fill("Loading", root);
    full->AddComponent<engine::Image>()->setColor(engine::Color{0, 0, 0, 0.5f});
    kit::Label("Text", full, "Loading", {0, 0}, {400, 64}, 40, true);
    full->SetActive(false);
    s->FullLoadingPanel = full;
    if (const engine::Prefab* p =
            engine::Resources::Load(UIPanelController::ThemePath(ClaimRewardPanel::kResource))) {
        engine::GameObject* claim = engine::Instantiate(p, root->transform());
        claim->SetActive(false);
        s->ClaimPanel = claim->GetComponent<ClaimRewardPanel>();
    }
    return root;
}

}  // namespace

void RegisterDetailsScreen() {
    const std::string name = DetailsPanelScript::kResource;
    for (const char* theme : {"Theme/Portrait/", "TolvynArenaUI/"})
        if (!engine::Resources::Load(theme + name))
            engine::Resources::RegisterPrefab(theme + name,
                                              [](engine::Transform* p) { return buildDetails(p, false); });
    if (!engine::Resources::Load("Theme/Landscape/" + name))
        engine::Resources::RegisterPrefab("Theme/Landscape/" + name,
                                          [](engine::Transform* p) { return buildDetails(p, true); });
}

}  // namespace Tolvyn::Tourney::UI
