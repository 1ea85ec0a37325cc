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
    rt->setSizeDelta(o.size);
    rt->setAnchoredPosition(o.pos);
    if (!o.active) go->SetActive(false);
    return go;
}

engine::Text* text(const std::string& name, engine::Transform* parent, const std::string& value,
                   const TextOptions& o) {
    engine::GameObject* go = rect(name, parent, {.pos = o.pos, .size = o.size, .active = o.active});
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
    engine::Image* img = image(name, parent, o.colour, {.pos = o.pos, .size = o.size, .active = o.active});
    auto* b = img->gameObject()->AddComponent<engine::Button>();
    b->setTargetGraphic(img);
    text("Text", img->transform(), label);
    if (o.onClick) b->onClick().Subscribe(o.onClick);
    return b;
}

engine::Text* label(engine::Button* button) {
    if (!button) return nullptr;
    for (engine::Transform* child : button->transform()->children())
        if (child->gameObject()->name() == "Text")
            if (auto* t = child->GetComponent<engine::Text>()) return t;
    return nullptr;
}

engine::Slider* slider(const std::string& name, engine::Transform* parent, const SliderOptions& o) {
    engine::GameObject* go = rect(name, parent, {.pos = o.pos, .size = o.size, .active = o.active});
    auto* s = go->AddComponent<engine::Slider>();
    s->setMinValue(o.minValue);
    s->setMaxValue(o.maxValue);
    return s;
}

engine::Animator* animator(engine::GameObject* go) {
    return go->AddComponent<engine::Animator>();
}

engine::AudioSource* audio(const std::string& name, engine::Transform* parent, const std::string& clip,
                           const AudioOptions& o) {
    engine::GameObject* go = object(name, parent, {.active = o.active});
    auto* a = go->AddComponent<engine::AudioSource>();
    a->setClip(std::make_shared<engine::AudioClip>(clip, o.clipLength));
    a->playOnAwake = o.playOnAwake;
    return a;
}

}  // namespace ui::kit
