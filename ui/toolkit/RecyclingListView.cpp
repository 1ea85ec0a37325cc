/*
 * Maps a moving window of data rows onto a ring of reused row objects. Scroll reports, count
 * changes and full refreshes meet in ReorganiseContent, which makes sure the pool exists, reads
 * the first window row from the content position, and then refills everything or only the rows
 * that entered. Every fill ends in UpdateChild, which hides rows outside the data and otherwise
 * calls the screen's ItemCallback. childBufferStart and sourceDataRowStart must change together,
 * since each slot lookup combines them. The staggered refill runs the same fills from a coroutine
 * and keeps its progress in fields, so it can be finished early or replaced.
 */
#include "ui/toolkit/RecyclingListView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Rect.h"
#include "platform/core/Resources.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace Tolvyn::UI {

using engine::GameObject;
using engine::Log;
using engine::Rect;
using engine::RectTransform;
using engine::Vector2;

// ---- lifecycle ---------------------------------------------------------------------------

void RecyclingListView::Awake() {
    if (!scrollRect) scrollRect = GetComponent<engine::ScrollRect>();
    if (!scrollRect) Log::Error(listName + " needs a ScrollRect on its object");
}

void RecyclingListView::OnEnable() {
    if (!scrollRect) scrollRect = GetComponent<engine::ScrollRect>();
    // The flag keeps one subscription at a time; OnDisable clears it after giving the token back.
    if (!subscribed_ && scrollRect) {
        scrollToken_ = scrollRect->onValueChanged().Subscribe([this](Vector2 p) { OnScrollChanged(p); });
        subscribed_ = true;
    }
    ignoreScrollChange = false;
    // A reveal interrupted by a disable completes at once.
    if (revealing_) finishReveal();
}

void RecyclingListView::OnDisable() {
    if (subscribed_) {
        if (engine::ScrollRect* s = scrollRect.get()) s->onValueChanged().Unsubscribe(scrollToken_);
        subscribed_ = false;
    }
    // revealing_ stays true and revealNext_ keeps its place, which is how OnEnable knows that rows
    // are still to be filled and where to resume.
    if (revealing_) StopCoroutine(revealRoutine_);
}

void RecyclingListView::OnScrollChanged(Vector2) {
    if (!ignoreScrollChange) ReorganiseContent(false, false);
}

// ---- data rows ---------------------------------------------------------------------------

void RecyclingListView::RowCount(int value) {
    if (value == rowCount) return;
    rowCount = value;
    // Scroll reports raised while the content is resized are ignored, since the pool would be
    // reorganised halfway; the full refill below covers them.
    ignoreScrollChange = true;
    UpdateContentHeight();
    ignoreScrollChange = false;
    ReorganiseContent(true, value == 0);
}

void RecyclingListView::Refresh() {
    ReorganiseContent(true, false);
}

// The requested range is cut to the window, in 64 bits so that rowStart + count cannot overflow.
// With a pool of 8 starting at row -1 the window is -1 to 6, so Refresh(5, 10) fills rows 5 and 6
// only. Rows outside need nothing, as they are filled when they scroll in.
void RecyclingListView::Refresh(int rowStart, int count) {
    if (count <= 0 || !childItems) return;
    const int len = PoolLength();
    const int64_t lo = std::max<int64_t>(rowStart, sourceDataRowStart);
    const int64_t hi = std::min<int64_t>(int64_t{rowStart} + count, int64_t{sourceDataRowStart} + len);
    for (int64_t r = lo; r < hi; ++r) {
        const int row = static_cast<int>(r);
        if (RecyclingListViewItem* child =
                ChildItem(WrapChildIndex(childBufferStart + row - sourceDataRowStart)))
            UpdateChild(child, row);
    }
}

// Searches in window order, so step k gives both the slot and its data row. An item that is not in
// the pool is ignored.
void RecyclingListView::Refresh(RecyclingListViewItem* item) {
    if (!item || !childItems) return;
    const int len = PoolLength();
    for (int k = 0; k < len; ++k) {
        if (ChildItem(WrapChildIndex(childBufferStart + k)) == item) {
            UpdateChild(item, sourceDataRowStart + k);
            return;
        }
    }
}

