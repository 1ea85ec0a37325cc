/*
 * Ranks the player's running score against the records passed in at the start and draws a window
 * of that list on an overlay. InitializeRealtimeLeaderboard stores the settings, replaces the
 * overlay, sorts the entries and fills the rows; it must run before UpdatePlayerScore, which
 * re-sorts and renumbers. Both work on leaderboardDataList, where Rank is index plus one between
 * calls, and on myPlayerIndex, which sortEntries finds anew. Update then animates what those calls
 * set: the row offset and, on a disappearing board, fade and slide. Without an overlay resource
 * the entries are still kept and ranked.
 */
#include "tournament/connector/RealtimeLeaderboard.h"

#include <algorithm>
#include <climits>

#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"
#include "tournament/client/CommonUserData.h"
#include "tournament/client/Debug.h"
#include "tournament/client/TolvynController.h"
#include "tournament/client/TolvynSDKParams.h"

namespace Tolvyn::Tourney::Connector {

using Tolvyn::Common::Debug;

void RealtimeLeaderboard::InitializeRealtimeLeaderboard(const std::vector<leaderBoardData>& data, bool scroll,
                                                        int rows, bool disappearing, bool full,
                                                        ESortOrder sortOrder) {
    // The settings come first because takeOverlay reads disapperaingLB and fullLeaderboard, and
    // sortEntries reads highScoreIsTopRank.
    disapperaingLB = disappearing;
    fullLeaderboard = full;
    highScoreIsTopRank = sortOrder == ESortOrder::ESortOrderDescending;
    scrollable = scroll;
    NoOfRecordsToShow = rows;

    DisableRealtimeLbGameobject();
    const engine::ScreenOrientation o = engine::Screen::orientation();
    const char* resource =
        o == engine::ScreenOrientation::LandscapeLeft ? "TolvynInGameCanvas_Landscape" : "TolvynInGameCanvas";
    if (const engine::Prefab* prefab = engine::Resources::Load(resource))
        InGameTolvynCanvas = engine::Instantiate(prefab);
    takeOverlay();

    const std::string me = Tolvyn::Common::TolvynController::Instance().getMyuserId().value_or("");
    // The player's own earlier record is dropped, so the player appears once, as the entry
    // appended below with score 0.
    leaderboardDataList.clear();
    for (const auto& r : data)
        if (r.PlayerId != me) leaderboardDataList.push_back(r);
    // This Rank is only a tie-breaker for the first sort. With descending order and records 50,
    // 20, 0 ranked 1 to 3, the player also gets 3, ties with the last record and, being appended
    // after it, lands fourth. With ascending order, 0 puts the player ahead of a tied record
    // ranked 1.
    const int myRank = highScoreIsTopRank ? static_cast<int>(data.size()) : 0;
    leaderboardDataList.emplace_back(me, myRank, Tolvyn::Common::CommonUserData::Instance().userName, 0);
    sortEntries();
    for (size_t i = 0; i < leaderboardDataList.size(); ++i)
        leaderboardDataList[i].Rank = static_cast<int>(i) + 1;
    initialized_ = true;
    showRank();
    // Clears a slide left over from a previous board, so the new rows start in their places.
    playerRowOffset = 0;
    fillRows();
}

// Equal scores keep their previous order, because Rank still holds the position from before the
// sort. A player who only draws level with the entry above therefore stays below it.
void RealtimeLeaderboard::sortEntries() {
    const std::string me = Tolvyn::Common::TolvynController::Instance().getMyuserId().value_or("");
    const bool desc = highScoreIsTopRank;
    std::stable_sort(leaderboardDataList.begin(), leaderboardDataList.end(),
                     [desc](const leaderBoardData& a, const leaderBoardData& b) {
                         if (a.Score != b.Score) return desc ? a.Score > b.Score : a.Score < b.Score;
                         return a.Rank < b.Rank;
                     });
    myPlayerIndex = -1;
    for (size_t i = 0; i < leaderboardDataList.size(); ++i)
        if (leaderboardDataList[i].PlayerId == me) {
            myPlayerIndex = static_cast<int>(i);
            break;
        }
}

void RealtimeLeaderboard::showRank() {
    if (myPlayerIndex < 0) return;
    onlyTextLbText = "YOU HAVE REACHED RANK " + std::to_string(leaderboardDataList[myPlayerIndex].Rank);
}

void RealtimeLeaderboard::UpdatePlayerScore(long long score) {
    if (!initialized_ || myPlayerIndex < 0) {
        Debug::LogError("The realtime leaderboard is not initialized");
        return;
    }
    const int old = myPlayerIndex;
    // Clamping keeps a large score from wrapping: 3000000000 is stored as 2147483647.
    leaderboardDataList[old].Score = static_cast<int>(std::clamp<long long>(score, INT_MIN, INT_MAX));
    sortEntries();
    if (myPlayerIndex != old) {
        const int lo = std::min(old, myPlayerIndex), hi = std::max(old, myPlayerIndex);
        // Only entries between the old and new positions have shifted. A move from index 4 to
        // index 1 renumbers indexes 1 to 4 as ranks 2 to 5.
        for (int i = lo; i <= hi; ++i) leaderboardDataList[i].Rank = i + 1;
        if (disapperaingLB) startShownPhase();
        // The player's row slides in from the row it left.
        playerRowOffset = myPlayerIndex < old ? -rowHeight : rowHeight;
    }
    showRank();
    if (fullLeaderboard) fillRows();
}

// Puts the player near the middle, with the extra row below when shown is even. For 10 entries and
// 4 shown, above is 1: index 5 gives first row 4, index 8 would leave too few rows below and gives
// 6, and index 0 gives -1, raised to 0. A negative index counts as the last entry.
int RealtimeLeaderboard::FirstShownRow(int index, int count, int shown) {
    if (shown <= 0) return 0;
    if (index < 0) index = count - 1;
    const int above = shown % 2 == 1 ? (shown - 1) / 2 : shown / 2 - 1;
    const int first = (count - 1 - index) + above < shown - 1 ? count - shown : index - above;
    return std::max(first, 0);
}

// Finds the parts by child position, so the order of children in the resource matters. The old
// references are dropped first; if the panel is missing they stay empty, and the methods that draw
// check for that.
void RealtimeLeaderboard::takeOverlay() {
    lbObject.reset();
    lbRect.reset();
    fullLb.reset();
    onlyTextLb.reset();
    onlyTexttext.reset();
    rows.clear();
    engine::GameObject* root = InGameTolvynCanvas.get();
    auto child = [](engine::GameObject* go, int i) -> engine::GameObject* {
        if (!go || go->transform()->childCount() <= i) return nullptr;
        return engine::detail::objectOf(go->transform()->children()[static_cast<size_t>(i)]);
    };
    engine::GameObject* panel = child(child(root, 0), 0);
    if (!panel) return;
    lbObject = panel->GetComponent<engine::CanvasGroup>();
    if (!lbObject) lbObject = panel->AddComponent<engine::CanvasGroup>();
    lbRect = engine::UI::RectOf(panel);
    fullLb = child(panel, 0);
    onlyTextLb = child(panel, 1);
    if (engine::GameObject* text = child(onlyTextLb.get(), 0))
        onlyTexttext = text->GetComponent<engine::Text>();
    if (fullLb)
        for (engine::Transform* t : fullLb->transform()->children())
            if (auto* row = engine::detail::objectOf(t)->GetComponent<RealtimeLBitem>())
                rows.emplace_back(row);
    if (fullLb) fullLb->SetActive(fullLeaderboard);
    if (onlyTextLb) onlyTextLb->SetActive(!fullLeaderboard);
    // The resting position has to be read before the panel is moved to hidePos below, or the board
    // would settle off to the side.
    orgPos = lbRect->anchoredPosition();
    hidePos = {orgPos.x + xOffset, orgPos.y};
    targetPos = orgPos;
    targetAlpha = 1;
    lbObject->setAlpha(1);
    IsLeaderboardShown = true;
    if (disapperaingLB) {
        // A disappearing board starts at its hidden position, and Update slides it in towards
        // orgPos.
        lbRect->setAnchoredPosition(hidePos);
        startShownPhase();
    }
}

// Rows already in the resource count towards the wanted number, and the pool never shrinks. If the
// row resource is missing or has no RealtimeLBitem, growth stops and fillRows works with the rows
// there are.
void RealtimeLeaderboard::growRows(int wanted) {
    if (!fullLb || static_cast<int>(rows.size()) >= wanted) return;
    const engine::Prefab* prefab = engine::Resources::Load(kRowResource);
    if (!prefab) return;
    while (static_cast<int>(rows.size()) < wanted) {
        engine::GameObject* go = engine::Instantiate(prefab, fullLb->transform());
        RealtimeLBitem* row = go ? go->GetComponent<RealtimeLBitem>() : nullptr;
        if (!row) {
            if (go) engine::Destroy(go);
            return;
        }
        go->setName("Row" + std::to_string(rows.size()));
        rows.emplace_back(row);
    }
}

void RealtimeLeaderboard::fillRows() {
    const int count = static_cast<int>(leaderboardDataList.size());
    // The pool grows to what the window shows and is reused by every later update.
    growRows(std::min(count, NoOfRecordsToShow > 0 ? NoOfRecordsToShow : kDefaultShownRows));
    const int shown =
        std::min<int>(static_cast<int>(rows.size()),
                      NoOfRecordsToShow > 0 ? NoOfRecordsToShow : static_cast<int>(rows.size()));
    // The window must be known before the loop, and placeRows uses it again to recognise the
    // player's row.
    firstShownRow = FirstShownRow(myPlayerIndex, count, shown);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        RealtimeLBitem* row = rows[static_cast<size_t>(i)].get();
        if (!row) continue;
        const int entry = firstShownRow + i;
        // Spare rows are switched off, not removed. With 3 entries and 5 pooled rows, rows 3 and 4
        // are hidden.
        const bool on = i < shown && entry < count;
        row->gameObject()->SetActive(on);
        if (!on) continue;
        const leaderBoardData& e = leaderboardDataList[static_cast<size_t>(entry)];
        row->SetDetails(e.PlayerId, e.Rank, e.Username, e.Score);
    }
    if (onlyTexttext) onlyTexttext->setText(onlyTextLbText);
    placeRows();
}

