#pragma once
// Services of the interface over every canvas of the running engine: hit-testing, clicks,
// the draw order for the renderer, layout passes and helpers that build interface objects.
//
// Hit-testing (Raycast): among the graphics with raycastTarget that are active and enabled,
// under an enabled canvas, not inside a canvas group that stops raycasts, inside every
// RectMask2D above them, and whose rectangle holds the point, the top-most wins: the highest
// sorting order of its (sorting) canvas, then the latest in draw order (children after their
// parent, later siblings over earlier ones). Canvases of equal sorting order are drawn in the
// order they were created. The top-most graphic blocks everything below it.
//
// Click: the hit graphic's object and its ancestors are searched for the nearest click handler
// (Button, Toggle, InputField or any IPointerClickHandler); it gets the click. A selectable
// that is not interactable takes the click and ignores it. A click also ends the edit of a
// focused input field that is not the one clicked.

#include <array>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Rect.h"

namespace engine {

class Canvas;
class GameObject;
class Graphic;
class InputField;
class RectTransform;
class Transform;

struct UIDrawItem {
    Graphic* graphic = nullptr;
    const Canvas* canvas = nullptr;    // the sorting canvas
    std::array<Vector3, 4> corners{};  // screen pixels: lower left, upper left, upper right, lower right
    Color color;                       // alpha times the canvas groups' alpha (and the disabled
                                       // alpha of a non-interactable selectable on the same object)
    bool clipped = false;              // a RectMask2D applies
    Rect clipRect;                     // screen pixels, when clipped
};

class UI {
public:
    /// The top-most raycast target under the screen point (null if none).
    static Graphic* Raycast(const Vector2& screenPoint);
    /// Every raycast target under the point, top-most first.
    static std::vector<Graphic*> RaycastAll(const Vector2& screenPoint);
    /// Delivers a click at the point; returns the object whose handler took it (null if none,
    /// or if nothing was hit).
    static GameObject* Click(const Vector2& screenPoint);
    /// Click at the centre of an object's rectangle (what a tap on it does, including being
    /// blocked by whatever lies on top).
    static GameObject* ClickObject(const GameObject* go);
    /// The centre of an object's rectangle in screen pixels.
    static Vector2 ScreenCenter(const GameObject* go);

    /// Every drawn graphic, back to front.
    static std::vector<UIDrawItem> DrawList();
    /// Fitters and transform sync of every canvas at once (what the frame's UILayout step does),
    /// for use outside the frame: tests and screenshots.
    static void UpdateLayout();

    /// The input field being edited (null if none).
    static InputField* focusedInputField();
    static void setFocusedInputField(InputField* f);

    // Builders.
    /// A new object with a RectTransform (under `parent`, or a scene root).
    static GameObject* CreateObject(const std::string& name, Transform* parent = nullptr);
    static GameObject* CreateObject(const std::string& name, RectTransform* parent);
    /// A root canvas object with a RectTransform, a Canvas of this sorting order and a
    /// CanvasScaler (constant pixel size, factor 1).
    static GameObject* CreateCanvas(const std::string& name, int sortingOrder = 0);
    /// The RectTransform of an object, added when missing.
    static RectTransform* RectOf(GameObject* go);
};

}  // namespace engine
