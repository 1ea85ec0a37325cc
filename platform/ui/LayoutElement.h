#pragma once
// Overrides the sizes a layout group reads from an element: minimum, preferred and flexible
// (share of the extra space) per axis; a negative value means "not set". With ignoreLayout the
// element is left out of its parent's layout group altogether.

#include "platform/core/Component.h"

namespace engine {

class LayoutElement : public Component {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
};

}  // namespace engine
