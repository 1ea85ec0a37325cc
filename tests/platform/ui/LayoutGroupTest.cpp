/*
 * Builds small hierarchies under vertical, horizontal and grid layout groups and compares the
 * resulting world rectangles with edges worked out by hand. Settings are plain fields on the
 * group, so each change is followed by UI::UpdateLayout or an engine.step before the next check.
 * ExpectRect takes left, bottom, right, top with y growing upwards, and the numbers rest on a
 * screen of 1000 by 500.
 */
#include "UiTestSupport.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/VerticalLayoutGroup.h"

using namespace engine;
using uitest::ExpectRect;

namespace {

class LayoutGroupTest : public uitest::UiTest {
protected:
    // Passing -1 for an axis gives no preference there: A below asks for -1 by 50 and still ends
    // up 280 wide, the panel's inner width.
    LayoutElement* element(RectTransform* r, float prefW, float prefH) {
        auto* e = add<LayoutElement>(r);
        e->preferredWidth = prefW;
        e->preferredHeight = prefH;
        return e;
    }
};

TEST_F(LayoutGroupTest, VerticalGroupStacksPreferredHeightsInsidePadding) {
    RectTransform* panel = box(canvas(), "Panel", {300, 400});  // (350,50)-(650,450)
    auto* g = add<VerticalLayoutGroup>(panel);
    g->padding = {10, 10, 10, 10};
    g->spacing = 5;
    g->childForceExpandHeight = false;
    RectTransform* a = box(panel, "A", {1, 1});
    element(a, -1, 50);
    // Sits between A and B on purpose: if it took a slot, B would land lower than 385. It keeps
    // its own size and centred position instead.
    RectTransform* ignored = box(panel, "Ignored", {20, 20});
    add<LayoutElement>(ignored)->ignoreLayout = true;
    RectTransform* b = box(panel, "B", {1, 1});
    element(b, -1, 100);
    // As the last child it would not move A or B if it were counted, but the preferred height
    // checked below would grow from 175 to 250.
    RectTransform* hidden = box(panel, "Hidden", {1, 1});
    element(hidden, -1, 70);
    hidden->gameObject()->SetActive(false);

    UI::UpdateLayout();
    ExpectRect(a->worldRect(), 360, 390, 640, 440);
    ExpectRect(b->worldRect(), 360, 285, 640, 385);
    ExpectRect(ignored->worldRect(), 490, 240, 510, 260);
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredSize(panel, 1), 10 + 50 + 5 + 100 + 10);

    // Aligned to the bottom when the column is shorter than the panel.
    g->childAlignment = TextAnchor::LowerLeft;
    // A frame's own layout step applies the new alignment, so no explicit UpdateLayout is needed.
    // B now rests on the bottom padding, 50 + 10 = 60.
    engine.step(1);
    ExpectRect(b->worldRect(), 360, 60, 640, 160);
}

TEST_F(LayoutGroupTest, HorizontalGroupSharesExtraSpaceByFlexibleSize) {
    RectTransform* panel = box(canvas(), "Bar", {300, 100});  // (350,200)-(650,300)
    auto* g = add<HorizontalLayoutGroup>(panel);
    g->spacing = 10;
    RectTransform* cells[3];
    for (int i = 0; i < 3; ++i) cells[i] = box(panel, "Cell", {5, 5});
    UI::UpdateLayout();
    const float w = (300 - 20) / 3.0f;
    ExpectRect(cells[0]->worldRect(), 350, 200, 350 + w, 300);
    ExpectRect(cells[2]->worldRect(), 650 - w, 200, 650, 300);
    // A preferred width is kept; the others share what is left.
    element(cells[0], 100, -1);
    // With expansion on, cells without a flexible size shared the width equally above; it is
    // turned off so that the first cell stays at 100. The rest is 300 - 20 - 100 = 180, split 1:3
    // into 45 and 135.
    g->childForceExpandWidth = false;
    add<LayoutElement>(cells[1])->flexibleWidth = 1;
    add<LayoutElement>(cells[2])->flexibleWidth = 3;
    UI::UpdateLayout();
    ExpectRect(cells[0]->worldRect(), 350, 200, 450, 300);
    ExpectRect(cells[1]->worldRect(), 460, 200, 505, 300);
    ExpectRect(cells[2]->worldRect(), 515, 200, 650, 300);
}

