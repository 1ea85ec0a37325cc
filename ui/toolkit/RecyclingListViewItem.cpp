/*
 * Records which list and data row a pooled row object currently stands for, and caches the row's
 * rectangle so that repeated layout calls skip the component lookup.
 */
#include "ui/toolkit/RecyclingListViewItem.h"

#include "platform/ui/RectTransform.h"
#include "ui/toolkit/RecyclingListView.h"

namespace Tolvyn::UI {

void RecyclingListViewItem::NotifyCurrentAssignment(RecyclingListView* v, int row) {
    parentList = v;
    currentRow = row;
}

engine::RectTransform* RecyclingListViewItem::rectTransform() {
    if (!rectTransform_) rectTransform_ = GetComponent<engine::RectTransform>();
    return rectTransform_.get();
}

void RecyclingListViewItem::Awake() {
    rectTransform_ = GetComponent<engine::RectTransform>();
}

}  // namespace Tolvyn::UI
