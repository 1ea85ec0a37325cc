#pragma once
// Interface rectangles for tests: one made from its anchors, pivot, size and position, and a check
// of where one lies.

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Math.h"
#include "platform/core/Rect.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UI.h"

namespace testsupport {

/// A child rectangle of `parent`: anchors, pivot, size, anchored position.
inline engine::RectTransform* MakeRect(engine::RectTransform* parent, const std::string& name,
                                       engine::Vector2 amin, engine::Vector2 amax, engine::Vector2 pivot,
                                       engine::Vector2 size, engine::Vector2 pos) {
    engine::RectTransform* r = engine::UI::CreateObject(name, parent)->GetComponent<engine::RectTransform>();
    r->setAnchors(amin, amax);
    r->setPivot(pivot);
    r->setSizeDelta(size);
    r->setAnchoredPosition(pos);
    return r;
}

inline void ExpectRect(const engine::Rect& actual, float x0, float y0, float x1, float y1,
                       float tol = 1e-3f) {
    EXPECT_NEAR(actual.xMin(), x0, tol);
    EXPECT_NEAR(actual.yMin(), y0, tol);
    EXPECT_NEAR(actual.xMax(), x1, tol);
    EXPECT_NEAR(actual.yMax(), y1, tol);
}

}  // namespace testsupport
