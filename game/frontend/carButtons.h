#pragma once
// A car-and-skin button of the garage list. Child 2 of the button holds the label, child 3 the
// selection tick. The label reads "Locked", "Open" or "Select" from the skin's state, and "✓"
// while the button matches the selection mirror (checked every frame).

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace game {

class carButtons : public engine::Component {
public:
    /// Row height of the list: the list scrolls by this much per row.
    static constexpr float kRowHeight = 127.0f;

    int carNo = 0, skinNo = 0;
    int carPrice = 100;
    engine::Color selectedTextColor{0.1f, 0.9f, 0.2f, 1.0f};
    engine::Color openTextColor = engine::Color::white();
    engine::Color selectedImageColor{0.2f, 0.5f, 0.9f, 1.0f};
    engine::Color openImageColor{0.4f, 0.4f, 0.4f, 1.0f};
    bool oldSelected = false;
    bool selectedCar = false;

    /// Refresh after a daily reward opened skins.
    void ResetCarLocks();

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    engine::Text* label() const;
    engine::GameObject* tick() const;
    engine::Image* buttonImage() const;

private:
    bool matchesSelection() const;
    /// Colour and label of a skin state (2 owned, 1 open, 0 locked).
    void showState(int state);
};

}  // namespace game
