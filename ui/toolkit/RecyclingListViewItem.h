#pragma once
// Base of the component that a pooled row object of a RecyclingListView carries. The list tells
// the row which data row it shows (NotifyCurrentAssignment) just before the screen's fill
// callback runs; concrete rows derive from it and add their own elements.

#include "platform/core/Component.h"

namespace engine {
class RectTransform;
}

namespace Tolvyn::UI {

class RecyclingListView;

class RecyclingListViewItem : public engine::Component {
public:
    /// The list that last assigned this row (null before the first assignment or once it is gone).
    RecyclingListView* ParentList() const { return parentList.get(); }
    /// The data row shown (-1 before the first assignment).
    int CurrentRow() const { return currentRow; }
    void NotifyCurrentAssignment(RecyclingListView* v, int row);

    /// The row's layout rectangle: looked up when the row is created and again whenever missing.
    engine::RectTransform* rectTransform();

    void Awake() override;

protected:
    engine::Ref<RecyclingListView> parentList;
    int currentRow = -1;

private:
    engine::Ref<engine::RectTransform> rectTransform_;
};

}  // namespace Tolvyn::UI