void RecyclingListView::Clear() {
    RowCount(0);
}

void RecyclingListView::ScrollToRow(int row) {
    if (!scrollRect) return;
    const float position = GetRowScrollPosition(row);
    // Horizontal 0 is the left (the start), vertical 1 the top.
    if (IsLandscape)
        scrollRect->setHorizontalNormalizedPosition(1 - position);
    else
        scrollRect->setVerticalNormalizedPosition(position);
}

// ---- the pool ----------------------------------------------------------------------------

engine::ScrollRect* RecyclingListView::scrollView() const {
    return scrollRect.get();
}

RectTransform* RecyclingListView::content() const {
    engine::ScrollRect* s = scrollRect.get();
    return s ? s->content() : nullptr;
}

RecyclingListViewItem* RecyclingListView::ChildItem(int slot) const {
    if (!childItems || slot < 0 || slot >= PoolLength()) return nullptr;
    return (*childItems)[static_cast<size_t>(slot)].get();
}

// Hands out the measured spare row first, then uses the builder, then the template path. A null
// result leaves the pool slot empty, and the next pool build tries it again.
RecyclingListViewItem* RecyclingListView::createRow() {
    if (RecyclingListViewItem* spare = spareRow_.get()) {
        spareRow_.reset();
        return spare;
    }
    RectTransform* c = content();
    if (!c) return nullptr;
    GameObject* go = nullptr;
    if (itemBuilder) {
        engine::BuildScope scope;
        go = itemBuilder(c->transform());
    } else {
        const engine::Prefab* prefab = engine::Resources::Load(itemLoaderPath);
        if (!prefab) {
            Log::Error(listName + ": no row template at \"" + itemLoaderPath + "\"");
            return nullptr;
        }
        go = engine::Instantiate(prefab, c->transform());
    }
    if (!go) return nullptr;
    auto* item = go->GetComponent<RecyclingListViewItem>();
    if (!item) {
        Log::Error(listName + ": the row template \"" + go->name() + "\" carries no row component");
        // A root without a row component cannot be pooled, so it is removed rather than left under
        // the content.
        engine::DestroyImmediate(go);
        return nullptr;
    }
    return item;
}

// Measures a real row and keeps it for createRow, so measuring costs no extra object. A second
// call measures the same spare again. The new sizes change the row pitch, so call this before the
// pool is built and the content is sized.
void RecyclingListView::ReadItemSizeFromTemplate() {
    if (!spareRow_) {
        RecyclingListViewItem* row = createRow();
        if (!row) return;
        row->gameObject()->SetActive(false);
        spareRow_ = row;
    }
    if (RectTransform* rt = spareRow_->rectTransform()) {
        const Rect r = rt->rect();
        itemWidth = r.width;
        itemHeight = r.height;
    }
}

// Builds for the largest extent seen so far. With extent 1000 and pitch 665, 1000 / 665 + 0.5 =
// 2.004 rounds to 2, and one spare row at each edge makes 4 slots. A true result obliges the
// caller to refill everything, because all slots are left inactive.
bool RecyclingListView::CheckChildItems() {
    const float extent = std::max(ViewportHeight(), PreAllocHeight);
    if (childItems && extent <= previousBuildHeight) return false;
    RectTransform* c = content();
    if (!c) return false;
    const float pitch = RowHeight();
    // Written as a negation so that a NaN pitch is refused too, before it is used as a divisor.
    if (!(pitch > 0)) {
        Log::Error(listName + ": the row pitch must be positive");
        return false;
    }
    // Rounded to the nearest integer, halves to the even neighbour (the default rounding mode).
    const int count =
        std::max(0, static_cast<int>(std::nearbyint(extent / pitch + 0.5f)) + 2 * rowsAboveBelow);
    if (!childItems)
        childItems.emplace(static_cast<size_t>(count));
    else if (childItems->size() < static_cast<size_t>(count))
        childItems->resize(static_cast<size_t>(count));
    // Runs over old slots as well as new ones: a grown ring no longer matches its old start, so
    // all rows are hidden until the full refill numbers them from slot 0.
    for (auto& slot : *childItems) {
        if (!slot) slot = createRow();
        if (RecyclingListViewItem* item = slot.get()) {
            item->transform()->SetParent(c->transform(), false);
            item->gameObject()->SetActive(false);
        }
    }
    previousBuildHeight = extent;
    return true;
}

