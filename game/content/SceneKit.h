#pragma once
// Small helpers the scene builders share to create objects and interface elements.

#include <string>

#include "platform/core/Math.h"

namespace engine {
class Animator;
class AudioSource;
class Button;
class GameObject;
class Image;
class Slider;
class Text;
class Transform;
}  // namespace engine

namespace game::content::kit {

/// A plain object under `parent` (null: scene root) at a local position.
engine::GameObject* object(const std::string& name, engine::Transform* parent = nullptr,
                           const engine::Vector3& localPos = {0, 0, 0}, bool active = true);
/// A screen-space canvas filling the screen.
engine::GameObject* canvas(const std::string& name);
/// An interface object with a rectangle at an anchored position and size.
engine::GameObject* uiObject(const std::string& name, engine::Transform* parent,
                             const engine::Vector2& pos = {0, 0}, const engine::Vector2& size = {100, 40},
                             bool active = true);
engine::Text* text(const std::string& name, engine::Transform* parent, const std::string& value,
                   const engine::Vector2& pos = {0, 0}, bool active = true);
engine::Image* image(const std::string& name, engine::Transform* parent, const engine::Color& colour,
                     const engine::Vector2& pos = {0, 0}, const engine::Vector2& size = {100, 40},
                     bool active = true);
engine::Button* button(const std::string& name, engine::Transform* parent, const std::string& label,
                       const engine::Vector2& pos = {0, 0}, bool active = true);
engine::Slider* slider(const std::string& name, engine::Transform* parent,
                       const engine::Vector2& pos = {0, 0});
engine::Animator* animator(engine::GameObject* go);
engine::AudioSource* audio(const std::string& name, engine::Transform* parent, const std::string& clip,
                           bool active = true);

}  // namespace game::content::kit
