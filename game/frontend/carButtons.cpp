/*
 * Paints one skin button from two sources: the stored skin state and the static selection in
 * selectedCarOpen. Awake paints the stored state, OnEnable fills in a missing price and scrolls
 * the list to the selected row, and Update repaints when the selection moves on or off this
 * button. The flag selectedCar remembers which of the two looks is showing, so code that repaints
 * outside Update has to reset it.
 */
#include "game/frontend/carButtons.h"

#include "game/common/PrefKeys.h"
#include "game/common/StoredValues.h"
#include "game/frontend/selectedCarOpen.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace game {

using engine::PlayerPrefs;

// Child 2 exists only from three children on; with fewer the result is null, which callers check.
engine::Text* carButtons::label() const {
    if (transform()->childCount() <= 2) return nullptr;
    return transform()->GetChild(2)->GetComponent<engine::Text>();
}

engine::GameObject* carButtons::tick() const {
    if (transform()->childCount() <= 3) return nullptr;
    return transform()->GetChild(3)->gameObject();
}

engine::Image* carButtons::buttonImage() const {
    return GetComponent<engine::Image>();
}

bool carButtons::matchesSelection() const {
    return carNo == selectedCarOpen::selectedCarNo && skinNo == selectedCarOpen::selectedSkinNo;
}

// Any state other than 1 or 2 is painted as locked. The text colour is reset at the end because
// Update changes it for the tick.
void carButtons::showState(int state) {
    engine::Image* img = buttonImage();
    engine::Text* txt = label();
    if (state == 2) {
        if (img) img->setColor(selectedImageColor);
        if (txt) txt->setText("Select");
    } else if (state == 1) {
        if (img) img->setColor(openImageColor);
        if (txt) txt->setText("Open");
    } else {
        if (img) img->setColor(engine::Color::black());
        if (txt) txt->setText("Locked");
    }
    if (txt) txt->setColor(openTextColor);
}

void carButtons::Awake() {
    if (auto* t = tick()) t->SetActive(false);
    showState(Stored::GetInt(PrefKeys::carSkin(carNo, skinNo)));
}

void carButtons::OnEnable() {
    const std::string priceKey = PrefKeys::carSkinPrice(carNo, skinNo);
    // A price already stored wins over carPrice. carSelectButton::carCheck reads the same key for
    // the purchase panel.
    if (!PlayerPrefs::HasKey(priceKey)) PlayerPrefs::SetInt(priceKey, carPrice);
    if (!matchesSelection()) return;
    engine::Transform* row = transform()->parent();
    engine::Transform* list = row ? row->parent() : nullptr;
    if (!list) return;
    if (auto* rt = list->GetComponent<engine::RectTransform>()) {
        engine::Vector2 p = rt->anchoredPosition();
        // Row 1 gives an offset of 0 and row 3 gives 127 * 3 - 127 = 254.
        p.y = kRowHeight * static_cast<float>(row->GetSiblingIndex()) - kRowHeight;
        rt->setAnchoredPosition(p);
    }
}

// Acts only when match and selectedCar differ, so an unchanged selection costs one comparison a
// frame and no repainting.
void carButtons::Update() {
    const bool match = matchesSelection();
    if (match && !selectedCar) {
        if (auto* t = tick()) t->SetActive(true);
        if (auto* img = buttonImage()) img->setColor(selectedImageColor);
        if (auto* txt = label()) {
            txt->setText("\u2713");
            txt->setColor(selectedTextColor);
        }
        oldSelected = selectedCar;
        selectedCar = true;
    } else if (!match && selectedCar) {
        if (auto* t = tick()) t->SetActive(false);
        showState(2);
        oldSelected = selectedCar;
        selectedCar = false;
    }
}

void carButtons::ResetCarLocks() {
    if (auto* t = tick()) t->SetActive(false);
    // After a reward every shown skin is at least open.
    showState(Stored::GetInt(PrefKeys::carSkin(carNo, skinNo)) == 2 ? 2 : 1);
    // The tick is off again: let the next frame mark the selection anew.
    selectedCar = false;
}

}  // namespace game
