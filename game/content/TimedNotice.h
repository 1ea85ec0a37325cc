#pragma once
// A notice that hides itself a few real seconds after each time it is shown: showing it again
// (hiding and showing, as the frame-rate watcher does) starts its time again.

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace game::content {

class TimedNotice : public engine::Component {
public:
    /// Real seconds the notice stays.
    double seconds = 3.0;

    void OnEnable() override;

private:
    engine::Routine hideLater();
};

}  // namespace game::content
