#pragma once
// The five scrolling lists of the tournament screens, each a RecyclingListView with a small fixed
// pool of row objects, and the row bases their row components derive from:
//
//   TourneyListView      tournament / duel / completed cards, vertical or horizontal
//   FriendlyListView     friendly tournament cards, vertical or horizontal (pitch 600 / 505)
//   LeaderBoardListView  leaderboard rows ("LBItem"), vertical, staggered re-fill behind scrollBlock
//   RewardListView       reward table rows ("RewardItem"), vertical
//   RealtimeLbListView   the live in-race leaderboard, vertical, 3 spare rows, placed by pivot
//
// Row templates are screen resources found through UIPanelController::ThemePath. A filled row
// object is named "Row<data row>" so that scenarios and tests can find a row by its data index.

#include <string>

#include "ui/toolkit/RecyclingListView.h"
#include "ui/toolkit/RecyclingListViewItem.h"

namespace Tolvyn::Tourney::UI {

class TourneyListViewItem : public Tolvyn::UI::RecyclingListViewItem {};
class FriendlylistViewItem : public Tolvyn::UI::RecyclingListViewItem {};
class LeaderBoardListViewItem : public Tolvyn::UI::RecyclingListViewItem {};
class RewardListViewItem : public Tolvyn::UI::RecyclingListViewItem {};
class RealtimeLbListViewItem : public Tolvyn::UI::RecyclingListViewItem {};

/// Names a filled row object after its data row (shared by the five lists).
void NameRowObject(Tolvyn::UI::RecyclingListViewItem* child, int rowIdx);

class TourneyListView : public Tolvyn::UI::RecyclingListView {
public:
    static constexpr float kCardHeight = 650;
    static constexpr float kDuelCardHeight = 475;
    void Awake() override;
    void OnEnable() override;
    /// Switches the row template: tournament cards, else duel cards, else completed cards. The
    /// pool is dropped and built again from the new template on the next re-organise.
    void UpdateItem(bool tourneys, bool duels);
    void UpdateChild(Tolvyn::UI::RecyclingListViewItem* child, int rowIdx) override;
    /// The template in use ("TourneyItem", "DuelTourneyItem" or "CompTItem").
    const std::string& Template() const { return template_; }

private:
    std::string template_ = "TourneyItem";
};

class FriendlyListView : public Tolvyn::UI::RecyclingListView {
public:
    void Awake() override;
    void OnEnable() override;
    void UpdateChild(Tolvyn::UI::RecyclingListViewItem* child, int rowIdx) override;
};

class LeaderBoardListView : public Tolvyn::UI::RecyclingListView {
public:
    void Awake() override;
    void UpdateChild(Tolvyn::UI::RecyclingListViewItem* child, int rowIdx) override;
};

class RewardListView : public Tolvyn::UI::RecyclingListView {
public:
    void Awake() override;
    void UpdateChild(Tolvyn::UI::RecyclingListViewItem* child, int rowIdx) override;
};

class RealtimeLbListView : public Tolvyn::UI::RecyclingListView {
public:
    /// Resource path of the row template (set by the live leaderboard's screen or its layout).
    std::string realtimeLbitemPrefab;
    /// The data row of the player (-1: none); every full re-fill scrolls to it.
    int playerRow = -1;
    void Awake() override;
    void UpdateChild(Tolvyn::UI::RecyclingListViewItem* child, int rowIdx) override;
    void FocusOnPlayer();

protected:
    void OnFullRefill() override;
};

}  // namespace Tolvyn::Tourney::UI