// Row i sits at -rowHeight * i, so row 2 is at -152 with the default height. An offset of -76
// draws the player's row at -228, the place of row 3, from where it slides up.
void RealtimeLeaderboard::placeRows() {
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        RealtimeLBitem* row = rows[static_cast<size_t>(i)].get();
        if (!row) continue;
        const bool mine = firstShownRow + i == myPlayerIndex;
        engine::UI::RectOf(row->gameObject())
            ->setAnchoredPosition({0, -rowHeight * static_cast<float>(i) + (mine ? playerRowOffset : 0.0f)});
    }
}

// Restarts the full show time, so a rank change while the board is visible keeps it up for longer.
void RealtimeLeaderboard::startShownPhase() {
    targetPos = orgPos;
    targetAlpha = 1;
    timer = lbShowTime;
    IsLeaderboardShown = true;
}

void RealtimeLeaderboard::ShowRealtimeLB(bool value) {
    if (value) {
        startShownPhase();
        return;
    }
    // Only the targets change here; Update does the moving, and only on a disappearing board.
    targetPos = hidePos;
    targetAlpha = 0;
    IsLeaderboardShown = false;
}

void RealtimeLeaderboard::Update() {
    if (!InGameTolvynCanvas) return;
    const float dt = engine::Time::deltaTime();
    // Runs before the check for a disappearing board, so rows slide on both kinds. At 380 units
    // per second an offset of 76 is gone in 0.2 seconds, and a last step that would overshoot is
    // set to exactly 0.
    if (playerRowOffset != 0) {
        const float step = rankChangeAnimRate * dt;
        playerRowOffset =
            std::abs(playerRowOffset) <= step ? 0 : playerRowOffset - (playerRowOffset > 0 ? step : -step);
        placeRows();
    }
    if (!disapperaingLB || !lbRect || !lbObject) return;
    if (IsLeaderboardShown) {
        if (timer <= 0) {
            targetAlpha = 0;
            targetPos = hidePos;
            IsLeaderboardShown = false;
        } else {
            timer -= dt;
        }
    }
    const float a = lbObject->alpha();
    // Covers a share of the remaining distance each frame: at 0.02 seconds the share is 0.3, so a
    // fade from 1 to 0 goes 0.7, 0.49 and so on. The clamp stops a long frame from overshooting
    // the target. The slide below works the same way with its own speed.
    if (a != targetAlpha) lbObject->setAlpha(a + (targetAlpha - a) * std::clamp(fadeSpeed * dt, 0.0f, 1.0f));
    const engine::Vector2 p = lbRect->anchoredPosition();
    if (p.x != targetPos.x || p.y != targetPos.y) {
        const float k = std::clamp(tweenSpeed * dt, 0.0f, 1.0f);
        lbRect->setAnchoredPosition({p.x + (targetPos.x - p.x) * k, p.y + (targetPos.y - p.y) * k});
    }
}

