// The five lists of the tournament screens on a real scroll view: where each takes its row
// template, its pitch and axis by orientation, the card template switch of the lobby's list, and
// 10,000 rows scrolled through the lobby's constant pool in both orientations.

#include <cmath>
#include <string>

#include "ListTestSupport.h"
#include "tournament/screens/ListViews.h"

using namespace toolkittest;
using namespace Tolvyn::Tourney::UI;

namespace {

// Registers a prefab named after the last part of its path: "Theme/Portrait/LBItem" builds rows
// called "LBItem". A path without a slash is used whole, because npos + 1 wraps to 0. The lambda
// copies name and size since it runs later, when a list instantiates a row.
void registerRow(const std::string& path, Vector2 size) {
    const std::string name = path.substr(path.rfind('/') + 1);
    Resources::RegisterPrefab(path, [name, size](Transform* parent) { return BuildRow(parent, name, size); });
}

// One setting for the parameterised tests. The landscape flag and the prefix are written out as
// expected answers, not worked out from the orientation, so the lists' own choice is what gets
// tested.
struct Orientation {
    const char* name;
    ScreenOrientation orientation;
    bool landscape;
    const char* prefix;
    Vector2 viewport;
};

// GoogleTest finds this through the argument's namespace and prints the short name in failures
// instead of the raw bytes of the struct.
void PrintTo(const Orientation& o, std::ostream* os) {
    *os << o.name;
}

const Orientation kOrientations[] = {
    {"Portrait", ScreenOrientation::Portrait, false, "Theme/Portrait/", {1000, 1500}},
    {"Landscape", ScreenOrientation::LandscapeLeft, true, "Theme/Landscape/", {1700, 700}},
    // Only landscape-left is landscape for the screens.
    {"LandscapeRight", ScreenOrientation::LandscapeRight, false, "Theme/Portrait/", {1000, 1500}},
};

// ListTest is a plain fixture, so the parameter comes in through WithParamInterface as a second
// base.
class ScreenListTest : public ListTest, public ::testing::WithParamInterface<Orientation> {
protected:
    // The orientation is set before a test makes its list, because the list's template path
    // depends on it. Rows are registered for both themes, so a list that picked the wrong one
    // would still load; the checks on itemLoaderPath catch that.
    void SetUp() override {
        Screen::SetOrientation(GetParam().orientation);
        for (const char* prefix : {"Theme/Portrait/", "Theme/Landscape/"}) {
            const std::string p = prefix;
            registerRow(p + "TourneyItem", {505, 650});
            registerRow(p + "DuelTourneyItem", {505, 475});
            registerRow(p + "CompTItem", {505, 650});
            registerRow(p + "FriendlyItem", {505, 600});
            registerRow(p + "LBItem", {1000, 96});
            registerRow(p + "RewardItem", {900, 80});
        }
    }
    std::string row(const char* name) const { return GetParam().prefix + std::string(name); }
    // The slot is a position in the pool, from 0 to PoolLength() - 1, and not a data row. It must
    // hold a row made by BuildRow, which is where the template name comes from.
    const std::string& templateOf(int slot) const {
        return dynamic_cast<TestRow*>(list->ChildItem(slot))->templateName;
    }
};

}  // namespace

