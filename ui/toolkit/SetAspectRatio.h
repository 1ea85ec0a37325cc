#pragma once
// Gives an image holder the aspect ratio of the picture its image receives: when it starts (with
// an image set) it waits frame by frame until the image has a picture, then sets the fitter's
// aspect ratio to the picture's texture width / height.

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace engine {
class AspectRatioFitter;
class Image;
}  // namespace engine

namespace Tolvyn::UI {

class SetAspectRatio : public engine::Component {
public:
    engine::Ref<engine::Image> image;
    engine::Ref<engine::AspectRatioFitter> fitter;

    /// Waits (frame by frame) for the image's picture, then applies its aspect ratio to the fitter.
    void FindAspectRatio();

    void Start() override;

private:
    engine::Routine waitForPicture();
    void applyRatio();
};

}  // namespace Tolvyn::UI
