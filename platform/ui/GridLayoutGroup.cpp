/*
 * Sizes and places children in a grid of equal cells. The column and row counts come from the
 * number of children and the constraint; the size calculation and the placement both build on
 * them. A flexible column count depends on the current width, so the width must be settled before
 * rows or height are computed.
 */
#include "platform/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/RectTransform.h"
#include "platform/ui/UI.h"

namespace engine {

namespace {
// Rounds up, so 7 children in lines of 3 need (7 + 2) / 3 = 3 lines.
int ceilDiv(int a, int b) {
    return b > 0 ? (a + b - 1) / b : 0;
}
}  // namespace

int GridLayoutGroup::columns() const {
    const int n = static_cast<int>(layoutChildren(false).size());
    if (n == 0) return 0;
    switch (constraint) {
        case Constraint::FixedColumnCount:
            return std::max(1, constraintCount);
        case Constraint::FixedRowCount:
            return ceilDiv(n, std::max(1, constraintCount));
        case Constraint::Flexible: {
            const float width = UI::RectOf(gameObject())->rect().width - padding.left - padding.right;
            const float pitch = cellSize.x + gridSpacing.x;
            // Cells need one gap fewer than their number, so a gap is added before dividing: width
            // 320 with cells of 100 and gaps of 10 gives 330 / 110 = 3. The 0.001 keeps rounding
            // from losing a column that fits exactly.
            int fit = pitch > 0 ? static_cast<int>(std::floor((width + gridSpacing.x + 0.001f) / pitch)) : n;
            return std::clamp(fit, 1, n);
        }
    }
    return 1;
}

int GridLayoutGroup::rows() const {
    const int n = static_cast<int>(layoutChildren(false).size());
    if (n == 0) return 0;
    if (constraint == Constraint::FixedRowCount) return std::max(1, constraintCount);
    return ceilDiv(n, columns());
}

LayoutSizes GridLayoutGroup::CalculateSizes(int axis) const {
    LayoutSizes s;
    const int n = static_cast<int>(layoutChildren(false).size());
    int count = 0;
    if (axis == 0) {
        // The current width may itself result from this size, so a flexible grid asks for a nearly
        // square shape instead: 10 children give 4 columns.
        if (constraint == Constraint::Flexible)
            count = n > 0 ? static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n)))) : 0;
        else
            count = columns();
    } else {
        count = rows();
    }
    const float cell = cellSize[axis], gap = gridSpacing[axis];
    const float pad = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
    s.min = s.preferred = pad + (count > 0 ? count * cell + (count - 1) * gap : 0.0f);
    // A flexible grid can wrap down to a single column, so one cell is its minimum width.
    if (axis == 0 && constraint == Constraint::Flexible) s.min = pad + (n > 0 ? cell : 0.0f);
    return s;
}

void GridLayoutGroup::SetLayout() {
    const auto children = layoutChildren(reverseArrangement);
    if (children.empty()) return;
    const int cols = columns();
    const int rws = rows();
    const int n = static_cast<int>(children.size());
    // Cells along the start axis before wrapping.
    const int perLine = startAxis == StartAxis::Horizontal ? cols : rws;
    // Only occupied cells count for alignment: 2 children in 5 fixed columns are aligned as a
    // block 2 cells wide.
    const int usedCols =
        startAxis == StartAxis::Horizontal ? std::min(cols, n) : ceilDiv(n, std::max(1, perLine));
    const int usedRows =
        startAxis == StartAxis::Horizontal ? ceilDiv(n, std::max(1, perLine)) : std::min(rws, n);
    const float blockW = usedCols * cellSize.x + (usedCols - 1) * gridSpacing.x;
    const float blockH = usedRows * cellSize.y + (usedRows - 1) * gridSpacing.y;
    const float x0 = StartOffset(0, blockW);
    const float y0 = StartOffset(1, blockH);
    for (int i = 0; i < n; ++i) {
        const int line = perLine > 0 ? i / perLine : 0;
        const int inLine = perLine > 0 ? i % perLine : i;
        const int col = startAxis == StartAxis::Horizontal ? inLine : line;
        const int row = startAxis == StartAxis::Horizontal ? line : inLine;
        SetChildAlongAxis(children[i], 0, x0 + col * (cellSize.x + gridSpacing.x), cellSize.x, true);
        SetChildAlongAxis(children[i], 1, y0 + row * (cellSize.y + gridSpacing.y), cellSize.y, true);
    }
}

}  // namespace engine
