#pragma once
// The ears of the scene (usually on the main camera) and the global loudness. `volume` (0..1)
// and `pause` belong to the running engine and survive scene loads.

#include "platform/core/Component.h"

namespace engine {

class AudioListener : public Component {
public:
    static float volume();
    static void setVolume(float v);  // clamped to 0..1
    /// While paused, no source advances.
    static bool pause();
    static void setPause(bool on);
};

}  // namespace engine
