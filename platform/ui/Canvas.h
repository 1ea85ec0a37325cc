#pragma once
// The root of an interface tree drawn over the screen (screen-space overlay).
//
// A root canvas (no canvas above it) drives the RectTransform of its own object: the rectangle
// is the screen size divided by the scale factor, its pivot at the centre of the screen, its
// scale the scale factor; everything below is laid out against it. The scale factor comes from
// a CanvasScaler on the same object when there is an enabled one, else from setScaleFactor.
//
// Canvases are drawn, and hit-tested, in ascending sortingOrder; a nested canvas belongs to its
// root unless it overrides the sorting. Within one canvas, hierarchy order decides: children
// after their parent, later siblings over earlier ones.
//
// Once per frame, in the engine's UILayout step (after every LateUpdate, before drawing), each
// active root canvas runs its tree's layout groups and fitters and writes the layout into the
// Transforms; UI::UpdateLayout does the same at once for every canvas, outside the frame (tests,
// screenshots). A disabled canvas is neither laid out nor drawn: headless runs that draw nothing
// disable their canvases to skip the layout work.

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Rect.h"

namespace engine {

class AspectRatioFitter;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
public:
    RenderMode renderMode() const { return renderMode_; }
    /// Only screen-space overlay is laid out and drawn by this engine; the others are kept as
    /// settings and treated as overlay.
    void setRenderMode(RenderMode m) { renderMode_ = m; }
    int sortingOrder() const;
    void setSortingOrder(int order) { sortingOrder_ = order; }
    /// A nested canvas with overrideSorting is drawn and hit-tested by its own sortingOrder.
    bool overrideSorting() const { return overrideSorting_; }
    void setOverrideSorting(bool on) { overrideSorting_ = on; }

    /// Layout units to pixels of the root canvas (from its CanvasScaler when there is one).
    float scaleFactor() const;
    /// Used when no enabled CanvasScaler sits on the root canvas object. Values <= 0 read as 1.
    void setScaleFactor(float f) { scaleFactor_ = f; }
    float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
    void setReferencePixelsPerUnit(float v) { referencePixelsPerUnit_ = v; }

    bool isRootCanvas() const;
    /// The root canvas of this one (itself when it is a root).
    Canvas* rootCanvas() const;
    /// The canvas whose sortingOrder orders this one: itself when root or overriding, else the
    /// sorting canvas of its parent canvas.
    const Canvas* sortingCanvas() const;
    /// Pixel rectangle of the canvas: the whole screen for a root canvas.
    Rect pixelRect() const;
    /// The rectangle a root canvas gives its object: screen size / scaleFactor (layout units).
    Vector2 rootSize() const;
    RectTransform* rectTransform() const;

    /// Runs fitters and writes the layout of every canvas tree.
    static void ForceUpdateCanvases();
    /// Fitters and layout sync for this canvas's tree only.
    void UpdateLayout();
    /// The active and enabled canvases of the running engine, in creation order.
    static std::vector<Canvas*> ActiveCanvases();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    /// The canvas on an ancestor's object (null for a root canvas), remembered until the
    /// hierarchy changes.
    const Canvas* canvasAbove() const;
    mutable const Canvas* above_ = nullptr;
    mutable uint64_t aboveEpoch_ = 0;
    // The aspect fitters of the tree, parents first, found again when the hierarchy changes.
    std::vector<Ref<AspectRatioFitter>> fitters_;
    uint64_t fittersEpoch_ = 0;

    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
    float scaleFactor_ = 1;
    float referencePixelsPerUnit_ = 100;
};

}  // namespace engine
