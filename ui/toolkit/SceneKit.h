#pragma once
// Builders of scene objects and interface elements, shared by every scene and screen builder:
// a plain object, a canvas, a rectangle, texts, images, buttons, sliders, animators and audio
// sources, each created under a parent with its settings given by name:
//
//     kit::button("Retry", panel, "Retry", {.pos = {-100, -170}, .onClick = [] { ... }});
//     kit::rect("TutorialPanel", canvas, {.size = {500, 300}, .active = false});
//
// Positions of interface elements are anchored positions in layout units; `active = false`
// creates the object switched off. Every builder returns the component it made (or the object).

#include <functional>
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

namespace ui::kit {

struct ObjectOptions {
    engine::Vector3 pos{0, 0, 0};  // local position
    bool active = true;
};

struct RectOptions {
    engine::Vector2 pos{0, 0};
    engine::Vector2 size{100, 40};
    bool active = true;
};

struct TextOptions {
    engine::Vector2 pos{0, 0};
    engine::Vector2 size{160, 40};
    bool active = true;
};

struct ImageOptions {
    engine::Vector2 pos{0, 0};
    engine::Vector2 size{100, 40};
    bool active = true;
};

struct ButtonOptions {
    engine::Vector2 pos{0, 0};
    engine::Vector2 size{160, 48};
    engine::Color colour{0.2f, 0.2f, 0.25f, 0.9f};  // the button's image
    bool active = true;
    std::function<void()> onClick = {};  // subscribed to the button's click when set
};

struct SliderOptions {
    engine::Vector2 pos{0, 0};
    engine::Vector2 size{200, 20};
    float minValue = 0.0f, maxValue = 1.0f;
    bool active = true;
    float handleWidth = 0.0f;  // 0: as wide as the track is high; the handle stands 4 over each edge
    engine::Color background{0.122f, 0.192f, 0.314f, 1};  // the track (panel raised)
    engine::Color fill{0.180f, 0.769f, 0.945f, 1};        // the part up to the value (live)
    engine::Color handle{0.961f, 0.969f, 0.980f, 1};      // the handle (text)
};

struct AudioOptions {
    float clipLength = 1.0f;  // seconds
    bool playOnAwake = false;
    bool active = true;
};

/// A plain object under `parent` (null: the scene root).
engine::GameObject* object(const std::string& name, engine::Transform* parent = nullptr,
                           const ObjectOptions& o = {});
/// A screen-space canvas filling the screen (a root object).
engine::GameObject* canvas(const std::string& name);
/// An interface object with a rectangle.
engine::GameObject* rect(const std::string& name, engine::Transform* parent, const RectOptions& o = {});
engine::Text* text(const std::string& name, engine::Transform* parent, const std::string& value,
                   const TextOptions& o = {});
engine::Image* image(const std::string& name, engine::Transform* parent, const engine::Color& colour,
                     const ImageOptions& o = {});
/// An image with a button and a child text "Text" holding the label.
engine::Button* button(const std::string& name, engine::Transform* parent, const std::string& label,
                       const ButtonOptions& o = {});
/// The label text of a button made by `button`.
engine::Text* label(engine::Button* button);
/// A horizontal slider drawn as a track ("Background"), its filled part ("Fill Area/Fill", from
/// the track's start up to the handle) and a handle ("Handle Slide Area/Handle", drawn over the
/// fill). The handle's centre travels the track inset by half the handle's width, so the handle
/// stays on the track at both ends; the fill ends at the handle's far edge, under the handle.
engine::Slider* slider(const std::string& name, engine::Transform* parent, const SliderOptions& o = {});
/// The track, fill and handle pictures of a slider made by `slider` (null for another slider).
engine::Image* sliderBackground(engine::Slider* slider);
engine::Image* sliderFill(engine::Slider* slider);
engine::Image* sliderHandle(engine::Slider* slider);
engine::Animator* animator(engine::GameObject* go);
/// An audio source with a clip named `clip`.
engine::AudioSource* audio(const std::string& name, engine::Transform* parent, const std::string& clip,
                           const AudioOptions& o = {});

}  // namespace ui::kit
