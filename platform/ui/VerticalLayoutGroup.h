#pragma once
// Lays out its children in a column (see LayoutGroup.h).

#include "platform/ui/LayoutGroup.h"

namespace engine {

class VerticalLayoutGroup : public LayoutGroup {
public:
    int mainAxis() const override { return 1; }
};

}  // namespace engine