TEST_P(ScreenListTest, LobbyListScrollsTenThousandCardsThroughAConstantPool) {
    const Orientation& o = GetParam();
    auto* l = makeList<TourneyListView>(o.landscape, o.viewport);
    EXPECT_EQ(l->itemLoaderPath, row("TourneyItem"));
    EXPECT_EQ(l->IsLandscape, o.landscape);
    // Installed before the first RowCount, the call that starts filling rows, so that no fill goes
    // unrecorded.
    useRecordingCallback();

    l->RowCount(20);
    const int pool = l->PoolLength();
    // A row's length along the scroll axis plus the gap of 15: the card's width in landscape, 505
    // + 15 = 520, and its height in portrait, 650 + 15 = 665.
    const float pitch = (o.landscape ? 505.0f : 650.0f) + 15.0f;
    EXPECT_FLOAT_EQ(l->RowHeight(), pitch);
    // Enough rows to cover the viewport plus one spare at each end. With a viewport length of 1500
    // and a pitch of 665, 2.26 + 0.5 rounds to 3, which gives a pool of 5. The row count plays no
    // part in it.
    EXPECT_EQ(pool, static_cast<int>(std::nearbyint(l->ViewportHeight() / pitch + 0.5f)) + 2);
    EXPECT_EQ(templateOf(0), "TourneyItem");

    // Goes from 20 rows through an empty list to 10,000. The pool size measured at 20 rows must
    // still hold afterwards.
    l->RowCount(0);
    l->RowCount(10000);
    engine.step(1);
    expectWindow("top");
    // A step of 2.3 rows stops at changing fractions of a row, so recycling is tried at many
    // alignments. The walk takes roughly 4,300 steps, and ASSERT ends it at the first wrong one.
    for (float at = 0; at < maxOffset(); at += 2.3f * pitch) {
        scrollTo(at);
        ASSERT_EQ(l->PoolLength(), pool);
        ASSERT_EQ(rowObjects(), pool);
    }
    expectWindow("after the steps");
    // Jumps to the end, the middle, near the top, one row before the end and back to the start.
    // Unlike the small steps, a long jump leaves no row of the old window in place, so the whole
    // pool has to be refilled.
    for (float at : {maxOffset(), 0.5f * maxOffset(), 3 * pitch, maxOffset() - pitch, 0.0f}) {
        scrollTo(at);
        expectWindow("jump to " + std::to_string(at));
    }
    EXPECT_EQ(rowObjects(), pool);

    // A filled card is named after its data row.
    scrollTo(40 * pitch);
    // In portrait the offset is 40 * 665 = 26,600, which brings row 41 into the window. Rows
    // outside it have no item, hence the ASSERT before the item is used.
    ASSERT_NE(l->GetRowItem(41), nullptr);
    EXPECT_EQ(l->GetRowItem(41)->gameObject()->name(), "Row41");
    EXPECT_EQ(content->transform()->Find("Row41"), l->GetRowItem(41)->transform());
}

TEST_P(ScreenListTest, LobbyListSwitchesBetweenTournamentDuelAndCompletedCards) {
    const Orientation& o = GetParam();
    auto* l = makeList<TourneyListView>(o.landscape, o.viewport);
    useRecordingCallback();
    // The two flags are the arguments of UpdateItem; the name and height are those of the card
    // they should select.
    struct Switch {
        bool tourneys, duels;
        const char* name;
        float height;
    };
    // The last entry repeats the first, so returning to a template used before is covered.
    // CompTItem and TourneyItem have the same size, so only their names can tell a missed switch
    // between them.
    for (const Switch& s :
         {Switch{false, true, "DuelTourneyItem", 475}, Switch{false, false, "CompTItem", 650},
          Switch{true, true, "TourneyItem", 650}, Switch{false, true, "DuelTourneyItem", 475}}) {
        SCOPED_TRACE(s.name);
        l->UpdateItem(s.tourneys, s.duels);
        // Switching drops the pool at once, as its rows were built from the old template. The next
        // RowCount builds a new one.
        EXPECT_FALSE(l->HasPool());
        EXPECT_EQ(l->itemLoaderPath, row(s.name));
        EXPECT_EQ(l->Template(), s.name);
        EXPECT_FLOAT_EQ(l->itemHeight, s.height);
        EXPECT_FLOAT_EQ(l->itemWidth, 505);
        l->RowCount(0);
        l->RowCount(30);
        ASSERT_TRUE(l->HasPool());
        engine.step(1);  // destroyed objects leave at the end of the frame
        EXPECT_EQ(rowObjects(), l->PoolLength()) << "the old pool is gone";
        for (int k = 0; k < l->PoolLength(); ++k) EXPECT_EQ(templateOf(k), s.name);
        // In portrait the duel card gives 475 + 15 = 490 and the other two 665. In landscape the
        // pitch is 520 for all three, since they share the width of 505.
        EXPECT_FLOAT_EQ(l->RowHeight(), (o.landscape ? 505.0f : s.height) + 15.0f);
        expectWindow(s.name);
    }
}

