#include "platform/ui/Canvas.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/ui/AspectRatioFitter.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/LayoutUtility.h"
#include "platform/ui/RectTransform.h"

namespace engine {

namespace {
const Canvas* canvasAbove(const Canvas& c) {
    const Transform* p = c.transform()->parent();
    return p ? p->gameObject()->GetComponentInParent<Canvas>() : nullptr;
}
}  // namespace

void Canvas::Awake() {
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
    rectTransform()->SyncTree();
}

RectTransform* Canvas::rectTransform() const {
    return GetComponent<RectTransform>();
}

bool Canvas::isRootCanvas() const {
    return canvasAbove(*this) == nullptr;
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* c = this;
    while (const Canvas* up = canvasAbove(*c)) c = up;
    return const_cast<Canvas*>(c);
}

const Canvas* Canvas::sortingCanvas() const {
    const Canvas* c = this;
    while (!c->overrideSorting_) {
        const Canvas* up = canvasAbove(*c);
        if (!up) break;
        c = up;
    }
    return c;
}

int Canvas::sortingOrder() const {
    return sortingOrder_;
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    if (root != this) return root->scaleFactor();
    if (const auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled())
        return scaler->ComputeScaleFactor();
    return scaleFactor_ > 0 ? scaleFactor_ : 1.0f;
}

Rect Canvas::pixelRect() const {
    return Rect(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

Vector2 Canvas::rootSize() const {
    const float sf = scaleFactor();
    return Vector2(static_cast<float>(Screen::width()) / sf, static_cast<float>(Screen::height()) / sf);
}

void Canvas::UpdateLayout() {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    // Layout groups and content fitters, then aspect fitters, parents first (a child's fit
    // depends on its parent's size), then the transforms.
    LayoutUtility::Rebuild(rt);
    for (auto* f : gameObject()->GetComponentsInChildren<AspectRatioFitter>()) {
        if (f->isActiveAndEnabled()) f->UpdateRect();
    }
    rt->SyncTree();
}

void Canvas::LateUpdate() {
    if (isRootCanvas()) UpdateLayout();
}

void Canvas::ForceUpdateCanvases() {
    Engine* e = Engine::current();
    if (!e) return;
    for (Canvas* c : e->FindObjectsOfType<Canvas>())
        if (c->isActiveAndEnabled() && c->isRootCanvas()) c->UpdateLayout();
}

}  // namespace engine
