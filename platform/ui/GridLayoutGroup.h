#pragma once
// Lays out its children in a grid of equal cells (cellSize, spacing apart, inside padding),
// filling rows left to right from the top (startAxis Horizontal) or columns top to bottom
// (Vertical). The number of columns is fixed (FixedColumnCount), derived from a fixed number of
// rows (FixedRowCount), or as many as fit the width (Flexible). The whole block is aligned by
// childAlignment; every child gets the cell size.

#include "platform/core/Math.h"
#include "platform/ui/LayoutGroup.h"

namespace engine {

class GridLayoutGroup : public LayoutGroup {
public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    enum class StartAxis { Horizontal, Vertical };

    Vector2 cellSize{100, 100};
    Vector2 gridSpacing{0, 0};
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;
    StartAxis startAxis = StartAxis::Horizontal;

    int mainAxis() const override { return startAxis == StartAxis::Horizontal ? 0 : 1; }
    LayoutSizes CalculateSizes(int axis) const override;
    void SetLayout() override;

    /// Columns and rows the current children take at the current width and height.
    int columns() const;
    int rows() const;
};

}  // namespace engine
