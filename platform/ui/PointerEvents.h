#pragma once
// Pointer events of the interface and the interfaces of the components that take them.
// A component implements the interfaces it handles; the event system sends each event to the
// nearest handler on the hit object or above it (UI::Click, EventSystem).
//
// Order for one press: down (to the nearest down handler); if the pointer then moves beyond
// the drag threshold and a drag handler is found, begin drag / drag / end drag go to it and no
// click follows; otherwise up, then click to the nearest click handler when the release hits
// the same handler that took the press.

#include "platform/core/Math.h"

namespace engine {

class GameObject;

struct PointerEventData {
    Vector2 position{0, 0};              // screen pixels, lower left origin
    Vector2 pressPosition{0, 0};         // where the press began
    Vector2 delta{0, 0};                 // movement since the previous event
    int pointerId = 0;                   // -1 mouse, else touch finger id
    GameObject* pointerEnter = nullptr;  // object hit by the last hit-test
    bool dragging = false;
    Vector2 scrollDelta{0, 0};  // wheel steps (x right, y up) of a scroll event
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& e) = 0;
};
/// The mouse wheel over the object (EventSystem::Scroll).
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(const PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& e) = 0;
};

}  // namespace engine
