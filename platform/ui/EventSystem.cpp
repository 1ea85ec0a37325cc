/*
 * Turns the polled mouse or first touch into down, move and up transitions and sends them to
 * handler components found from a raycast. PointerDown chooses the press, click and drag handlers
 * once and keeps them until PointerUp clears them, so a drag keeps its target wherever the pointer
 * goes. Moves and releases are ignored unless a press is active. While any touch exists the mouse
 * is not read.
 */
#include "platform/ui/EventSystem.h"

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PointerRouting.h"
#include "platform/ui/UI.h"

namespace engine {

namespace {
struct EventSystemState {
    Ref<EventSystem> current;
};
// Null when no engine is current, so callers must check before using the state.
EventSystemState* state() {
    Engine* e = Engine::current();
    return e ? &e->service<EventSystemState>() : nullptr;
}
// Handlers are held as Component and called through an interface; the result is null when the
// component does not implement it.
template <class I>
I* as(Component* c) {
    return c ? dynamic_cast<I*>(c) : nullptr;
}
}  // namespace

EventSystem* EventSystem::current() {
    EventSystemState* s = state();
    return s ? s->current.get() : nullptr;
}

void EventSystem::OnEnable() {
    // The first system enabled stays current; enabling a second one does not displace it.
    if (EventSystemState* s = state(); s && !s->current) s->current = this;
}

void EventSystem::OnDisable() {
    if (EventSystemState* s = state(); s && s->current.get() == this) s->current.reset();
    CancelPointer();
}

void EventSystem::CancelPointer() {
    if (!pressed_) return;
    clickHandler_.reset();  // no click from a cancelled press
    PointerUp(data_.position);
}

void EventSystem::Update() {
    Process();
}

void EventSystem::Process() {
    if (Input::touchCount() > 0) {
        const Touch t = Input::GetTouch(0);
        switch (t.phase) {
            case TouchPhase::Began:
                // PointerDown would cancel the running press, so a touch that begins during one
                // only moves it.
                if (pressed_)
                    PointerMove(t.position);
                else
                    PointerDown(t.position, t.fingerId);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                // Starts the press here if its Began phase was not processed, for example when
                // this component was enabled with the finger already down.
                if (!pressed_) PointerDown(t.position, t.fingerId);
                PointerMove(t.position);
                break;
            case TouchPhase::Ended:
                if (pressed_) PointerUp(t.position);
                break;
            case TouchPhase::Canceled:
                CancelPointer();
                break;
        }
        return;
    }
    const Vector2 p = Input::mousePosition();
    if (Input::GetMouseButtonDown(0) && !pressed_) PointerDown(p, -1);
    if (pressed_ && Input::GetMouseButton(0)) PointerMove(p);
    // Also releases when the button is merely no longer held, so a missed button-up does not leave
    // the press stuck.
    if (pressed_ && (Input::GetMouseButtonUp(0) || !Input::GetMouseButton(0))) PointerUp(p);
}

void EventSystem::PointerDown(const Vector2& p, int pointerId) {
    CancelPointer();
    data_ = PointerEventData{};
    data_.position = data_.pressPosition = p;
    data_.pointerId = pointerId;
    Graphic* hit = UI::Raycast(p);
    GameObject* target = hit ? hit->gameObject() : nullptr;
    data_.pointerEnter = target;
    pressed_ = true;
    dragging_ = false;

    Component* down = FindPointerHandler<IPointerDownHandler>(target);
    Component* click = FindPointerHandler<IPointerClickHandler>(target);
    // A target with only a click handler takes the press too, which gives PointerUp something to
    // match the click against.
    Component* press = down ? down : click;
    // Pressing anything but the field being edited ends that edit.
    if (InputField* f = UI::focusedInputField(); f && static_cast<Component*>(f) != press)
        f->DeactivateInputField();
    downHandler_ = press;
    clickHandler_ = click;
    dragHandler_ = FindPointerHandler<IDragHandler>(target);
    if (auto* h = as<IPointerDownHandler>(down)) h->OnPointerDown(data_);
}

void EventSystem::Scroll(const Vector2& p, const Vector2& delta) {
    Graphic* hit = UI::Raycast(p);
    GameObject* target = hit ? hit->gameObject() : nullptr;
    auto* h = as<IScrollHandler>(FindPointerHandler<IScrollHandler>(target));
    if (!h) return;
    PointerEventData e;
    e.position = e.pressPosition = p;
    e.pointerEnter = target;
    e.scrollDelta = delta;
    h->OnScroll(e);
}

void EventSystem::PointerMove(const Vector2& p) {
    if (!pressed_) return;
    data_.delta = p - data_.position;
    data_.position = p;
    Component* drag = dragHandler_.get();
    if (!drag) return;
    if (!dragging_) {
        // Measured from the press point, not the last position, so slow movement adds up: three
        // moves of 4 pixels in one direction make 12 and pass the default threshold of 10.
        if (glm::length(p - data_.pressPosition) < dragThreshold_) return;
        dragging_ = true;
        data_.dragging = true;
        // The press turns into a drag: a press handler other than the dragged one is released.
        if (Component* press = downHandler_.get(); press && press != drag) {
            if (auto* up = as<IPointerUpHandler>(press)) up->OnPointerUp(data_);
            downHandler_.reset();
        }
        // Cleared even when the dragged component is also the click handler, so a drag does not
        // end in a click.
        clickHandler_.reset();
        if (auto* b = as<IBeginDragHandler>(drag)) b->OnBeginDrag(data_);
    }
    if (auto* d = as<IDragHandler>(drag)) d->OnDrag(data_);
}

void EventSystem::PointerUp(const Vector2& p) {
    if (!pressed_) return;
    data_.delta = p - data_.position;
    data_.position = p;
    // Cleared before any handler runs, so a handler that cancels the pointer returns at once
    // instead of releasing twice.
    pressed_ = false;
    Component* press = downHandler_.get();
    if (auto* up = as<IPointerUpHandler>(press)) up->OnPointerUp(data_);
    if (!dragging_ && press) {
        Graphic* hit = UI::Raycast(p);
        data_.pointerEnter = hit ? hit->gameObject() : nullptr;
        Component* under = FindPointerHandler<IPointerClickHandler>(data_.pointerEnter);
        // The release must land on the component that took the press, and the click must not have
        // been dropped by CancelPointer, which empties clickHandler_.
        if (under && under == press && under == clickHandler_.get())
            if (auto* c = as<IPointerClickHandler>(under)) c->OnPointerClick(data_);
    }
    if (dragging_) {
        if (auto* e = as<IEndDragHandler>(dragHandler_.get())) e->OnEndDrag(data_);
    }
    dragging_ = false;
    data_.dragging = false;
    downHandler_.reset();
    clickHandler_.reset();
    dragHandler_.reset();
}

}  // namespace engine
