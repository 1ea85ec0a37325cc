/*
 * Gathers the graphics under each root canvas into batches sorted back to front, and serves both
 * drawing and hit-testing from that order. DrawList reads it forwards, while Raycast and
 * RaycastAll read it backwards, so what is drawn last is hit first. The batches are rebuilt on
 * every call, so changes to the hierarchy need no invalidation. Click builds on Raycast, and the
 * focused input field is held by the current engine.
 */
#include "platform/ui/UI.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/PointerRouting.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace engine {

namespace {
struct FocusState {
    Ref<InputField> focused;
};

// One drawing batch: the graphics under one sorting canvas, in hierarchy order.
struct Batch {
    const Canvas* canvas;
    std::vector<Graphic*> graphics;
};

// Depth first, parent before children. current is an index because push_back may move the batches,
// and it is passed by value so that siblings after a nested sorting canvas go back to the outer
// batch.
void collect(GameObject* go, std::vector<Batch>& batches, size_t current) {
    if (!go->activeInHierarchy()) return;
    if (const Canvas* c = go->GetComponent<Canvas>()) {
        // A disabled canvas hides its whole subtree, nested canvases included.
        if (!c->enabled()) return;
        if (c->overrideSorting() && !c->isRootCanvas()) {
            batches.push_back({c, {}});
            current = batches.size() - 1;
        }
    }
    for (Graphic* g : go->GetComponents<Graphic>())
        if (g->isActiveAndEnabled()) batches[current].graphics.push_back(g);
    for (Transform* child : go->transform()->children()) collect(child->gameObject(), batches, current);
}

std::vector<Batch> batchesBackToFront() {
    std::vector<Batch> batches;
    for (Canvas* c : Canvas::ActiveCanvases()) {
        // Nested canvases are reached by collect from their root; starting from them here as well
        // would list their graphics twice.
        if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        batches.push_back({c, {}});
        collect(c->gameObject(), batches, batches.size() - 1);
    }
    // Stability keeps creation order on ties and puts a nested batch after its parent's when their
    // orders are equal. Roots of order 0 and 3, with a nested canvas of order 5 under the first,
    // come out as 0, 3, 5.
    std::stable_sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) {
        return a.canvas->sortingOrder() < b.canvas->sortingOrder();
    });
    return batches;
}

// Starts at the graphic's own object and goes up to the scene root, past any sorting canvas, so a
// nested canvas is still cut by masks above it.
bool insideMasks(const Graphic* g, const Vector2& p) {
    for (const Transform* t = g->transform(); t; t = t->parent()) {
        for (RectMask2D* m : t->gameObject()->GetComponents<RectMask2D>())
            if (m->enabled() && !m->Contains(p)) return false;
    }
    return true;
}

// The walk up through the masks comes last, only for graphics that already hold the point.
bool hittable(const Graphic* g, const Vector2& p) {
    return g->raycastTarget() && CanvasGroup::EffectiveBlocksRaycasts(g->gameObject()) && g->Raycast(p) &&
           insideMasks(g, p);
}
}  // namespace

std::vector<Graphic*> UI::RaycastAll(const Vector2& p) {
    std::vector<Graphic*> out;
    const std::vector<Batch> batches = batchesBackToFront();
    for (auto b = batches.rbegin(); b != batches.rend(); ++b)
        for (auto g = b->graphics.rbegin(); g != b->graphics.rend(); ++g)
            if (hittable(*g, p)) out.push_back(*g);
    return out;
}

Graphic* UI::Raycast(const Vector2& p) {
    const std::vector<Batch> batches = batchesBackToFront();
    for (auto b = batches.rbegin(); b != batches.rend(); ++b)
        for (auto g = b->graphics.rbegin(); g != b->graphics.rend(); ++g)
            if (hittable(*g, p)) return *g;
    return nullptr;
}

