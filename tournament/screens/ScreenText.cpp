/*
 * Formats durations, computes the time left and plays the attempt counter's animation, with each
 * function standing on its own and keeping no state between calls.
 */
#include "tournament/screens/ScreenText.h"

#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Transform.h"
#include "platform/ui/Text.h"
#include "tournament/connector/TourneyTime.h"
#include "ui/toolkit/UIAnimations.h"

namespace Tolvyn::Tourney::UI {

void SetTextIfAny(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (text) text->setText(value);
}

// Shows at most two units and drops the rest: 100000 seconds is 1 day, 3 hours and 46 minutes, and
// reads "1D 3H". Division truncates toward zero, so a negative span gives no positive part and
// falls through to "0M".
std::string EndTimeInFormat(std::int64_t span) {
    const std::int64_t days = span / 86400;
    const std::int64_t hours = (span % 86400) / 3600;
    const std::int64_t minutes = (span % 3600) / 60;
    if (days >= 2) return std::to_string(days) + "D";
    if (days == 1) return hours != 0 ? "1D " + std::to_string(hours) + "H" : "1D ";
    if (hours >= 1)
        return minutes != 0 ? std::to_string(hours) + "H " + std::to_string(minutes) + "M"
                            : std::to_string(hours) + "H ";
    if (minutes >= 1) return std::to_string(minutes) + "M";
    return "0M";
}

std::int64_t SecondsUntil(const std::string& endTime) {
    const auto end = Tolvyn::Tourney::Connector::ParseTimeToUtc(endTime);
    return end ? *end - Tolvyn::Tourney::Connector::UtcNowSeconds() : 0;
}

engine::Routine AttemptAnimation(engine::Ref<engine::Text> text, std::string newText, float changeTime,
                                 float changeScale) {
    if (!text) co_return;
    auto& anim = Tolvyn::UI::UIAnimations::Instance();
    // The original scale is kept here because the shrink must end on exactly this value.
    const engine::Vector3 s = text->transform()->localScale();
    const engine::Vector3 big{s.x + changeScale, s.y + changeScale, s.z + changeScale};
    auto grow = anim.ScaleIn(text->gameObject(), s, big, changeTime);
    while (grow && !grow->done && text) co_await engine::NextFrame{};
    // The text can be destroyed while the coroutine is suspended. The waiting loop ends then too,
    // so it is checked again before use.
    if (!text) co_return;
    text->setText(newText);
    auto shrink = anim.ScaleIn(text->gameObject(), big, s, changeTime);
    while (shrink && !shrink->done && text) co_await engine::NextFrame{};
}

}  // namespace Tolvyn::Tourney::UI
