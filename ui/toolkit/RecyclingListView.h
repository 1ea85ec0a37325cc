#pragma once
// A scrolling list that shows any number of data rows with a small, fixed pool of row objects.
//
// The list sits on the object of an engine ScrollRect and pools row objects under its content.
// The screen that owns the list sets ItemCallback (fills one row object with one data row) and
// then RowCount; the list knows nothing about the data. As the content scrolls, only the rows
// that enter the window are filled again.
//
// Pool: rows for max(viewport extent, PreAllocHeight) plus rowsAboveBelow spare rows beyond each
// edge, used as a ring buffer: slot childBufferStart shows data row sourceDataRowStart, the next
// slots (wrapped) the next rows. The window starts rowsAboveBelow rows above the first visible
// row, so it is -1 at the very top; slots showing rows outside [0, RowCount) are inactive. The
// pool is built on the first re-organise, grows when the build extent grows and never shrinks;
// DestroyAll drops it so the next re-organise builds it from the current template.
//
// Layout: the content is anchored at the top of the viewport (portrait, rows run downwards) or at
// its left (IsLandscape, rows run rightwards); row templates are anchored at the top left of the
// content. With windowSource LocalPosition the window is read from the content's local position,
// which equals its anchored position when the viewport's pivot is at its top left.
//
// Timing: re-fills run when called (RowCount, Refresh, DestroyAll + re-organise) and in the
// scroll view's value-changed report (its LateUpdate). With staggeredRefill a full re-fill
// reveals the rows one slot per staggerInterval seconds of game time while scrollBlock (an
// overlay that blocks touches) is active; a later full re-fill replaces one in progress, a list
// disabled during one completes it at once when enabled again, and a list whose object is
// inactive fills at once. Game thread only.
//
// The lists of the screens are thin subclasses: they set the template (path or builder), the row
// extents and the extras below in their creation hook (their Awake, then RecyclingListView::Awake),
// and may re-read their orientation in OnEnable.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "ui/toolkit/RecyclingListViewItem.h"

namespace engine {
class GameObject;
class RectTransform;
class ScrollRect;
class Transform;
}  // namespace engine

namespace Tolvyn::UI {

class RecyclingListView : public engine::Component {
public:
    /// Fills one row object with one data row.
    using ItemDelegate = std::function<void(RecyclingListViewItem* item, int rowIndex)>;
    /// Builds one row object under `parent` and returns its root.
    using ItemBuilder = std::function<engine::GameObject*(engine::Transform* parent)>;

    /// Where the window's first row is read from: the content's anchored or local position.
    enum class WindowSource { AnchoredPosition, LocalPosition };
    /// How a row object is placed: its top left at the row's top left, or by the template's
    /// pivot (for templates whose pivot is not at their top left).
    enum class RowPlacement { TopLeft, Pivot };
    /// What a fill without ItemCallback logs: the warning "<listName> is missing an ItemCallback,
    /// cannot function", the same preceded by "ItemCallback is null", or nothing.
    enum class MissingCallbackReport { Warning, NullThenWarning, Silent };

    // ---- settings (set at creation, by the screen template or by a subclass) --------------
    /// Rows run left to right and the list scrolls horizontally.
    bool IsLandscape = false;
    /// Gap between two rows, in layout units.
    float RowPadding = 15;
    /// Minimum extent for which row objects are built.
    float PreAllocHeight = 0;
    /// Resource path of the row template (used when itemBuilder is empty).
    std::string itemLoaderPath;
    /// Builder of the row template; when set it is used instead of itemLoaderPath.
    ItemBuilder itemBuilder;
    /// Extent of one row along the vertical axis (portrait pitch) and the horizontal one.
    float itemHeight = 650;
    float itemWidth = 505;
    /// Spare rows kept ready beyond each edge of the viewport.
    int rowsAboveBelow = 1;
    WindowSource windowSource = WindowSource::AnchoredPosition;
    RowPlacement rowPlacement = RowPlacement::TopLeft;
    bool staggeredRefill = false;
    float staggerInterval = 0.125f;
    /// Overlay shown while a staggered re-fill runs (may be absent).
    engine::Ref<engine::GameObject> scrollBlock;
    /// Name used in the list's log lines.
    std::string listName = "RecyclingListView";
    MissingCallbackReport missingCallbackReport = MissingCallbackReport::Warning;

    /// The screen's fill function; set it before RowCount.
    ItemDelegate ItemCallback;

    // ---- data rows --------------------------------------------------------------------
    int RowCount() const { return rowCount; }
    /// Same value: nothing. Otherwise stores the count, sizes the content and re-fills from the
    /// start (a staggered list reveals its rows unless the new count is 0).
    void RowCount(int value);

