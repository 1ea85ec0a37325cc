#pragma once
// Texts and small animations the tournament screens share: the one duration format of remaining
// and elapsed times, and the attempt counter that swells, changes and shrinks back before a play.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace engine {
class GameObject;
class Text;
class Transform;
}  // namespace engine

namespace Tolvyn::Tourney::UI {

/// Sets a text the screen may lack (a layout without that element).
void SetTextIfAny(const engine::Ref<engine::Text>& text, const std::string& value);

/// A span of seconds as the screens show it: "3D", "1D 4H", "1D ", "5H 20M", "5H ", "12M", or
/// "0M" under a minute and for a negative span.
std::string EndTimeInFormat(std::int64_t spanSeconds);
/// Seconds from now until the service's time text `endTime` (negative once past; 0 when the
/// text is not a time).
std::int64_t SecondsUntil(const std::string& endTime);

/// The attempt counter before a play: `text` grows by `changeScale` on every axis over
/// `changeTime`, reads `newText`, and shrinks back to its scale over `changeTime`.
engine::Routine AttemptAnimation(engine::Ref<engine::Text> text, std::string newText, float changeTime,
                                 float changeScale);

}  // namespace Tolvyn::Tourney::UI
