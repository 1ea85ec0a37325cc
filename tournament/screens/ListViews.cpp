/*
 * Sets up the shared RecyclingListView for five kinds of rows. Each Awake fills in the base
 * class's settings first and then calls the base Awake, so the list starts with its own template
 * and options. After that, UpdateChild lets the base handle a row and then names its object. The
 * tournament and friendly lists take their orientation from the screen at each activation and use
 * fixed item sizes; the other three are vertical and measure their template.
 */
#include "tournament/screens/ListViews.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "tournament/screens/UIPanelController.h"

namespace Tolvyn::Tourney::UI {

using Tolvyn::UI::RecyclingListViewItem;

void NameRowObject(RecyclingListViewItem* child, int rowIdx) {
    // Without a child, or with a negative row, nothing is renamed; data row 7 gives "Row7".
    if (child && rowIdx >= 0) child->gameObject()->setName("Row" + std::to_string(rowIdx));
}

// ---- TourneyListView ---------------------------------------------------------------------

void TourneyListView::Awake() {
    listName = "TourneyListView";
    windowSource = WindowSource::LocalPosition;
    itemHeight = kCardHeight;
    itemLoaderPath = UIPanelController::ThemePath(template_);
    RecyclingListView::Awake();
}

void TourneyListView::OnEnable() {
    // Read before the base OnEnable so that it already sees the current orientation, which may
    // have changed while the list was hidden.
    IsLandscape = UIPanelController::IsLandScape();
    RecyclingListView::OnEnable();
}

void TourneyListView::UpdateItem(bool tourneys, bool duels) {
    // The pooled rows were made from the old template and cannot show the new one, so they go
    // before the height and path change.
    DestroyAll();
    // tourneys wins when both flags are set; with neither set the list shows completed cards.
    if (tourneys) {
        itemHeight = kCardHeight;
        template_ = "TourneyItem";
    } else if (duels) {
        itemHeight = kDuelCardHeight;
        template_ = "DuelTourneyItem";
    } else {
        itemHeight = kCardHeight;
        template_ = "CompTItem";
    }
    // The path is derived from template_, so it has to be renewed after every switch.
    itemLoaderPath = UIPanelController::ThemePath(template_);
}

void TourneyListView::UpdateChild(RecyclingListViewItem* child, int rowIdx) {
    RecyclingListView::UpdateChild(child, rowIdx);
    NameRowObject(child, rowIdx);
}

// ---- FriendlyListView --------------------------------------------------------------------

void FriendlyListView::Awake() {
    listName = "FriendlyListView";
    missingCallbackReport = MissingCallbackReport::NullThenWarning;
    windowSource = WindowSource::LocalPosition;
    // The row pitch for the vertical layout; itemWidth is its counterpart for the horizontal one.
    itemHeight = 600;
    itemWidth = 505;
    itemLoaderPath = UIPanelController::ThemePath("FriendlyItem");
    RecyclingListView::Awake();
}

void FriendlyListView::OnEnable() {
    IsLandscape = UIPanelController::IsLandScape();
    RecyclingListView::OnEnable();
}

void FriendlyListView::UpdateChild(RecyclingListViewItem* child, int rowIdx) {
    RecyclingListView::UpdateChild(child, rowIdx);
    NameRowObject(child, rowIdx);
}

// ---- LeaderBoardListView -----------------------------------------------------------------

void LeaderBoardListView::Awake() {
    listName = "LeaderBoardListView";
    missingCallbackReport = MissingCallbackReport::NullThenWarning;
    staggeredRefill = true;
    IsLandscape = false;
    itemLoaderPath = UIPanelController::ThemePath("LBItem");
    RecyclingListView::Awake();
    // Replaces a fixed item height, so a themed template can have its own size. It needs
    // itemLoaderPath, set above.
    ReadItemSizeFromTemplate();
}

void LeaderBoardListView::UpdateChild(RecyclingListViewItem* child, int rowIdx) {
    RecyclingListView::UpdateChild(child, rowIdx);
    NameRowObject(child, rowIdx);
}

// ---- RewardListView ----------------------------------------------------------------------

void RewardListView::Awake() {
    listName = "RewardListView";
    missingCallbackReport = MissingCallbackReport::NullThenWarning;
    IsLandscape = false;
    itemLoaderPath = UIPanelController::ThemePath("RewardItem");
    RecyclingListView::Awake();
    // Measured from the template, as in LeaderBoardListView.
    ReadItemSizeFromTemplate();
}

void RewardListView::UpdateChild(RecyclingListViewItem* child, int rowIdx) {
    RecyclingListView::UpdateChild(child, rowIdx);
    NameRowObject(child, rowIdx);
}

// ---- RealtimeLbListView ------------------------------------------------------------------

void RealtimeLbListView::Awake() {
    listName = "RealtimeLbListView";
    rowsAboveBelow = 3;
    rowPlacement = RowPlacement::Pivot;
    missingCallbackReport = MissingCallbackReport::Silent;
    IsLandscape = false;
    // An empty prefab path keeps an itemLoaderPath that was set before Awake.
    if (!realtimeLbitemPrefab.empty()) itemLoaderPath = realtimeLbitemPrefab;
    RecyclingListView::Awake();
    // There is a template to measure only when a path or an itemBuilder supplies the rows.
    if (!itemLoaderPath.empty() || itemBuilder) ReadItemSizeFromTemplate();
}

void RealtimeLbListView::UpdateChild(RecyclingListViewItem* child, int rowIdx) {
    RecyclingListView::UpdateChild(child, rowIdx);
    NameRowObject(child, rowIdx);
}

void RealtimeLbListView::OnFullRefill() {
    FocusOnPlayer();
}

void RealtimeLbListView::FocusOnPlayer() {
    // The row is checked against the current count, as the list may have become shorter: with 20
    // rows, 0 to 19 scroll, while -1 and 20 leave the position alone.
    if (playerRow >= 0 && playerRow < RowCount()) VerticalNormalizedPosition(GetRowScrollPosition(playerRow));
}

}  // namespace Tolvyn::Tourney::UI
