/*
 * Builds scene objects and interface elements by layering: text and image start from rect, button
 * from image and text, and slider from rect and several images. The names given to child objects
 * double as lookup keys, because label and the slider getters find their parts by those same
 * names. Renaming a child in a builder therefore means changing the matching getter as well.
 */
#include "ui/toolkit/SceneKit.h"

#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace ui::kit {

engine::GameObject* object(const std::string& name, engine::Transform* parent, const ObjectOptions& o) {
    engine::GameObject* go = engine::GameObject::Create(name, parent);
    go->transform()->setLocalPosition(o.pos);
    if (!o.active) go->SetActive(false);
    return go;
}

engine::GameObject* canvas(const std::string& name) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->AddComponent<engine::RectTransform>();
    go->AddComponent<engine::Canvas>();
    return go;
}

engine::GameObject* rect(const std::string& name, engine::Transform* parent, const RectOptions& o) {
    engine::GameObject* go = engine::GameObject::Create(name, parent);
    auto* rt = go->AddComponent<engine::RectTransform>();
    // Anchors and pivot are left at the rectangle's own defaults; the slider code, which needs
    // others, sets them after this returns.
    rt->setSizeDelta(o.size);
    rt->setAnchoredPosition(o.pos);
    if (!o.active) go->SetActive(false);
    return go;
}

engine::Text* text(const std::string& name, engine::Transform* parent, const std::string& value,
                   const TextOptions& o) {
    engine::GameObject* go = rect(name, parent, {.pos = o.pos, .size = o.size, .active = o.active});
    // With active = false, rect has already switched the object off, so the text component joins
    // an inactive object.
    auto* t = go->AddComponent<engine::Text>();
    t->setText(value);
    return t;
}

engine::Image* image(const std::string& name, engine::Transform* parent, const engine::Color& colour,
                     const ImageOptions& o) {
    engine::GameObject* go = rect(name, parent, {.pos = o.pos, .size = o.size, .active = o.active});
    auto* img = go->AddComponent<engine::Image>();
    img->setColor(colour);
    return img;
}

engine::Button* button(const std::string& name, engine::Transform* parent, const std::string& label,
                       const ButtonOptions& o) {
    // Position, size and the active flag all go to the image; the button joins the same object and
    // takes that image as its target graphic.
    engine::Image* img = image(name, parent, o.colour, {.pos = o.pos, .size = o.size, .active = o.active});
    auto* b = img->gameObject()->AddComponent<engine::Button>();
    b->setTargetGraphic(img);
    // label() searches for this child by the name "Text". It keeps the TextOptions defaults, 160 x
    // 40 at position (0, 0), whatever size the button has.
    text("Text", img->transform(), label);
    // An empty std::function is not subscribed, since calling one throws std::bad_function_call.
    if (o.onClick) b->onClick().Subscribe(o.onClick);
    return b;
}

// Looks at direct children only. A child named "Text" without a text component is passed over, and
// the result is null when nothing matches or the button itself is null.
engine::Text* label(engine::Button* button) {
    if (!button) return nullptr;
    for (engine::Transform* child : button->transform()->children())
        if (child->gameObject()->name() == "Text")
            if (auto* t = child->GetComponent<engine::Text>()) return t;
    return nullptr;
}

namespace {

/// A rectangle filling its parent, shorter by `inset` at each end of the horizontal axis.
engine::RectTransform* stretched(engine::GameObject* go, float inset) {
    auto* rt = go->GetComponent<engine::RectTransform>();
    rt->setAnchors({0, 0}, {1, 1});
    rt->setPivot({0.5f, 0.5f});
    // With the anchors on the parent's corners, the size delta is the difference from the parent's
    // size: an inset of 10 gives -20, so a 200 wide parent yields a 180 wide rectangle, centred by
    // the middle pivot.
    rt->setSizeDelta({-2 * inset, 0});
    rt->setAnchoredPosition({0, 0});
    return rt;
}

// Returns the first direct child of that name. A null parent gives null, so lookups can be nested
// and a missing step simply carries through to the end.
engine::Transform* childNamed(engine::Transform* t, const char* name) {
    if (t)
        for (engine::Transform* c : t->children())
            if (c->gameObject()->name() == name) return c;
    return nullptr;
}

// Passes null through in the same way, so the getters below need no checks between steps.
engine::Image* imageOf(engine::Transform* t) {
    return t ? t->GetComponent<engine::Image>() : nullptr;
}

}  // namespace