TEST_F(LayoutGroupTest, ContentSizeFitterGrowsAListAndUncontrolledRowsAreAligned) {
    // Anchored and pivoted at the top left, so the top edge stays at 500 while the fitted height
    // grows downwards from 10 to 240.
    RectTransform* content = rect(canvas(), "Content", {0, 1}, {0, 1}, {0, 1}, {300, 10}, {0, 0});
    auto* g = add<VerticalLayoutGroup>(content);
    g->spacing = 10;
    // Without size control the group only positions the rows, and their own height of 40 feeds the
    // preferred height that the fitter reads.
    g->childControlWidth = g->childControlHeight = false;
    g->childForceExpandWidth = g->childForceExpandHeight = false;
    g->childAlignment = TextAnchor::UpperCenter;
    auto* fit = add<ContentSizeFitter>(content);
    fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    RectTransform* rows[5];
    for (int i = 0; i < 5; ++i) rows[i] = box(content, "Row", {100, 40});
    engine.step(1);
    EXPECT_FLOAT_EQ(content->rect().height, 5 * 40 + 4 * 10);
    EXPECT_FLOAT_EQ(content->rect().width, 300);
    // Rows keep their size, centred across, stacked from the top of the screen.
    ExpectRect(rows[0]->worldRect(), 100, 460, 200, 500);
    // Each row starts 40 + 10 below the previous one, so the fifth has its top at 500 - 4 * 50 =
    // 300.
    ExpectRect(rows[4]->worldRect(), 100, 260, 200, 300);
}

}  // namespace

namespace {

TEST_F(LayoutGroupTest, GridFillsRowsOfEqualCells) {
    RectTransform* panel = rect(canvas(), "Avatars", {0, 1}, {0, 1}, {0, 1}, {350, 400}, {0, 0});  // top left
    auto* g = add<GridLayoutGroup>(panel);
    g->cellSize = {100, 80};
    g->gridSpacing = {10, 20};
    g->padding = {5, 5, 10, 10};
    RectTransform* cells[7];
    for (int i = 0; i < 7; ++i) cells[i] = box(panel, "Cell", {1, 1});
    UI::UpdateLayout();
    // (350 - 10 + 10) / 110 = 3 columns, 3 rows.
    EXPECT_EQ(g->columns(), 3);
    EXPECT_EQ(g->rows(), 3);
    ExpectRect(cells[0]->worldRect(), 5, 410, 105, 490);
    ExpectRect(cells[2]->worldRect(), 225, 410, 325, 490);
    ExpectRect(cells[3]->worldRect(), 5, 310, 105, 390);
    // The seventh cell is alone in the third row: its top is 490 - 2 * (80 + 20) = 290.
    ExpectRect(cells[6]->worldRect(), 5, 210, 105, 290);
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredSize(panel, 1), 20 + 3 * 80 + 2 * 20);

    // A fixed column count, filled column by column, centred.
    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g->constraintCount = 2;
    g->startAxis = GridLayoutGroup::StartAxis::Vertical;
    g->childAlignment = TextAnchor::UpperCenter;
    UI::UpdateLayout();
    // Seven cells in two columns need four rows, the last column being one short.
    EXPECT_EQ(g->rows(), 4);
    // Block 210 wide centred in 340: starts at 5 + 65.
    ExpectRect(cells[0]->worldRect(), 70, 410, 170, 490);
    // Filling downwards, index 3 is the bottom of the first column and index 4 opens the second,
    // at 70 + 110 = 180.
    ExpectRect(cells[3]->worldRect(), 70, 110, 170, 190);
    ExpectRect(cells[4]->worldRect(), 180, 410, 280, 490);
}

}  // namespace
