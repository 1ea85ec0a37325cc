#include <string>
#include <vector>

#include "ListTestSupport.h"
#include "platform/ui/Image.h"

using namespace toolkittest;
using Tolvyn::UI::RecyclingListView;

namespace {

// A leaderboard: rows from the "LBItem" template (96 high, its height read at creation), revealed
// one by one behind a touch-blocking overlay.
class BoardList : public RecyclingListView {
public:
    void Awake() override {
        listName = "BoardList";
        staggeredRefill = true;
        missingCallbackReport = MissingCallbackReport::NullThenWarning;
        itemLoaderPath = "Theme/Portrait/LBItem";
        RecyclingListView::Awake();
        ReadItemSizeFromTemplate();
    }
};

constexpr double kFrame = 1.0 / 32;  // 4 frames per revealed row

class StaggeredListTest : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        Resources::RegisterPrefab("Theme/Portrait/LBItem", [](Transform* parent) {
            return BuildRow(parent, "LBItem", {1000, 96});
        });
        board = makeList<BoardList>(false, {1000, 500});
        // The overlay covers the list and takes touches while it is shown.
        RectTransform* block = rect(viewport, "ScrollBlock", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
        blockImage = block->gameObject()->AddComponent<Image>();
        block->gameObject()->SetActive(false);
        board->scrollBlock = block->gameObject();
        useRecordingCallback();
    }
    bool blocked() const { return board->scrollBlock->activeSelf(); }
    bool touchHitsBlock() const {
        return UI::Raycast(UI::ScreenCenter(viewport->gameObject())) == blockImage;
    }

    BoardList* board = nullptr;
    Image* blockImage = nullptr;
};

TEST_F(StaggeredListTest, RowsAppearOneByOneWhileTouchesAreBlocked) {
    EXPECT_FLOAT_EQ(board->itemHeight, 96);
    board->RowCount(40);
    const int pool = board->PoolLength();
    ASSERT_EQ(pool, 7);  // round(500 / 111 + 0.5) + 2
    EXPECT_TRUE(blocked());
    EXPECT_TRUE(touchHitsBlock());
    // Slot 0 shows row -1 (nothing to fill); each 0.125 s one more slot is filled.
    EXPECT_TRUE(fills.empty());
    for (int k = 1; k < pool; ++k) {
        engine.step(4, kFrame);
        EXPECT_EQ(static_cast<int>(fills.size()), k) << "after " << k << " intervals";
        EXPECT_TRUE(blocked());
    }
    // The wait after the last slot ends the reveal: n x 0.125 s in all.
    engine.step(3, kFrame);
    EXPECT_TRUE(blocked());
    engine.step(1, kFrame);
    EXPECT_FALSE(blocked());
    EXPECT_FALSE(touchHitsBlock());
    EXPECT_FALSE(board->IsRevealing());
    expectWindow("revealed");
}

TEST_F(StaggeredListTest, EmptyListAndScrollingFillAtOnce) {
    board->RowCount(40);
    engine.step(32, kFrame);
    ASSERT_FALSE(blocked());

    // Emptying the list needs no reveal.
    board->RowCount(0);
    EXPECT_FALSE(blocked());
    for (int k = 0; k < board->PoolLength(); ++k) EXPECT_FALSE(slotRow(k)->gameObject()->activeSelf());

    board->RowCount(40);
    engine.step(32, kFrame);
    // Scrolling by less than the pool shifts at once; a far jump reveals again.
    fills.clear();
    scrollTo(3 * 111 + 7);
    EXPECT_EQ(fills, (std::vector<int>{6, 7, 8}));
    EXPECT_FALSE(blocked());
    expectWindow("shifted");
    scrollTo(30 * 111);
    EXPECT_TRUE(blocked());
    engine.step(32, kFrame);
    EXPECT_FALSE(blocked());
    expectWindow("revealed after the jump");

    // Refresh reveals row by row too.
    board->Refresh();
    EXPECT_TRUE(blocked());
    EXPECT_FLOAT_EQ(offset(), 0);
}

TEST_F(StaggeredListTest, ScrollDuringTheRevealKeepsEveryRowRight) {
    board->RowCount(40);
    engine.step(8, kFrame);  // slots 0..2 filled
    // An inertial scroll by two rows shifts the window while the reveal runs.
    scrollTo(2 * 111 + 20);
    EXPECT_TRUE(blocked());
    engine.step(40, kFrame);
    EXPECT_FALSE(blocked());
    expectWindow("after reveal and scroll");

    // Backwards during a reveal: the rows entering at the top are not overwritten by the reveal.
    scrollTo(20 * 111 + 5);  // a jump: a new reveal from row 19
    ASSERT_TRUE(board->IsRevealing());
    engine.step(8, kFrame);
    scrollTo(18 * 111 + 5);
    engine.step(40, kFrame);
    EXPECT_FALSE(blocked());
    expectWindow("after reveal and scroll back");

    // A new count during a reveal replaces it; the overlay stays until the new one ends.
    board->RowCount(0);
    board->RowCount(12);
    engine.step(10, kFrame);
    board->RowCount(15);
    engine.step(24, kFrame);
    EXPECT_TRUE(blocked());
    engine.step(8, kFrame);
    EXPECT_FALSE(blocked());
    expectWindow("after the second reveal");
}

TEST_F(StaggeredListTest, HiddenListCompletesTheReveal) {
    board->RowCount(40);
    engine.step(6, kFrame);
    // Hidden half-way: shown again, every row is there and touches are free.
    viewport->gameObject()->SetActive(false);
    engine.step(4, kFrame);
    viewport->gameObject()->SetActive(true);
    EXPECT_FALSE(blocked());
    expectWindow("shown again");

    // A list set up while hidden is complete when shown.
    viewport->gameObject()->SetActive(false);
    board->RowCount(0);
    board->RowCount(25);
    viewport->gameObject()->SetActive(true);
    EXPECT_FALSE(blocked());
    expectWindow("filled while hidden");
}

TEST_F(StaggeredListTest, MissingCallbackIsReportedPerRow) {
    board->ItemCallback = nullptr;
    board->RowCount(2);  // window -1..5: rows 0 and 1 need the callback
    engine.step(32, kFrame);
    EXPECT_EQ(warnings,
              (std::vector<std::string>{
                  "ItemCallback is null", "BoardList is missing an ItemCallback, cannot function",
                  "ItemCallback is null", "BoardList is missing an ItemCallback, cannot function"}));
    EXPECT_FALSE(blocked());
}

}  // namespace