engine::Slider* slider(const std::string& name, engine::Transform* parent, const SliderOptions& o) {
    engine::GameObject* go = rect(name, parent, {.pos = o.pos, .size = o.size, .active = o.active});
    // Zero or a negative width falls back to the track's height: the default 200 x 20 slider gets
    // a handle 20 wide and an inset of 10.
    const float handleWidth = o.handleWidth > 0 ? o.handleWidth : o.size.y;
    const float half = handleWidth / 2;

    stretched(image("Background", go->transform(), o.background)->gameObject(), 0);

    engine::GameObject* fillArea = rect("Fill Area", go->transform());
    stretched(fillArea, half);
    engine::Image* fill = image("Fill", fillArea->transform(), o.fill);
    auto* fillRect = fill->GetComponent<engine::RectTransform>();
    // The slider sets the anchors (from the start of the area to the value); reaching out by the
    // inset at both ends, the fill runs from the track's start to the handle's far edge, the last
    // part under the handle, and a reversed slider is drawn the same way from the other end.
    fillRect->setAnchors({0, 0}, {0, 1});
    fillRect->setPivot({0.5f, 0.5f});
    // On a 200 wide track with a 20 wide handle, the fill area spans 10 to 190. At the middle
    // value the end anchor lies at 100, so these offsets make the fill run from 0 to 110, which is
    // the far edge of a handle spanning 90 to 110.
    fillRect->setOffsetMin({-half, 0});
    fillRect->setOffsetMax({half, 0});

    engine::GameObject* handleArea = rect("Handle Slide Area", go->transform());
    stretched(handleArea, half);
    engine::Image* handle = image("Handle", handleArea->transform(), o.handle);
    auto* handleRect = handle->GetComponent<engine::RectTransform>();
    handleRect->setAnchors({0, 0}, {0, 1});
    handleRect->setPivot({0.5f, 0.5f});
    // The horizontal anchors coincide, so the width is absolute. The vertical ones span the area,
    // so 8 is added to its height: a 20 high track gets a 28 high handle, 4 over each edge.
    handleRect->setSizeDelta({handleWidth, 8});
    handleRect->setAnchoredPosition({0, 0});

    // The slider goes on the outer object once its parts exist. Only the range is set here; the
    // current value is left to the caller.
    auto* s = go->AddComponent<engine::Slider>();
    s->setFillRect(fillRect);
    s->setHandleRect(handleRect);
    s->setMinValue(o.minValue);
    s->setMaxValue(o.maxValue);
    return s;
}

engine::Image* sliderBackground(engine::Slider* slider) {
    return slider ? imageOf(childNamed(slider->transform(), "Background")) : nullptr;
}

engine::Image* sliderFill(engine::Slider* slider) {
    // The fill sits two levels down, so both names must match those used in slider(); a missing
    // area ends in null, not a failed access.
    return slider ? imageOf(childNamed(childNamed(slider->transform(), "Fill Area"), "Fill")) : nullptr;
}

engine::Image* sliderHandle(engine::Slider* slider) {
    return slider ? imageOf(childNamed(childNamed(slider->transform(), "Handle Slide Area"), "Handle"))
                  : nullptr;
}

// The object must not be null, as it is used without a check.
engine::Animator* animator(engine::GameObject* go) {
    return go->AddComponent<engine::Animator>();
}

engine::AudioSource* audio(const std::string& name, engine::Transform* parent, const std::string& clip,
                           const AudioOptions& o) {
    engine::GameObject* go = object(name, parent, {.active = o.active});
    auto* a = go->AddComponent<engine::AudioSource>();
    // Every call makes its own clip object, so two sources given the same clip name do not share
    // one.
    a->setClip(std::make_shared<engine::AudioClip>(clip, o.clipLength));
    a->playOnAwake = o.playOnAwake;
    return a;
}

}  // namespace ui::kit
