#include "tournament/screens/ScreenKit.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"

namespace Tolvyn::Tourney::UI::ScreenKit {

namespace {
engine::Color hex(unsigned rgb, float alpha = 1) {
    return engine::Color{((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f,
                         alpha};
}
}  // namespace

engine::Color Background() {
    return hex(0x0E1726);
}
engine::Color Panel() {
    return hex(0x16233A, 0.92f);
}
engine::Color PanelRaised() {
    return hex(0x1F3150);
}
engine::Color Accent() {
    return hex(0xFFB400);
}
engine::Color Live() {
    return hex(0x2EC4F1);
}
engine::Color TextColour() {
    return hex(0xF5F7FA);
}
engine::Color Muted() {
    return hex(0x9AA7B8);
}

engine::GameObject* Box(const std::string& name, engine::GameObject* parent, const engine::Vector2& pos,
                        const engine::Vector2& size) {
    engine::GameObject* go = engine::UI::CreateObject(name, parent ? parent->transform() : nullptr);
    auto* rt = engine::UI::RectOf(go);
    rt->setSizeDelta(size);
    rt->setAnchoredPosition(pos);
    return go;
}

engine::GameObject* Fill(const std::string& name, engine::GameObject* parent) {
    engine::GameObject* go = Box(name, parent, {0, 0}, {0, 0});
    engine::UI::RectOf(go)->setAnchors({0, 0}, {1, 1});
    return go;
}

engine::Image* Picture(const std::string& name, engine::GameObject* parent, const engine::Color& colour,
                       const engine::Vector2& pos, const engine::Vector2& size) {
    auto* image = Box(name, parent, pos, size)->AddComponent<engine::Image>();
    image->setColor(colour);
    return image;
}

engine::Text* Label(const std::string& name, engine::GameObject* parent, const std::string& value,
                    const engine::Vector2& pos, const engine::Vector2& size, int fontSize, bool bold) {
    auto* t = Box(name, parent, pos, size)->AddComponent<engine::Text>();
    t->setText(value);
    t->setFontSize(fontSize);
    t->setColor(TextColour());
    t->setAlignment(engine::TextAnchor::MiddleCenter);
    if (bold) t->setFontStyle(engine::FontStyle::Bold);
    t->setRaycastTarget(false);
    return t;
}

engine::Button* PillButton(const std::string& name, engine::GameObject* parent, const std::string& caption,
                           const engine::Vector2& pos, const engine::Vector2& size, bool primary) {
    engine::Image* face = Picture(name, parent, primary ? Accent() : Panel(), pos, size);
    auto* button = face->gameObject()->AddComponent<engine::Button>();
    engine::Text* label = Label("Label", face->gameObject(), caption, {0, 0}, size, 30, true);
    label->setColor(primary ? Background() : TextColour());
    return button;
}

engine::Text* CaptionOf(engine::GameObject* button) {
    if (!button) return nullptr;
    for (engine::Transform* t : button->transform()->children()) {
        engine::GameObject* child = engine::detail::objectOf(t);
        if (child->name() == "Label") return child->GetComponent<engine::Text>();
    }
    return nullptr;
}

}  // namespace Tolvyn::Tourney::UI::ScreenKit
