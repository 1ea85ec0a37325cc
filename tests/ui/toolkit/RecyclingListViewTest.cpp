#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "ListTestSupport.h"

using namespace toolkittest;
using Tolvyn::UI::RecyclingListView;

namespace {

// Rows that enter the window when its start moves from `from` to `to` (pool of `len`), counting
// only rows that exist: those are the fills an incremental shift makes.
int enteringRows(int from, int to, int len, int rowCount) {
    int n = 0;
    if (to > from)
        for (int r = from + len; r < to + len; ++r) n += (r >= 0 && r < rowCount);
    else
        for (int r = to; r < from; ++r) n += (r >= 0 && r < rowCount);
    return n;
}
int rowsInWindow(int first, int len, int rowCount) {
    int n = 0;
    for (int r = first; r < first + len; ++r) n += (r >= 0 && r < rowCount);
    return n;
}

struct Axis {
    const char* name;
    bool landscape;
    RecyclingListView::WindowSource source;
    Vector2 viewport;
    int expectedPool;  // round(extent / pitch + 0.5) + 2
};

void PrintTo(const Axis& a, std::ostream* os) {
    *os << a.name;
}

class ListScrollTest : public ListTest, public ::testing::WithParamInterface<Axis> {};

// The heart of the list: 10,000 rows scrolled by small steps (forward to the end, then back to the
// start) and by jumps fill exactly the right rows into a pool whose size never changes; a step
// re-fills only the rows that entered, a jump of a pool length or more re-fills them all.
TEST_P(ListScrollTest, TenThousandRowsScrollThroughAConstantPool) {
    const Axis& axis = GetParam();
    makeList(axis.landscape, axis.viewport);
    list->windowSource = axis.source;
    useBuilder({505, 650});
    useRecordingCallback();

    list->RowCount(20);
    const int pool = list->PoolLength();
    EXPECT_EQ(pool, axis.expectedPool);
    const size_t objects = engine.objects().size();
    expectWindow("20 rows");

    list->RowCount(0);
    list->RowCount(10000);
    engine.step(1);
    EXPECT_EQ(list->PoolLength(), pool);
    EXPECT_EQ(rowObjects(), pool);
    expectWindow("10000 rows at the top");
    EXPECT_EQ(list->SourceDataRowStart(), -1);
    EXPECT_FALSE(slotRow(0)->gameObject()->activeSelf());  // the row above the first

    const float pitch = list->RowHeight();
    auto move = [&](float to, const std::string& what) {
        const int before = list->SourceDataRowStart();
        const size_t filled = fills.size();
        scrollTo(to);
        const int after = list->SourceDataRowStart();
        const int expected = std::abs(after - before) >= pool ? rowsInWindow(after, pool, 10000)
                                                              : enteringRows(before, after, pool, 10000);
        EXPECT_EQ(static_cast<int>(fills.size() - filled), expected) << what << " to " << to;
        expectWindow(what + " at " + std::to_string(to));
    };

    // Forward by steps of 1.7 rows to the very end.
    const float end = maxOffset();
    for (float o = 0; o < end; o += 1.7f * pitch) move(o, "step forward");
    move(end, "end");
    EXPECT_NE(list->GetRowItem(9999), nullptr);
    EXPECT_EQ(list->GetRowItem(10000), nullptr);

    // Back by steps of 0.9 rows: the ring start goes negative on the way.
    int lowestStart = list->ChildBufferStart();
    for (float o = end; o > 0; o -= 0.9f * pitch) {
        move(o, "step back");
        lowestStart = std::min(lowestStart, list->ChildBufferStart());
    }
    move(0, "back at the top");
    EXPECT_LT(lowestStart, 0);

    // Jumps: far (whole pool), near (incremental), to either end.
    const float jumps[] = {0.5f,  0.5f + 2 * pitch / end,  0.9f,   1.0f, 0.0f,
                           0.37f, 0.37f - 3 * pitch / end, 0.0001f};
    for (float j : jumps) move(j * end, "jump");

    EXPECT_EQ(list->PoolLength(), pool);
    EXPECT_EQ(rowObjects(), pool);
    EXPECT_EQ(engine.objects().size(), objects);
    EXPECT_TRUE(warnings.empty());
}

// Portrait: a 1400-high viewport over 665-unit rows; landscape: 1800 wide over 520-unit rows.
INSTANTIATE_TEST_SUITE_P(
    Axes, ListScrollTest,
    ::testing::Values(
        Axis{"PortraitAnchored", false, RecyclingListView::WindowSource::AnchoredPosition, {1000, 1400}, 5},
        Axis{"PortraitLocal", false, RecyclingListView::WindowSource::LocalPosition, {1000, 1400}, 5},
        Axis{"LandscapeAnchored", true, RecyclingListView::WindowSource::AnchoredPosition, {1800, 700}, 6},
        Axis{"LandscapeLocal", true, RecyclingListView::WindowSource::LocalPosition, {1800, 700}, 6}),
    [](const ::testing::TestParamInfo<Axis>& i) { return std::string(i.param.name); });

TEST_F(ListTest, RowCountEdges) {
    makeList(false, {1000, 1400});
    useBuilder({505, 650});
    useRecordingCallback();

    // The content length follows the formula, one padding less than rows x pitch.
    list->RowCount(7);
    EXPECT_FLOAT_EQ(content->rect().height, 650 * 7 + 15 * 6);
    expectWindow("7 rows");

    // The same count again changes nothing, not even the filled rows.
    scrollTo(2 * list->RowHeight() + 10);
    const int start = list->SourceDataRowStart();
    const size_t filled = fills.size();
    list->RowCount(7);
    engine.step(1);
    EXPECT_EQ(fills.size(), filled);
    EXPECT_EQ(list->SourceDataRowStart(), start);

    // 0 then 7 again: a full re-fill from the top.
    list->RowCount(0);
    EXPECT_FLOAT_EQ(content->rect().height, -15);
    for (int k = 0; k < list->PoolLength(); ++k) EXPECT_FALSE(slotRow(k)->gameObject()->activeSelf());
    fills.clear();
    list->RowCount(7);
    EXPECT_EQ(static_cast<int>(fills.size()), rowsInWindow(-1, list->PoolLength(), 7));
    EXPECT_FLOAT_EQ(offset(), 0);
    expectWindow("refilled");

    // Clear empties the list.
    list->Clear();
    EXPECT_EQ(list->RowCount(), 0);
    EXPECT_EQ(list->GetRowItem(0), nullptr);
}

TEST_F(ListTest, MissingCallbackLeavesTheSlotAndKeepsWorking) {
    using Report = RecyclingListView::MissingCallbackReport;
    struct Case {
        Report report;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {Report::Warning, {"BoardList is missing an ItemCallback, cannot function"}},
        {Report::NullThenWarning,
         {"ItemCallback is null", "BoardList is missing an ItemCallback, cannot function"}},
        {Report::Silent, {}},
    };
    for (const Case& c : cases) {
        makeList(false, {1000, 1400});
        list->listName = "BoardList";
        list->missingCallbackReport = c.report;
        useBuilder({505, 650});
        warnings.clear();
        list->RowCount(3);  // window -1..3: row -1 and row 3 are cleared, rows 0..2 need the callback
        std::vector<std::string> expected;
        for (int i = 0; i < 3; ++i) expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(warnings, expected);
        for (int k = 1; k <= 3; ++k) {
            EXPECT_FALSE(slotRow(k)->gameObject()->activeSelf());
            EXPECT_EQ(slotRow(k)->CurrentRow(), -1);
        }
        useRecordingCallback();
        list->Refresh();
        expectWindow("after the callback came");
        Destroy(viewport->gameObject()->transform()->root()->gameObject());
        engine.step(1);
    }
}

// A list that swaps its row template between tournament, duel and completed cards.
class CardList : public RecyclingListView {
public:
    void Awake() override {
        listName = "CardList";
        itemHeight = 650;
        itemLoaderPath = "Theme/Portrait/TourneyItem";
        RecyclingListView::Awake();
    }
    void UpdateItem(bool tourneys, bool duels) {
        DestroyAll();
        const char* name = "CompTItem";
        itemHeight = 650;
        if (tourneys) {
            name = "TourneyItem";
        } else if (duels) {
            itemHeight = 475;
            name = "DuelTourneyItem";
        }
        itemLoaderPath = std::string("Theme/Portrait/") + name;
    }
};

TEST_F(ListTest, SwitchingTheTemplateRebuildsThePoolWithTheNewPitch) {
    for (auto [name, h] :
         {std::pair{"TourneyItem", 650.0f}, {"DuelTourneyItem", 475.0f}, {"CompTItem", 650.0f}}) {
        const std::string n = name;
        Resources::RegisterPrefab("Theme/Portrait/" + n, [n, h](Transform* parent) {
            return BuildRow(parent, n, {505, h});
        });
    }
    auto* cards = makeList<CardList>(false, {1000, 1400});
    useRecordingCallback();
    cards->RowCount(30);
    EXPECT_EQ(cards->PoolLength(), 5);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(slotRow(k)->templateName, "TourneyItem");
    scrollTo(3 * 665 + 100);
    expectWindow("tournament cards");

    cards->UpdateItem(false, true);
    EXPECT_FALSE(cards->HasPool());
    cards->RowCount(0);
    cards->RowCount(30);
    EXPECT_FLOAT_EQ(cards->RowHeight(), 490);
    EXPECT_EQ(cards->PoolLength(), 5);  // round(1400 / 490 + 0.5) + 2
    for (int k = 0; k < 5; ++k) EXPECT_EQ(slotRow(k)->templateName, "DuelTourneyItem");
    EXPECT_FLOAT_EQ(content->rect().height, 475 * 30 + 15 * 29);
    engine.step(1);  // the old cards are gone at the end of the frame
    EXPECT_EQ(rowObjects(), 5);
    scrollTo(7 * 490 + 20);
    expectWindow("duel cards");

    cards->UpdateItem(false, false);
    cards->RowCount(0);
    cards->RowCount(2);
    EXPECT_EQ(slotRow(1)->templateName, "CompTItem");
    EXPECT_TRUE(warnings.empty());

    // A template path with nothing behind it is reported and leaves the list empty.
    cards->DestroyAll();
    cards->itemLoaderPath = "Theme/Portrait/NoSuchItem";
    cards->Refresh();
    EXPECT_EQ(cards->GetRowItem(0), nullptr);
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings.front(), "CardList: no row template at \"Theme/Portrait/NoSuchItem\"");
}

