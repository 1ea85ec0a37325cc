#pragma once
// Feeds the pointer (mouse button 0, or the first touch) into the interface once per frame, in
// Update: press → pointer down; moving more than dragThreshold pixels with a drag handler under
// the press → begin drag, drag, end drag (no click then); release → pointer up, and a click when
// the release hits the handler that took the press (see PointerEvents.h). One EventSystem in a
// scene is enough; a window backend sets the Input state before the frame.

#include "platform/core/Component.h"
#include "platform/ui/PointerEvents.h"

namespace engine {

class EventSystem : public Component {
public:
    static EventSystem* current();

    float dragThreshold() const { return dragThreshold_; }
    void setDragThreshold(float px) { dragThreshold_ = px; }

    /// Processes the pointer state of Input now (called from Update).
    void Process();
    /// Pointer transitions fed directly (what Process derives from Input).
    void PointerDown(const Vector2& p, int pointerId = -1);
    void PointerMove(const Vector2& p);
    void PointerUp(const Vector2& p);
    /// The wheel at a point: `delta` steps to the nearest scroll handler under it.
    void Scroll(const Vector2& p, const Vector2& delta);
    /// Drops a press in progress: pointer up and end of drag are sent, no click.
    void CancelPointer();
    bool pointerPressed() const { return pressed_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    float dragThreshold_ = 10;
    bool pressed_ = false;
    PointerEventData data_;
    Ref<Component> downHandler_;
    Ref<Component> clickHandler_;
    Ref<Component> dragHandler_;
    bool dragging_ = false;
};

}  // namespace engine