void RecyclingListView::DestroyAll() {
    // The reveal is stopped before its slots disappear, and the touch block is lifted here because
    // finishReveal will not run for it.
    if (revealing_) {
        StopCoroutine(revealRoutine_);
        revealing_ = false;
        setScrollBlock(false);
    }
    auto destroyRow = [](RecyclingListViewItem* row) {
        if (!row) return;
        row->gameObject()->SetActive(false);
        engine::Destroy(row->gameObject());
    };
    if (childItems)
        for (auto& slot : *childItems) destroyRow(slot.get());
    destroyRow(spareRow_.get());
    spareRow_.reset();
    // An absent pool makes CheckChildItems build again even though previousBuildHeight still holds
    // the old extent.
    childItems.reset();
}

void RecyclingListView::DisableAllChildren() {
    if (!childItems) return;
    for (auto& slot : *childItems)
        if (RecyclingListViewItem* item = slot.get()) item->gameObject()->SetActive(false);
}

// The C++ remainder keeps the sign of idx: with 8 slots, -1 % 8 is -1, which becomes slot 7. An
// empty pool returns 0 to avoid dividing by zero, and ChildItem then answers null.
int RecyclingListView::WrapChildIndex(int idx) const {
    const int len = PoolLength();
    if (len == 0) return 0;
    const int r = idx % len;
    return r < 0 ? r + len : r;
}

// ---- re-organising -----------------------------------------------------------------------

float RecyclingListView::ContentOffset() const {
    RectTransform* c = content();
    if (!c) return 0;
    const Vector2 p = windowSource == WindowSource::LocalPosition ? Vector2(c->transform()->localPosition())
                                                                  : c->anchoredPosition();
    // Landscape content moves left as the list advances, so x is negated to make the offset grow
    // in both orientations.
    return IsLandscape ? -p.x : p.y;
}

// At offset 1400 and pitch 665 the quotient 2.1 becomes 2, and one spare row makes the window
// start at 1. Pulling the content back past the start by less than one pitch still gives 0 before
// the subtraction, so it causes no shift.
int RecyclingListView::FirstWindowRow() const {
    const float pitch = RowHeight();
    const int first = pitch > 0 ? static_cast<int>(ContentOffset() / pitch) : 0;  // truncated toward zero
    return first - rowsAboveBelow;
}

void RecyclingListView::ReorganiseContent(bool clearContents, bool refreshed) {
    if (!scrollRect) scrollRect = GetComponent<engine::ScrollRect>();
    if (!scrollRect || !content()) return;
    // The jump to the start has to precede FirstWindowRow, which reads the content position.
    if (clearContents) {
        scrollRect->StopMovement();
        if (IsLandscape)
            scrollRect->setHorizontalNormalizedPosition(0);
        else
            scrollRect->setVerticalNormalizedPosition(1);
    }
    const bool rebuilt = CheckChildItems();
    const int len = PoolLength();
    if (len == 0) return;
    const int first = FirstWindowRow();
    // Once the window has moved by the pool length or more, no slot holds a row that is still
    // wanted, so shifting would save nothing. A rebuilt pool has no valid rows to keep either.
    const bool full = rebuilt || clearContents || std::abs(first - sourceDataRowStart) >= len;
    if (full) {
        if (staggeredRefill)
            beginReveal(first, refreshed);
        else
            refillAll(first);
    } else if (first != sourceDataRowStart) {
        shiftWindow(first);
    }
}

void RecyclingListView::refillAll(int first) {
    // The window fields are set before the fills, so an ItemCallback that calls GetRowItem already
    // sees the new window.
    childBufferStart = 0;
    sourceDataRowStart = first;
    const int len = PoolLength();
    for (int i = 0; i < len; ++i) UpdateChild(ChildItem(i), first + i);
    OnFullRefill();
}