TEST_F(ListTest, PoolIsBuiltForPreAllocHeightAndOnlyGrows) {
    makeList(false, {1000, 1400});
    list->PreAllocHeight = 3000;
    useBuilder({505, 650});
    useRecordingCallback();
    list->RowCount(100);
    ASSERT_EQ(list->PoolLength(), 7);  // round(3000 / 665 + 0.5) + 2
    EXPECT_FLOAT_EQ(list->PreviousBuildHeight(), 3000);
    std::vector<RecyclingListViewItem*> first;
    for (int i = 0; i < 7; ++i) first.push_back(list->ChildItem(i));

    // A taller viewport grows the pool at the next report; the rows built before keep their slots.
    viewport->setSizeDelta({1000, 4000});
    engine.step(1);
    ASSERT_EQ(list->PoolLength(), 9);  // round(4000 / 665 + 0.5) + 2
    for (int i = 0; i < 7; ++i) EXPECT_EQ(list->ChildItem(i), first[static_cast<size_t>(i)]);
    expectWindow("grown");

    // A smaller one keeps it.
    viewport->setSizeDelta({1000, 500});
    engine.step(1);
    EXPECT_EQ(list->PoolLength(), 9);
    EXPECT_EQ(rowObjects(), 9);
}

TEST_F(ListTest, RefreshRefillsOnlyRowsInTheWindow) {
    makeList(false, {1000, 1400});
    useBuilder({505, 650});
    useRecordingCallback();
    list->RowCount(100);
    scrollTo(10 * 665 + 5);  // window 9..13
    ASSERT_EQ(list->SourceDataRowStart(), 9);

    struct Case {
        int start, count;
        std::vector<int> filled;
    };
    const Case cases[] = {
        {0, 100, {9, 10, 11, 12, 13}},
        {11, 1, {11}},
        {12, 5, {12, 13}},
        {0, 9, {}},
        {11, 0, {}},
        {11, -3, {}},
    };
    for (const Case& c : cases) {
        fills.clear();
        list->Refresh(c.start, c.count);
        EXPECT_EQ(fills, c.filled) << c.start << " +" << c.count;
    }
    fills.clear();
    list->Refresh(list->GetRowItem(12));
    EXPECT_EQ(fills, std::vector<int>{12});
    expectWindow("after the refreshes");
}