void RealtimeLBitem::SetDetails(const std::string& id, int r, const std::string& name, std::int64_t s) {
    playerId = id;
    score = s;
    SetRank(r);
    if (username) username->setText(name);
    if (scoreText) scoreText->setText(std::to_string(s));
    const std::string me = Tolvyn::Common::TolvynController::Instance().getMyuserId().value_or("");
    // With no user id the player's entry has an empty id too; the empty check then leaves every
    // row on the normal background.
    if (background) background->setColor(!me.empty() && id == me ? myPlayerBG : normalBG);
}

void RealtimeLBitem::SetRank(int r) {
    rank = r;
    if (rankText) rankText->setText(std::to_string(r));
}

namespace {
/// The overlay's own canvas (drawn over the race, scaled to the orientation's reference size)
/// with the board resource of the orientation under it.
engine::GameObject* buildOverlay(engine::Transform* parent, bool landscape) {
    engine::GameObject* root =
        engine::UI::CreateCanvas(landscape ? "TolvynInGameCanvas_Landscape" : "TolvynInGameCanvas", 15);
    if (parent) root->transform()->SetParent(parent, false);
    if (auto* scaler = root->GetComponent<engine::CanvasScaler>()) {
        scaler->setUiScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
        scaler->setReferenceResolution(landscape ? engine::Vector2{1920, 1080} : engine::Vector2{1080, 1920});
        scaler->setMatchWidthOrHeight(0.5f);
    }
    const char* board =
        landscape ? RealtimeLeaderboard::kLandscapeBoardResource : RealtimeLeaderboard::kBoardResource;
    if (const engine::Prefab* prefab = engine::Resources::Load(board))
        engine::Instantiate(prefab, root->transform());
    else
        Debug::LogError(std::string("The live leaderboard resource \"") + board + "\" is missing");
    // The canvas is returned even without a board. takeOverlay then finds no panel and leaves its
    // references empty.
    return root;
}
}  // namespace

// Each name is checked separately, so an overlay already registered for one orientation is kept
// while the other gets the default.
void RealtimeLeaderboard::RegisterDefaultResources() {
    if (!engine::Resources::Load("TolvynInGameCanvas"))
        engine::Resources::RegisterPrefab(
            "TolvynInGameCanvas", [](engine::Transform* parent) { return buildOverlay(parent, false); });
    if (!engine::Resources::Load("TolvynInGameCanvas_Landscape"))
        engine::Resources::RegisterPrefab("TolvynInGameCanvas_Landscape", [](engine::Transform* parent) {
            return buildOverlay(parent, true);
        });
}

// Only the canvas goes. The entries and initialized_ stay, so UpdatePlayerScore still accepts
// scores afterwards.
void RealtimeLeaderboard::DisableRealtimeLbGameobject() {
    if (InGameTolvynCanvas) engine::Destroy(InGameTolvynCanvas.get());
    InGameTolvynCanvas.reset();
}

}  // namespace Tolvyn::Tourney::Connector
