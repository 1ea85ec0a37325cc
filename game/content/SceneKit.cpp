/*
 * Creates scene objects with their components already attached and set, so that scene-building
 * code needs one call for each element. Interface elements go through uiObject, which gives them a
 * rectangle before the specific component is added; a button is in turn built on image and text.
 * Plain and sounding objects go through object instead. Most functions return the added component,
 * from which the caller reaches the object to set it up further.
 */
#include "game/content/SceneKit.h"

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

namespace game::content::kit {

engine::GameObject* object(const std::string& name, engine::Transform* parent,
                           const engine::Vector3& localPos, bool active) {
    engine::GameObject* go = engine::GameObject::Create(name, parent);
    go->transform()->setLocalPosition(localPos);
    // Only the inactive case needs a call. It comes before audio adds its source, so a source
    // asked for as inactive is added to an object already switched off.
    if (!active) go->SetActive(false);
    return go;
}

engine::GameObject* canvas(const std::string& name) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->AddComponent<engine::RectTransform>();
    go->AddComponent<engine::Canvas>();
    return go;
}

engine::GameObject* uiObject(const std::string& name, engine::Transform* parent, const engine::Vector2& pos,
                             const engine::Vector2& size, bool active) {
    engine::GameObject* go = engine::GameObject::Create(name, parent);
    // The size and anchored position belong to this component, so it has to be added before they
    // can be set.
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->setSizeDelta(size);
    rt->setAnchoredPosition(pos);
    if (!active) go->SetActive(false);
    return go;
}

engine::Text* text(const std::string& name, engine::Transform* parent, const std::string& value,
                   const engine::Vector2& pos, bool active) {
    engine::GameObject* go = uiObject(name, parent, pos, {160, 40}, active);
    auto* t = go->AddComponent<engine::Text>();
    t->setText(value);
    return t;
}

engine::Image* image(const std::string& name, engine::Transform* parent, const engine::Color& colour,
                     const engine::Vector2& pos, const engine::Vector2& size, bool active) {
    engine::GameObject* go = uiObject(name, parent, pos, size, active);
    auto* img = go->AddComponent<engine::Image>();
    img->setColor(colour);
    return img;
}

engine::Button* button(const std::string& name, engine::Transform* parent, const std::string& label,
                       const engine::Vector2& pos, bool active) {
    // The image and the button share one object, and the image is also the button's target
    // graphic. The active flag reaches this object only and is not passed on to the label, which
    // is a child 40 high inside a height of 48.
    engine::Image* img = image(name, parent, engine::Color(0.2f, 0.2f, 0.25f, 0.9f), pos, {160, 48}, active);
    auto* b = img->gameObject()->AddComponent<engine::Button>();
    b->setTargetGraphic(img);
    text("Text", img->transform(), label);
    return b;
}

engine::Slider* slider(const std::string& name, engine::Transform* parent, const engine::Vector2& pos) {
    // Only the slider component is added here, without graphics or child objects.
    engine::GameObject* go = uiObject(name, parent, pos, {200, 20});
    return go->AddComponent<engine::Slider>();
}

engine::Animator* animator(engine::GameObject* go) {
    return go->AddComponent<engine::Animator>();
}

engine::AudioSource* audio(const std::string& name, engine::Transform* parent, const std::string& clip,
                           bool active) {
    engine::GameObject* go = object(name, parent, {0, 0, 0}, active);
    auto* a = go->AddComponent<engine::AudioSource>();
    // Each call makes its own clip object, even when two sources name the same clip.
    a->setClip(std::make_shared<engine::AudioClip>(clip, 1.0f));
    a->playOnAwake = false;
    return a;
}

}  // namespace game::content::kit
