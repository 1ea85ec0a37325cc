/*
 * Keeps the small pieces of the race HUD and the garage in step with the game, mostly by polling.
 * In its update a component resolves its references, reads the present state of the car, the race,
 * the screen or the stored values, and writes it straight to its graphics. The race result is the
 * exception: it arrives through an event subscribed to in Awake and released in OnDestroy. The two
 * layout components remember the last screen shape they applied and act only when it changes.
 * Timed effects count unscaled time, so a slowed or stopped game clock does not hold them up.
 */
#include "game/content/HudWidgets.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/common/PrefKeys.h"
#include "game/common/RaceEvents.h"
#include "game/common/StoredValues.h"
#include "game/driving/DriftRaceController.h"
#include "game/driving/RallyProgress.h"
#include "game/frontend/LevelSelector.h"
#include "game/frontend/levelButton.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/CarSettings.h"
#include "platform/vehicle/ICarController.h"
#include "platform/vehicle/PlayerCarInput.h"

namespace game::content {

void RevBar::LateUpdate() {
    engine::vehicle::ICarController* c = car.get();
    engine::Image* img = fill.get();
    if (!c || !img) return;
    // The floor of 1 keeps the division below defined when the limiter is still zero. At 7000 rpm
    // of 8000 the bar fills to 0.875, which is past the default `redFrom`.
    const float limit = std::max(1.0f, c->maxEngineRPM);
    const float f = std::clamp(c->engineRPM() / limit, 0.0f, 1.0f);
    img->setFillAmount(f);
    img->setColor(f >= redFrom ? red : normal);
}

void Pulse::OnEnable() {
    start_ = engine::Time::unscaledTime();
}

void Pulse::Update() {
    const double t = engine::Time::unscaledTime() - start_;
    // The cosine starts at its peak, so the object appears at full alpha. With 2 hertz and a low
    // of 0.35 it reaches 0.35 after a quarter of a second.
    const float wave = 0.5f + 0.5f * static_cast<float>(std::cos(t * hertz * 2.0 * 3.14159265358979));
    const float a = low + (1.0f - low) * wave;
    for (engine::Graphic* g : gameObject()->GetComponentsInChildren<engine::Graphic>(false)) {
        engine::Color c = g->color();
        // Replaces the alpha of the graphic outright, so a translucent child does not keep its
        // own.
        c.a = a;
        g->setColor(c);
    }
}

void FadeAway::OnEnable() {
    start_ = engine::Time::unscaledTime();
    // The last fade left the graphics at alpha 0; running a step now makes the cover opaque as
    // soon as it is shown.
    Update();
}

void FadeAway::Update() {
    const float t = static_cast<float>(engine::Time::unscaledTime() - start_) / std::max(0.01f, seconds);
    for (engine::Graphic* g : gameObject()->GetComponentsInChildren<engine::Graphic>(false)) {
        engine::Color c = g->color();
        c.a = std::clamp(1.0f - t, 0.0f, 1.0f);
        g->setColor(c);
    }
    // Deactivating the object also arms the next fade, since showing it again runs OnEnable and
    // restarts the clock.
    if (t >= 1.0f) gameObject()->SetActive(false);
}

void InteriorOnly::Start() {
    LateUpdate();
}

void InteriorOnly::LateUpdate() {
    DriftRaceController* r = race.get();
    // Switches the canvas rather than the object, so this component is not turned off along with
    // it. Without a race the canvas stays off.
    if (auto* canvas = GetComponent<engine::Canvas>()) canvas->setEnabled(r && r->isInterior);
}

void Responsive::Awake() {
    apply();
}

void Responsive::Update() {
    apply();
}

void Responsive::apply() {
    const int wide = engine::Screen::width() >= engine::Screen::height() ? 1 : 0;
    // `applied_` starts at -1, which matches neither shape, so the first call always places the
    // object. A square screen counts as landscape.
    if (wide == applied_) return;
    applied_ = wide;
    const Placement& p = wide ? landscape : portrait;
    if (auto* rt = GetComponent<engine::RectTransform>()) {
        rt->setAnchors(p.anchorMin, p.anchorMax);
        rt->setOffsetMin(p.offsetMin);
        rt->setOffsetMax(p.offsetMax);
    } else {
        transform()->setLocalPosition(p.position);
    }
}

void CameraFraming::Start() {
    // Every later framing is computed from this starting view, so switching shapes repeatedly
    // never adds up turns or shifts.
    basePosition_ = transform()->position();
    baseRotation_ = transform()->rotation();
    if (auto* cam = GetComponent<engine::Camera>()) baseFov_ = cam->fieldOfView;
    LateUpdate();
}

void CameraFraming::LateUpdate() {
    const int wide = engine::Screen::width() >= engine::Screen::height() ? 1 : 0;
    if (wide == applied_) return;
    applied_ = wide;
    if (auto* cam = GetComponent<engine::Camera>())
        cam->fieldOfView = !wide && portraitFieldOfView > 0 ? portraitFieldOfView : baseFov_;
    if (wide) {
        transform()->setPosition(basePosition_);
        transform()->setRotation(baseRotation_ * engine::math::Euler(engine::Vector3(0, landscapeYaw, 0)));
    } else {
        // Backs away along the untilted view direction; the pitch is applied to the rotation only.
        const engine::Vector3 forward = baseRotation_ * engine::Vector3(0, 0, 1);
        transform()->setPosition(basePosition_ - forward * portraitBack);
        transform()->setRotation(baseRotation_ * engine::math::Euler(engine::Vector3(portraitPitch, 0, 0)));
    }
}

void ShowOnRaceResult::Awake() {
    engine::Ref<ShowOnRaceResult> self(this);
    // The target is looked up when the result arrives, so it may be assigned after Awake.
    token_ = RaceEvents::Finished().Subscribe([self](const RaceResult&) {
        if (ShowOnRaceResult* s = self.get())
            if (engine::GameObject* t = s->target.get()) t->SetActive(true);
    });
}

void ShowOnRaceResult::OnDestroy() {
    RaceEvents::Finished().Unsubscribe(token_);
}

void HideAfterStart::Update() {
    engine::vehicle::ICarController* c = car.get();
    engine::CanvasGroup* g = group.get();
    if (!c || !g) return;
    // Dropping to zero when the car is not started brings the alpha back to 1 in the same frame.
    racing_ = c->gameStarted ? racing_ + engine::Time::unscaledDeltaTime() : 0.0f;
    // With the defaults the alpha is 1 up to 1.5 seconds, 0.5 at 1.75 and 0 from 2 seconds on.
    g->setAlpha(std::clamp(1.0f - (racing_ - afterSeconds) / std::max(0.01f, fadeSeconds), 0.0f, 1.0f));
}

void TouchControls::LateUpdate() {
    using engine::vehicle::MobileControllerType;
    using engine::vehicle::PlayerCarInput;
    PlayerCarInput* in = input.get();
    const MobileControllerType type = engine::vehicle::CarSettings::Instance().mobileController;
    auto show = [](engine::Image* img, bool on, const engine::Vector4& area, bool held) {
        if (!img) return;
        img->gameObject()->SetActive(on);
        if (!on) return;
        auto* rt = img->GetComponent<engine::RectTransform>();
        // An area is a corner and a size in fractions of the parent: (0.8, 0.1, 0.15, 0.2) spans
        // 0.8 to 0.95 across and 0.1 to 0.3 up. Zero offsets then make the picture fit it exactly.
        rt->setAnchors({area.x, area.y}, {area.x + area.z, area.y + area.w});
        rt->setOffsetMin({0, 0});
        rt->setOffsetMax({0, 0});
        engine::Color c = img->color();
        c.a = held ? 0.85f : 0.45f;
        img->setColor(c);
    };
    // The index serves as button, picture and area alike, so the three must keep the same order.
    for (size_t i = 0; i < buttons.size() && i < static_cast<size_t>(PlayerCarInput::Button::Count); ++i) {
        const auto b = static_cast<PlayerCarInput::Button>(i);
        const bool steering = b == PlayerCarInput::Button::Left || b == PlayerCarInput::Button::Right;
        const bool on = in && (!steering || type == MobileControllerType::TouchScreen);
        show(buttons[i].get(), on, in ? in->areas[i] : engine::Vector4(0), in && in->pressed(b));
    }
    show(wheel.get(), in && type == MobileControllerType::SteeringWheel,
         in ? in->wheelArea : engine::Vector4(0), false);
}

void DriftTotal::LateUpdate() {
    engine::Text* t = text.get();
    if (!t) return;
    RallyProgress* r = race.get();
    const bool shown = r && DriftRaceController::isDriftMode;
    t->setEnabled(shown);
    if (shown) t->setText("TOTAL " + std::to_string(r->playerDriftScore));
}

void LevelLock::LateUpdate() {
    levelButton* b = level.get();
    levelButton* f = frame.get();
    engine::GameObject* i = icon.get();
    if (!b || !f || !i) return;
    const bool found = LevelSelector::Instance && LevelSelector::Instance->contains(b->lvlId);
    // With last level 3, level 4 is open and level 5 locked; a level found in the selector's list
    // is locked whatever the progress.
    const bool locked = found || b->lvlId > f->lastLevel + 1;
    if (i->activeSelf() != locked) i->SetActive(locked);
}

void CoinBalance::Update() {
    if (engine::Text* t = text.get()) t->setText(std::to_string(Stored::GetInt(PrefKeys::kMyCoins)));
}

}  // namespace game::content