GameObject* UI::Click(const Vector2& p) {
    Graphic* hit = Raycast(p);
    GameObject* target = hit ? hit->gameObject() : nullptr;
    Component* handler = FindPointerHandler<IPointerClickHandler>(target);
    // Runs before the check for a missing handler, so a click that finds none ends the edit too,
    // and an old edit is over before the new handler runs.
    if (InputField* f = focusedInputField(); f && static_cast<Component*>(f) != handler)
        f->DeactivateInputField();
    if (!handler) return nullptr;
    PointerEventData e;
    e.position = e.pressPosition = p;
    e.pointerEnter = target;
    // Read before the call, so the handler is not touched after its own callback has run.
    GameObject* taker = handler->gameObject();
    dynamic_cast<IPointerClickHandler*>(handler)->OnPointerClick(e);
    return taker;
}

Vector2 UI::ScreenCenter(const GameObject* go) {
    // The mean of the four corners is the centre even for a rotated rectangle. The const_cast is
    // needed because RectOf may add a RectTransform; go must not be null.
    const auto c = RectOf(const_cast<GameObject*>(go))->GetWorldCorners();
    return Vector2((c[0] + c[1] + c[2] + c[3]) * 0.25f);
}

GameObject* UI::ClickObject(const GameObject* go) {
    return Click(ScreenCenter(go));
}

std::vector<UIDrawItem> UI::DrawList() {
    std::vector<UIDrawItem> out;
    for (const Batch& b : batchesBackToFront()) {
        for (Graphic* g : b.graphics) {
            UIDrawItem item;
            item.graphic = g;
            item.canvas = b.canvas;
            item.corners = g->rectTransform()->GetWorldCorners();
            item.color = g->color();
            item.color.a = g->drawnAlpha();
            // A selectable shows its disabled state on its target graphic.
            for (Selectable* sel : g->gameObject()->GetComponents<Selectable>())
                if (sel->targetGraphic() == g && !sel->IsInteractable()) item.color.a *= sel->disabledAlpha();
            for (const Transform* t = g->transform(); t; t = t->parent()) {
                for (RectMask2D* m : t->gameObject()->GetComponents<RectMask2D>()) {
                    if (!m->enabled()) continue;
                    const Rect r = RectOf(m->gameObject())->worldRect();
                    if (!item.clipped) {
                        item.clipRect = r;
                        item.clipped = true;
                    } else {
                        // Nested masks intersect: x ranges 0 to 100 and 50 to 200 leave 50 to 100.
                        // Ranges 0 to 40 and 60 to 100 do not meet, so x1 - x0 is -20 and the
                        // width is held at 0; the item stays in the list.
                        const float x0 = std::max(item.clipRect.xMin(), r.xMin());
                        const float y0 = std::max(item.clipRect.yMin(), r.yMin());
                        const float x1 = std::min(item.clipRect.xMax(), r.xMax());
                        const float y1 = std::min(item.clipRect.yMax(), r.yMax());
                        item.clipRect = Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
                    }
                }
            }
            out.push_back(item);
        }
    }
    return out;
}

void UI::UpdateLayout() {
    Canvas::ForceUpdateCanvases();
}

InputField* UI::focusedInputField() {
    Engine* e = Engine::current();
    // Without a current engine there is no focus to report, and the setter below does nothing.
    return e ? e->service<FocusState>().focused.get() : nullptr;
}

void UI::setFocusedInputField(InputField* f) {
    if (Engine* e = Engine::current()) e->service<FocusState>().focused = f;
}

GameObject* UI::CreateObject(const std::string& name, Transform* parent) {
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<RectTransform>();
    return go;
}

GameObject* UI::CreateObject(const std::string& name, RectTransform* parent) {
    return CreateObject(name, parent ? parent->transform() : nullptr);
}

GameObject* UI::CreateCanvas(const std::string& name, int sortingOrder) {
    // The cast picks the Transform overload; a bare nullptr would be ambiguous between the two.
    GameObject* go = CreateObject(name, static_cast<Transform*>(nullptr));
    go->AddComponent<Canvas>()->setSortingOrder(sortingOrder);
    go->AddComponent<CanvasScaler>();
    return go;
}

// Not a pure lookup: an object without a RectTransform gains one. Null gives null.
RectTransform* UI::RectOf(GameObject* go) {
    if (!go) return nullptr;
    if (auto* rt = go->GetComponent<RectTransform>()) return rt;
    return go->AddComponent<RectTransform>();
}

}  // namespace engine