// Reuses the slots that left one edge for the rows entering at the other. With 5 slots, start slot
// 0 and rows -1 to 3, a move to first = 1 puts row 4 in slot 0 and row 5 in slot 1, and the start
// slot becomes 2. The caller guarantees a move shorter than the pool, so no slot is filled twice.
void RecyclingListView::shiftWindow(int first) {
    const int len = PoolLength();
    const int diff = first - sourceDataRowStart;
    if (diff > 0) {
        for (int i = 1; i <= diff; ++i)
            UpdateChild(ChildItem(WrapChildIndex(childBufferStart + len - 1 + i)),
                        sourceDataRowStart + len - 1 + i);
    } else {
        for (int i = 1; i <= -diff; ++i)
            UpdateChild(ChildItem(WrapChildIndex(childBufferStart - i)), sourceDataRowStart - i);
    }
    // The remainder keeps the sign of the dividend: the start may be negative.
    childBufferStart = (childBufferStart + diff) % len;
    // Both start fields change only after the loops, whose slot and row sums are relative to the
    // old window.
    sourceDataRowStart = first;
}

// ---- the staggered reveal ----------------------------------------------------------------

void RecyclingListView::beginReveal(int first, bool atOnce) {
    // Only one reveal may run, since the progress fields are shared; the new one starts over from
    // slot 0.
    if (revealing_) StopCoroutine(revealRoutine_);
    setScrollBlock(true);
    childBufferStart = 0;
    sourceDataRowStart = first;
    revealing_ = true;
    revealFirst_ = first;
    revealNext_ = 0;
    // The progress fields are already set, so finishReveal can fill all slots in this call when no
    // coroutine is wanted or the object is inactive.
    if (atOnce || !isActiveAndEnabled()) {
        finishReveal();
        return;
    }
    revealRoutine_ = StartCoroutine(revealRows());
}

void RecyclingListView::revealSlot(int k) {
    // Addressed by data row, so a shift of the window during the reveal keeps every slot right.
    const int row = revealFirst_ + k;
    // Rows that a shift pushed out of the window are skipped, and rows it brought in were filled
    // by shiftWindow. If the reveal began at row -1 and the window now starts at 1, k = 0 is
    // skipped while k = 3 fills row 2.
    if (row < sourceDataRowStart || row >= sourceDataRowStart + PoolLength()) return;
    UpdateChild(ChildItem(WrapChildIndex(childBufferStart + row - sourceDataRowStart)), row);
}

// Continues from revealNext_, so slots already revealed are not filled twice. The coroutine
// arrives here with none left, and the call then only ends the reveal, lifts the block and reports
// the refill.
void RecyclingListView::finishReveal() {
    while (revealNext_ < PoolLength()) revealSlot(revealNext_++);
    revealing_ = false;
    setScrollBlock(false);
    OnFullRefill();
}

engine::Routine RecyclingListView::revealRows() {
    while (revealNext_ < PoolLength()) {
        revealSlot(revealNext_++);
        // The wait follows the last slot too, so 8 slots at 0.125 seconds keep the block up for
        // about one second. Slots for rows outside the data take their turn as well.
        co_await engine::WaitForSeconds{staggerInterval};
    }
    finishReveal();
    co_await engine::NextFrame{};
}

void RecyclingListView::setScrollBlock(bool on) {
    if (GameObject* block = scrollBlock.get()) block->SetActive(on);
}

// ---- filling one slot --------------------------------------------------------------------

void RecyclingListView::reportMissingCallback() const {
    switch (missingCallbackReport) {
        case MissingCallbackReport::NullThenWarning:
            Log::Warning("ItemCallback is null");
            [[fallthrough]];
        case MissingCallbackReport::Warning:
            Log::Warning(listName + " is missing an ItemCallback, cannot function");
            break;
        case MissingCallbackReport::Silent:
            break;
    }
}

// Rows run down the negative y axis, or along positive x in landscape. By pivot, a 505 x 650
// template with a centred pivot starts at (252.5, -325), and row 2 at pitch 665 lies at y = -1655.
void RecyclingListView::placeRow(RecyclingListViewItem* child, int rowIdx) const {
    RectTransform* rt = child->rectTransform();
    if (!rt) return;
    const float along = static_cast<float>(rowIdx) * RowHeight();
    if (rowPlacement == RowPlacement::TopLeft) {
        rt->setAnchoredPosition(IsLandscape ? Vector2(along, 0) : Vector2(0, -along));
        return;
    }
    const Rect r = rt->rect();
    const Vector2 pivot = rt->pivot();
    Vector2 p(pivot.x * r.width, -(1 - pivot.y) * r.height);
    if (IsLandscape)
        p.x += along;
    else
        p.y -= along;
    rt->setAnchoredPosition(p);
}

