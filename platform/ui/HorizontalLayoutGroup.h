#pragma once
// Lays out its children in a row (see LayoutGroup.h).

#include "platform/ui/LayoutGroup.h"

namespace engine {

class HorizontalLayoutGroup : public LayoutGroup {
public:
    int mainAxis() const override { return 0; }
};

}  // namespace engine