TEST_F(ListTest, RowScrollPositionCentresTheRow) {
    makeList(false, {1000, 1400});
    useBuilder({505, 650});
    useRecordingCallback();
    list->RowCount(100);  // content 66485, viewport 1400
    const float span = 66485 - 1400;
    auto centred = [span](int row) { return 1 - ((row + 0.5f) * 665 - 700) / span; };
    struct Case {
        int row;
        float position;
    };
    // Near the top the row cannot be centred (1), near the end the content's end stops it (0).
    const Case cases[] = {{0, 1}, {1, centred(1)}, {50, centred(50)}, {98, centred(98)}, {99, 0}, {150, 0}};
    for (const Case& c : cases) EXPECT_NEAR(list->GetRowScrollPosition(c.row), c.position, 1e-4) << c.row;

    list->ScrollToRow(50);
    engine.step(1);
    EXPECT_NEAR(offset(), 50.5f * 665 - 700, 0.5f);
    ASSERT_NE(list->GetRowItem(50), nullptr);
    expectWindow("scrolled to row 50");

    // Content exactly as long as the viewport reads 0.
    list->RowCount(0);
    viewport->setSizeDelta({1000, 650 * 2 + 15});
    list->RowCount(2);
    EXPECT_FLOAT_EQ(list->GetRowScrollPosition(1), 0);
}

