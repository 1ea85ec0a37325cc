/*
 * Keeps the engine's enabled canvases in a registry and lays out the trees of the root ones.
 * OnEnable and OnDisable maintain the registry, whose layout step calls ForceUpdateCanvases, which
 * runs UpdateLayout on each active root. Nested canvases reach their root through canvasAbove,
 * whose cached answer is renewed when the hierarchy epoch changes.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>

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
// The active canvases of one engine, in creation order; it also installs the engine's layout
// step, which lays out the root canvases among them.
struct CanvasRegistry {
    std::vector<Canvas*> live;
    Engine* engine = nullptr;

    CanvasRegistry() : engine(Engine::current()) {
        if (engine) engine->setLayoutStep([] { Canvas::ForceUpdateCanvases(); });
    }
    ~CanvasRegistry() {
        if (engine) engine->setLayoutStep(nullptr);
    }
    CanvasRegistry(const CanvasRegistry&) = delete;
    CanvasRegistry& operator=(const CanvasRegistry&) = delete;

    void add(Canvas* c) {
        // Sorted by instance ID, so a canvas that is disabled and enabled again returns to its old
        // place instead of the end. Adding one twice has no effect.
        auto at = std::lower_bound(live.begin(), live.end(), c, [](const Canvas* a, const Canvas* b) {
            return a->GetInstanceID() < b->GetInstanceID();
        });
        if (at == live.end() || *at != c) live.insert(at, c);
    }
    void remove(Canvas* c) { std::erase(live, c); }
};
}  // namespace

const Canvas* Canvas::canvasAbove() const {
    const uint64_t epoch = Transform::hierarchyEpoch() + 1;  // 0 marks "never looked up"
    if (aboveEpoch_ != epoch) {
        // The search starts at the parent's object, so a canvas does not find itself.
        const Transform* p = transform()->parent();
        above_ = p ? p->gameObject()->GetComponentInParent<Canvas>() : nullptr;
        aboveEpoch_ = epoch;
    }
    return above_;
}

void Canvas::Awake() {
    // Layout needs a RectTransform on the canvas object; UpdateLayout returns early without one.
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
    rectTransform()->SyncTree();
}

void Canvas::OnEnable() {
    if (Engine* e = Engine::current()) e->service<CanvasRegistry>().add(this);
}

void Canvas::OnDisable() {
    if (Engine* e = Engine::current())
        if (auto* r = e->findService<CanvasRegistry>()) r->remove(this);
}

std::vector<Canvas*> Canvas::ActiveCanvases() {
    Engine* e = Engine::current();
    if (!e) return {};
    auto* r = e->findService<CanvasRegistry>();
    // Returns a copy, so the registry can change while a caller walks the result.
    return r ? r->live : std::vector<Canvas*>{};
}

RectTransform* Canvas::rectTransform() const {
    return GetComponent<RectTransform>();
}

bool Canvas::isRootCanvas() const {
    return canvasAbove() == nullptr;
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* c = this;
    while (const Canvas* up = c->canvasAbove()) c = up;
    return const_cast<Canvas*>(c);
}

const Canvas* Canvas::sortingCanvas() const {
    const Canvas* c = this;
    // Climbs until a canvas overrides its sorting or has none above it. An overriding canvas
    // halfway up therefore orders everything nested beneath it.
    while (!c->overrideSorting_) {
        const Canvas* up = c->canvasAbove();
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
    // A nested canvas takes the root's factor, so its own scaler and stored factor are ignored.
    if (root != this) return root->scaleFactor();
    if (const auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled())
        return scaler->ComputeScaleFactor();
    return scaleFactor_ > 0 ? scaleFactor_ : 1.0f;
}

Rect Canvas::pixelRect() const {
    return Rect(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

Vector2 Canvas::rootSize() const {
    // A 1920 by 1080 screen at factor 2 gives 960 by 540 layout units. The fallback to 1 in
    // scaleFactor keeps a stored factor of 0 out of this division.
    const float sf = scaleFactor();
    return Vector2(static_cast<float>(Screen::width()) / sf, static_cast<float>(Screen::height()) / sf);
}

void Canvas::UpdateLayout() {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    // Layout groups and content fitters, then aspect fitters, parents first (a child's fit
    // depends on its parent's size), then the transforms.
    LayoutUtility::Rebuild(rt);
    const uint64_t epoch = Transform::hierarchyEpoch() + 1;  // 0 marks "never looked up"
    if (fittersEpoch_ != epoch) {
        fitters_.clear();
        // Collected whether active or not, since switching is checked on each pass below.
        for (AspectRatioFitter* f : gameObject()->GetComponentsInChildren<AspectRatioFitter>(true))
            fitters_.emplace_back(f);
        fittersEpoch_ = epoch;
    }
    for (const Ref<AspectRatioFitter>& r : fitters_)
        if (AspectRatioFitter* f = r.get(); f && f->isActiveAndEnabled()) f->UpdateRect();
    // Comes last so that the transforms receive the sizes the groups and fitters have just set.
    rt->SyncTree();
}

void Canvas::ForceUpdateCanvases() {
    // Held weakly: a layout pass may enable, disable or destroy canvases.
    const std::vector<Canvas*> live = ActiveCanvases();
    const std::vector<Ref<Canvas>> held(live.begin(), live.end());
    // Each canvas is checked again just before its turn, because an earlier one's layout may have
    // changed it. Nested canvases are skipped, as their root's pass covers them.
    for (const Ref<Canvas>& r : held)
        if (Canvas* c = r.get(); c && c->isActiveAndEnabled() && c->isRootCanvas()) c->UpdateLayout();
}

}  // namespace engine