    // ---- operations (in the order subclasses may override them) --------------------------
    /// Full re-fill, back to the start.
    virtual void Refresh();
    /// Re-fills the rows rowStart .. rowStart + count - 1 that are in the window.
    virtual void Refresh(int rowStart, int count);
    /// Re-fills the slot that holds `item` with the row of that slot.
    virtual void Refresh(RecyclingListViewItem* item);
    /// RowCount = 0.
    virtual void Clear();
    /// Scrolls so that `row` is centred where the content allows (horizontally in landscape).
    virtual void ScrollToRow(int row);
    void Awake() override;
    /// Builds or grows the pool; returns whether it did.
    virtual bool CheckChildItems();
    void OnEnable() override;
    void OnDisable() override;
    virtual void OnScrollChanged(engine::Vector2 normalisedPosition);
    /// Brings the pool in line with the content position; clearContents stops the movement,
    /// jumps to the start and re-fills every slot.
    void ReorganiseContent(bool clearContents) { ReorganiseContent(clearContents, false); }
    /// As above; for a staggered list `refreshed` fills every slot at once without the reveal.
    virtual void ReorganiseContent(bool clearContents, bool refreshed);
    /// Fills one slot: rows outside [0, RowCount) deactivate the object.
    virtual void UpdateChild(RecyclingListViewItem* child, int rowIdx);
    /// Content length = item extent x rows + RowPadding x (rows - 1), along the scroll axis.
    virtual void UpdateContentHeight();
    virtual void DisableAllChildren();

    /// Destroys every pooled object and drops the pool.
    void DestroyAll();
    /// Builds one row from the template and sets itemHeight and itemWidth to its size; the row
    /// is kept (inactive) for the first pool slot.
    void ReadItemSizeFromTemplate();

    // ---- queries ----------------------------------------------------------------------
    /// Row extent along the scroll axis plus RowPadding.
    virtual float RowHeight() const;
    /// Extent of one row along the scroll axis (itemWidth in landscape, else itemHeight).
    virtual float ItemExtent() const;
    /// The viewport's width in landscape, else its height.
    float ViewportHeight() const;
    /// Normalised scroll position that centres `row` as far as the content allows.
    float GetRowScrollPosition(int row) const;
    /// The pooled object showing `row`, or null.
    RecyclingListViewItem* GetRowItem(int row) const;
    /// idx brought into [0, pool length).
    int WrapChildIndex(int idx) const;
    float VerticalNormalizedPosition() const;
    void VerticalNormalizedPosition(float v);
    float HorizontalNormalizedPosition() const;
    void HorizontalNormalizedPosition(float v);

    engine::ScrollRect* scrollView() const;
    bool HasPool() const { return childItems.has_value(); }
    /// Pool length (0 without a pool).
    int PoolLength() const { return childItems ? static_cast<int>(childItems->size()) : 0; }
    /// The pooled row in slot `slot` (null for an empty slot or without a pool).
    RecyclingListViewItem* ChildItem(int slot) const;
    int ChildBufferStart() const { return childBufferStart; }
    int SourceDataRowStart() const { return sourceDataRowStart; }
    float PreviousBuildHeight() const { return previousBuildHeight; }
    /// A staggered re-fill is in progress.
    bool IsRevealing() const { return revealing_; }

protected:
    /// Called after every full re-fill of the pool (the pool was (re)built, a clear was asked
    /// for, or the window jumped by the pool length or more).
    virtual void OnFullRefill() {}
    /// The content's position along the scroll axis, growing as the list scrolls on.
    float ContentOffset() const;
    /// First data row of the window for the current content position.
    int FirstWindowRow() const;

    int rowCount = 0;
    engine::Ref<engine::ScrollRect> scrollRect;
    std::optional<std::vector<engine::Ref<RecyclingListViewItem>>> childItems;
    int childBufferStart = 0;
    int sourceDataRowStart = 0;
    bool ignoreScrollChange = false;
    float previousBuildHeight = 0;

private:
    engine::RectTransform* content() const;
    RecyclingListViewItem* createRow();
    void refillAll(int first);
    void shiftWindow(int first);
    void placeRow(RecyclingListViewItem* child, int rowIdx) const;
    void reportMissingCallback() const;
    void beginReveal(int first, bool atOnce);
    void revealSlot(int k);
    void finishReveal();
    engine::Routine revealRows();
    void setScrollBlock(bool on);

    engine::EventToken scrollToken_ = 0;
    bool subscribed_ = false;
    engine::Ref<RecyclingListViewItem> spareRow_;  // measured template row, used for the first empty slot
    // A staggered re-fill in progress: its first data row and the next slot to fill.
    bool revealing_ = false;
    int revealFirst_ = 0;
    int revealNext_ = 0;
    engine::Coroutine revealRoutine_;
};

}  // namespace Tolvyn::UI