TEST_F(ListTest, LandscapeScrollToRowMovesHorizontally) {
    makeList(true, {1800, 700});
    useBuilder({505, 650});
    useRecordingCallback();
    list->RowCount(100);
    list->ScrollToRow(40);
    engine.step(1);
    EXPECT_NEAR(offset(), 40.5f * 520 - 900, 0.5f);
    EXPECT_NEAR(list->HorizontalNormalizedPosition(), 1 - list->GetRowScrollPosition(40), 1e-4);
    expectWindow("scrolled to row 40");
}

TEST_F(ListTest, DisabledListIgnoresScrollingAndKeepsItsPool) {
    makeList(false, {1000, 1400});
    useBuilder({505, 650});
    useRecordingCallback();
    list->RowCount(100);
    RecyclingListViewItem* slot0 = list->ChildItem(0);
    list->setEnabled(false);
    scrollTo(20 * 665);
    EXPECT_EQ(list->SourceDataRowStart(), -1);
    list->setEnabled(true);
    EXPECT_EQ(list->ChildItem(0), slot0);
    scrollTo(20 * 665 + 1);
    expectWindow("enabled again");
}

// Rows placed by their template's pivot, three spare rows each side and the template's own size
// read at creation (the live leaderboard's list has these).
class PivotList : public RecyclingListView {
public:
    void Awake() override {
        rowsAboveBelow = 3;
        rowPlacement = RowPlacement::Pivot;
        missingCallbackReport = MissingCallbackReport::Silent;
        itemBuilder = [](Transform* parent) { return BuildRow(parent, "LiveRow", {400, 100}, {0.5f, 0.5f}); };
        RecyclingListView::Awake();
        ReadItemSizeFromTemplate();
    }
};

TEST_F(ListTest, PivotPlacedRowsWithThreeSpares) {
    auto* live = makeList<PivotList>(false, {400, 300});
    EXPECT_FLOAT_EQ(live->itemHeight, 100);
    EXPECT_EQ(rowObjects(), 1);  // the measured row waits for the pool
    useRecordingCallback();
    live->RowCount(20);
    ASSERT_EQ(live->PoolLength(), 9);  // round(300 / 115 + 0.5) + 6
    EXPECT_EQ(rowObjects(), 9);
    EXPECT_EQ(live->SourceDataRowStart(), -3);
    scrollTo(5 * 115 + 30);
    EXPECT_EQ(live->SourceDataRowStart(), 2);
    for (int row = 2; row < 11; ++row) {
        auto* r = live->GetRowItem(row);
        ASSERT_NE(r, nullptr);
        const Vector2 at = r->rectTransform()->anchoredPosition();
        EXPECT_NEAR(at.x, 200, 1e-3);
        EXPECT_NEAR(at.y, -(115.0f * row + 50), 1e-2);
    }
}

}  // namespace
