/*
 * Waits in a coroutine for the image's sprite, then hands its texture ratio to the fitter.
 * FindAspectRatio may also be called directly, and each call starts its own wait.
 */
#include "ui/toolkit/SetAspectRatio.h"

#include "platform/ui/AspectRatioFitter.h"
#include "platform/ui/Image.h"

namespace Tolvyn::UI {

void SetAspectRatio::Start() {
    if (image) FindAspectRatio();
}

void SetAspectRatio::FindAspectRatio() {
    StartCoroutine(waitForPicture());
}

engine::Routine SetAspectRatio::waitForPicture() {
    // A destroyed image ends the wait.
    co_await engine::WaitUntil{[this] { return !image || image->sprite() != nullptr; }};
    applyRatio();
}

void SetAspectRatio::applyRatio() {
    engine::Image* img = image.get();
    engine::AspectRatioFitter* f = fitter.get();
    // The wait also ends when the image is gone, so everything is checked again here.
    if (!img || !f || !img->sprite()) return;
    const engine::Sprite& picture = *img->sprite();
    // A 1920 x 1080 texture gives about 1.78.
    if (picture.textureHeight > 0)
        f->setAspectRatio(static_cast<float>(picture.textureWidth) /
                          static_cast<float>(picture.textureHeight));
}

}  // namespace Tolvyn::UI