TEST_P(ScreenListTest, EachListTakesItsTemplateAxisAndPitch) {
    const Orientation& o = GetParam();
    // Pitches are given without the gap of 15, which the check adds. The last field is the number
    // of spare rows the list keeps at each end.
    struct Expect {
        const char* list;
        const char* templ;
        bool followsOrientation;
        float portraitPitch, landscapePitch;
        int spare;
    };
    // Works through the fixture's helpers, which act on the list made last, so each list is made
    // and checked before the next one.
    auto check = [&](RecyclingListView* l, const Expect& e) {
        SCOPED_TRACE(e.list);
        EXPECT_EQ(l->listName, e.list);
        if (*e.templ) {
            EXPECT_EQ(l->itemLoaderPath, row(e.templ));
        }
        // A list that ignores the orientation must stay vertical even in the landscape run.
        EXPECT_EQ(l->IsLandscape, e.followsOrientation && o.landscape);
        EXPECT_FLOAT_EQ(l->RowHeight(), (l->IsLandscape ? e.landscapePitch : e.portraitPitch) + 15.0f);
        EXPECT_EQ(l->rowsAboveBelow, e.spare);
        useRecordingCallback();
        l->RowCount(200);
        engine.step(1);  // a staggered list reveals its rows over time
        engine.step(60);
        // Taken only after the reveal has had time to finish. Scrolling to the middle must then
        // neither add nor drop rows.
        const int pool = l->PoolLength();
        scrollTo(0.5f * maxOffset());
        engine.step(60);
        EXPECT_EQ(l->PoolLength(), pool);
        EXPECT_EQ(rowObjects(), pool);
    };
    // Lists that follow the orientation are built on the matching axis.
    check(makeList<FriendlyListView>(o.landscape, o.viewport),
          {"FriendlyListView", "FriendlyItem", true, 600, 505, 1});
    check(makeList<LeaderBoardListView>(false, {1000, 1200}),
          {"LeaderBoardListView", "LBItem", false, 96, 96, 1});
    check(makeList<RewardListView>(false, {900, 800}), {"RewardListView", "RewardItem", false, 80, 80, 1});
}

TEST_P(ScreenListTest, TheLeaderboardRevealsItsRowsBehindTheScrollBlock) {
    auto* l = makeList<LeaderBoardListView>(false, {1000, 1200});
    GameObject* block = UI::CreateObject("Block", canvas()->transform());
    // The block starts hidden, so finding it active after RowCount shows that the list itself
    // switched it on.
    block->SetActive(false);
    l->scrollBlock = block;
    EXPECT_TRUE(l->staggeredRefill);
    useRecordingCallback();
    l->RowCount(50);
    EXPECT_TRUE(block->activeSelf());
    EXPECT_TRUE(l->IsRevealing());
    // Fewer fills than pool rows right after RowCount means the rest are still to be revealed.
    EXPECT_LT(static_cast<int>(fills.size()), l->PoolLength());
    // The limit of 400 steps turns a reveal that never ends into a failed check instead of a hang.
    for (int i = 0; i < 400 && l->IsRevealing(); ++i) engine.step(1);
    EXPECT_FALSE(l->IsRevealing());
    engine.step(1);
    EXPECT_FALSE(block->activeSelf());
    expectWindow("revealed");
}

TEST_P(ScreenListTest, TheLiveLeaderboardKeepsThreeSpareRowsAndFocusesThePlayer) {
    registerRow("Live/Row", {800, 80});
    RectTransform* c = canvas();
    // The scroll view is put together by hand at a fixed 800 by 400, which the pool size at the
    // end relies on. Viewport, scroll and content go into the fixture's fields because its helpers
    // read them.
    viewport = rect(c, "Scroll View", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {800, 400});
    scroll = viewport->gameObject()->AddComponent<ScrollRect>();
    content = rect(viewport, "Content", {0, 1}, {1, 1}, {0, 1}, {0, 0});
    scroll->setContent(content);
    scroll->setMovementType(ScrollRect::MovementType::Unrestricted);
    scroll->setHorizontal(false);
    engine.beginBuild();
    auto* l = viewport->gameObject()->AddComponent<RealtimeLbListView>();
    // Assigned while the build is still open, so the path is in place by the time endBuild runs.
    l->realtimeLbitemPrefab = "Live/Row";
    engine.endBuild();
    list = l;
    EXPECT_EQ(l->rowsAboveBelow, 3);
    EXPECT_FLOAT_EQ(l->itemHeight, 80);
    useRecordingCallback();
    // Must be set before RowCount, which moves the list to this row; the position is checked
    // straight after it, before any step.
    l->playerRow = 60;
    l->RowCount(100);
    EXPECT_NEAR(l->VerticalNormalizedPosition(), l->GetRowScrollPosition(60), 1e-4);
    engine.step(2);
    EXPECT_NE(l->GetRowItem(60), nullptr);
    // The pitch is 80 + 15 = 95, and 400 / 95 + 0.5 = 4.71 rounds to 5. Three spare rows at each
    // end add 6, which makes 11.
    EXPECT_EQ(l->PoolLength(), static_cast<int>(std::nearbyint(400.0f / 95 + 0.5f)) + 6);
}

// Runs every test of the suite once per orientation. The name becomes part of the test name, so it
// must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Orientations, ScreenListTest, ::testing::ValuesIn(kOrientations),
                         [](const auto& info) { return std::string(info.param.name); });
