#pragma once
// A recycling list on a real scroll view: a viewport (pivot at its top left, as list templates
// have it) with its content anchored at the top (portrait) or the left (landscape), row templates
// built by a builder or registered as prefabs, and a fill callback that records what it filled.

#include <cmath>
#include <string>
#include <vector>

#include "ToolkitTestSupport.h"
#include "platform/core/Resources.h"
#include "platform/ui/ScrollRect.h"
#include "ui/toolkit/RecyclingListView.h"

namespace toolkittest {

using Tolvyn::UI::RecyclingListView;
using Tolvyn::UI::RecyclingListViewItem;

/// The row component of the test templates: remembers the data row its last fill wrote.
class TestRow : public RecyclingListViewItem {
public:
    int shownRow = -1;
    std::string templateName;
};

/// A row object of `size` anchored at the top left of its parent, with the given pivot.
inline GameObject* BuildRow(Transform* parent, const std::string& name, Vector2 size,
                            Vector2 pivot = {0, 1}) {
    GameObject* go = UI::CreateObject(name, parent);
    auto* rt = go->GetComponent<RectTransform>();
    rt->setAnchors({0, 1}, {0, 1});
    rt->setPivot(pivot);
    rt->setSizeDelta(size);
    go->AddComponent<TestRow>()->templateName = name;
    return go;
}

class ListTest : public ToolkitTest {
protected:
    /// Builds the scroll view and a list of type L on it; `landscape` sets the axis.
    template <class L = RecyclingListView>
    L* makeList(bool landscape, Vector2 viewportSize) {
        landscape_ = landscape;
        RectTransform* c = canvas();
        viewport = rect(c, "Scroll View", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, viewportSize);
        scroll = viewport->gameObject()->AddComponent<ScrollRect>();
        if (landscape)
            content = rect(viewport, "Content", {0, 0}, {0, 1}, {0, 1}, {0, 0});
        else
            content = rect(viewport, "Content", {0, 1}, {1, 1}, {0, 1}, {0, 0});
        scroll->setContent(content);
        // The tests place the content themselves; no spring pulls it back.
        scroll->setMovementType(ScrollRect::MovementType::Unrestricted);
        scroll->setHorizontal(landscape);
        scroll->setVertical(!landscape);
        L* l = viewport->gameObject()->AddComponent<L>();
        l->IsLandscape = landscape;
        list = l;
        return l;
    }

    /// The standard fill callback: records the row and writes it into the row component.
    void useRecordingCallback() {
        list->ItemCallback = [this](RecyclingListViewItem* item, int row) {
            auto* r = dynamic_cast<TestRow*>(item);
            ASSERT_NE(r, nullptr);
            r->shownRow = row;
            fills.push_back(row);
        };
    }

    /// Row templates of `size` from a builder.
    void useBuilder(Vector2 size, const std::string& name = "Row") {
        list->itemBuilder = [size, name](Transform* parent) { return BuildRow(parent, name, size); };
    }

    /// The content's offset along the scroll axis (grows as the list scrolls on).
    float offset() const {
        const Vector2 p = content->anchoredPosition();
        return landscape_ ? -p.x : p.y;
    }
    /// Moves the content to `o` along the axis and lets one frame report it.
    void scrollTo(float o) {
        content->setAnchoredPosition(landscape_ ? Vector2(-o, 0) : Vector2(0, o));
        engine.step(1);
    }
    float maxOffset() const {
        const Rect c = content->rect();
        const Rect v = viewport->rect();
        return landscape_ ? c.width - v.width : c.height - v.height;
    }

    TestRow* slotRow(int k) const {
        return dynamic_cast<TestRow*>(list->ChildItem(list->WrapChildIndex(list->ChildBufferStart() + k)));
    }

    /// Checks the whole window: slot k of the ring shows row first + k at its place, active
    /// exactly when the row exists, and every row the viewport shows is among them.
    void expectWindow(const std::string& where) {
        SCOPED_TRACE(where);
        const float pitch = list->RowHeight();
        const int first = static_cast<int>(offset() / pitch) - list->rowsAboveBelow;
        ASSERT_EQ(list->SourceDataRowStart(), first);
        const int len = list->PoolLength();
        for (int k = 0; k < len; ++k) {
            TestRow* r = slotRow(k);
            ASSERT_NE(r, nullptr) << "slot " << k;
            const int row = first + k;
            if (row < 0 || row >= list->RowCount()) {
                EXPECT_FALSE(r->gameObject()->activeSelf()) << "row " << row;
                if (row >= list->RowCount()) {
                    EXPECT_EQ(list->GetRowItem(row), nullptr);
                }
                continue;
            }
            EXPECT_TRUE(r->gameObject()->activeSelf()) << "row " << row;
            EXPECT_EQ(r->shownRow, row);
            EXPECT_EQ(r->CurrentRow(), row);
            EXPECT_EQ(r->ParentList(), list);
            EXPECT_EQ(list->GetRowItem(row), r);
            const Vector2 at = r->rectTransform()->anchoredPosition();
            const Vector2 want = landscape_ ? Vector2(row * pitch, 0) : Vector2(0, -row * pitch);
            EXPECT_NEAR(at.x, want.x, 0.5f) << "row " << row;
            EXPECT_NEAR(at.y, want.y, 0.5f) << "row " << row;
        }
        const float view = list->ViewportHeight();
        const int lastVisible =
            std::min(list->RowCount() - 1, static_cast<int>((offset() + view - 0.01f) / pitch));
        for (int row = std::max(0, static_cast<int>(offset() / pitch)); row <= lastVisible; ++row)
            EXPECT_NE(list->GetRowItem(row), nullptr) << "visible row " << row << " not pooled";
    }

    /// Row objects under the content (the pool, whatever their state).
    int rowObjects() const { return content->transform()->childCount(); }

    RectTransform* viewport = nullptr;
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
    RecyclingListView* list = nullptr;
    std::vector<int> fills;

private:
    bool landscape_ = false;
};

}  // namespace toolkittest
