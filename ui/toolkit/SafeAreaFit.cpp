/*
 * Turns the screen's safe area into panel anchors and watches the screen through one record held
 * as an engine service. Awake fills that record if it is still empty and then anchors the panel.
 * Update only compares, records and raises the event, so the anchors stay as they are until
 * ApplySafeArea is called again.
 */
#include "ui/toolkit/SafeAreaFit.h"

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace Tolvyn::UI {

using engine::Rect;
using engine::Screen;

SafeAreaFit::ScreenRecord& SafeAreaFit::screenRecord() {
    return engine::Engine::current()->service<ScreenRecord>();
}

void SafeAreaFit::Awake() {
    rectTransform = GetComponent<engine::RectTransform>();
    ScreenRecord& s = screenRecord();
    // A later instance must not refill the record, or a change not yet announced would go
    // unnoticed.
    if (!s.screenChangeVarsInitialized) {
        s.lastOrientation = Screen::orientation();
        s.lastResolution[0] = Screen::width();
        s.lastResolution[1] = Screen::height();
        s.lastSafeArea = Screen::safeArea();
        s.screenChangeVarsInitialized = true;
    }
    ApplySafeArea();
}

void SafeAreaFit::ApplySafeArea() {
    engine::RectTransform* rt = rectTransform.get();
    if (!rt) return;
    const Rect safe = Screen::safeArea();
    const engine::Canvas* canvas = rt->canvas();
    const Rect pixels =
        canvas ? canvas->pixelRect()
               : Rect(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    if (pixels.width <= 0 || pixels.height <= 0) return;
    // On a 1000 x 2000 canvas, a full-width safe area starting at y 100 and 1800 high gives
    // anchors (0, 0.05) and (1, 0.95).
    rt->setAnchors({safe.x / pixels.width, safe.y / pixels.height},
                   {(safe.x + safe.width) / pixels.width, (safe.y + safe.height) / pixels.height});
}

void SafeAreaFit::Update() {
    ScreenRecord& s = screenRecord();
    if (engine::Application::isMobilePlatform() && Screen::orientation() != s.lastOrientation) {
        s.lastOrientation = Screen::orientation();
        // Recording the size here too keeps the check below from raising the event again for the
        // same rotation.
        s.lastResolution[0] = Screen::width();
        s.lastResolution[1] = Screen::height();
        OnResolutionOrOrientationChanged.Invoke();
    }
    const Rect safe = Screen::safeArea();
    if (safe != s.lastSafeArea) s.lastSafeArea = safe;
    if (Screen::width() != s.lastResolution[0] || Screen::height() != s.lastResolution[1]) {
        s.lastResolution[0] = Screen::width();
        s.lastResolution[1] = Screen::height();
        OnResolutionOrOrientationChanged.Invoke();
    }
}

}  // namespace Tolvyn::UI