// The row is placed and told its index before ItemCallback runs, and activated last, so it appears
// with its new content. Without a callback the object keeps its position and active state.
void RecyclingListView::UpdateChild(RecyclingListViewItem* child, int rowIdx) {
    if (!child) return;
    if (rowIdx < 0 || rowIdx >= rowCount) {
        child->gameObject()->SetActive(false);
        return;
    }
    if (!ItemCallback) {
        reportMissingCallback();
        return;
    }
    placeRow(child, rowIdx);
    child->NotifyCurrentAssignment(this, rowIdx);
    ItemCallback(child, rowIdx);
    child->gameObject()->SetActive(true);
}

// Padding lies only between rows: 3 rows of 650 with padding 15 give 1980.
void RecyclingListView::UpdateContentHeight() {
    RectTransform* c = content();
    if (!c) return;
    const float length =
        ItemExtent() * static_cast<float>(rowCount) + RowPadding * static_cast<float>(rowCount - 1);
    c->SetSizeWithCurrentAnchors(
        IsLandscape ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, length);
}

// ---- queries -----------------------------------------------------------------------------

float RecyclingListView::ItemExtent() const {
    return IsLandscape ? itemWidth : itemHeight;
}

float RecyclingListView::RowHeight() const {
    return ItemExtent() + RowPadding;
}

float RecyclingListView::ViewportHeight() const {
    engine::ScrollRect* s = scrollRect.get();
    if (!s) return 0;
    const Rect r = s->viewport()->rect();
    return IsLandscape ? r.width : r.height;
}

// Returns 1 at the start and 0 at the end. For 10 rows of 650 with padding 15 the content is 6635;
// in a viewport of 1000, row 5 has its centre at 3657.5 and its top edge at 3157.5, giving about
// 0.44. Row 9 would run past the end, so its top is pulled back to 5635 and the result is 0.
float RecyclingListView::GetRowScrollPosition(int row) const {
    RectTransform* c = content();
    if (!c) return 0;
    const Rect cr = c->rect();
    const float contentLength = IsLandscape ? cr.width : cr.height;
    const float viewport = ViewportHeight();
    // Equal lengths leave no scroll range to interpolate over.
    if (contentLength == viewport) return 0;
    const float centre = (static_cast<float>(row) + 0.5f) * RowHeight();
    float top = std::max(0.0f, centre - viewport / 2);
    if (top + viewport > contentLength) top = std::max(0.0f, top - (top + viewport - contentLength));
    return engine::math::InverseLerp(contentLength - viewport, 0, top);
}

RecyclingListViewItem* RecyclingListView::GetRowItem(int row) const {
    if (!childItems) return nullptr;
    const int len = PoolLength();
    // A row past the data is refused even inside the window, because its slot is inactive and may
    // hold an older row's content.
    if (row < sourceDataRowStart || row >= sourceDataRowStart + len || row >= rowCount) return nullptr;
    return ChildItem(WrapChildIndex(childBufferStart + row - sourceDataRowStart));
}

// Without a scroll view these accessors read 0, and the setters do nothing.
float RecyclingListView::VerticalNormalizedPosition() const {
    return scrollRect ? scrollRect->verticalNormalizedPosition() : 0;
}
void RecyclingListView::VerticalNormalizedPosition(float v) {
    if (scrollRect) scrollRect->setVerticalNormalizedPosition(v);
}
float RecyclingListView::HorizontalNormalizedPosition() const {
    return scrollRect ? scrollRect->horizontalNormalizedPosition() : 0;
}
void RecyclingListView::HorizontalNormalizedPosition(float v) {
    if (scrollRect) scrollRect->setHorizontalNormalizedPosition(v);
}

}  // namespace Tolvyn::UI
