/*
 * Puts a waiting lock on the garage row of each car with a positive unlockTime. For such a row it
 * collects the skin buttons the timer will manage, measures the area of all its buttons, covers
 * that area with the lock and its texts, and then hands everything to a DailyGameTimerService. The
 * rows and their buttons must exist before this runs, since the lock is sized from them once.
 */
#include "game/content/DailyTimers.h"

#include <algorithm>
#include <string>

#include "game/content/GameData.h"
#include "game/content/InterfaceStyle.h"
#include "game/frontend/DailyGameTimerService.h"
#include "game/frontend/carButtons.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/toolkit/SceneKit.h"

namespace game::content {

namespace kit = ui::kit;
namespace look = game::content::look;

void buildDailyTimers(engine::Transform* carList, engine::GameObject* newCarNotice) {
    for (const CarRecord& c : cars()) {
        if (c.unlockTime <= 0) continue;
        // Rows count from 1 and records from 0: the car with id 14 sits in "Car15", while its
        // timer gets "14" as carNo.
        engine::Transform* row = carList->Find("Car" + std::to_string(c.id + 1));
        if (!row) continue;
        std::vector<engine::Ref<carButtons>> buttons;
        for (carButtons* b : row->gameObject()->GetComponentsInChildren<carButtons>(true))
            if (b->skinNo < DailyGameTimerService::kSkinsOpened) buttons.emplace_back(b);

        // Over all skin buttons of the row (a later sibling), so a locked car cannot be bought.
        float x0 = 0, x1 = 0, y = 0, height = 0;
        // The first button sets both edges. Starting from 0 would stretch the lock to the row's
        // centre when all buttons lie on one side of it.
        bool first = true;
        for (carButtons* b : row->gameObject()->GetComponentsInChildren<carButtons>(true)) {
            const auto* r = b->GetComponent<engine::RectTransform>();
            const float half = r->sizeDelta().x / 2, x = r->anchoredPosition().x;
            x0 = first ? x - half : std::min(x0, x - half);
            x1 = first ? x + half : std::max(x1, x + half);
            height = std::max(height, r->sizeDelta().y);
            y = r->anchoredPosition().y;
            first = false;
        }
        // The lock reaches 4 units past the buttons on each side: two buttons 100 wide at x = -60
        // and 60 give edges -110 and 110, so a width of 228 around 0. Its y is that of the last
        // button, which takes the buttons to be in one line.
        engine::Image* lock = kit::image("TimeLock", row, look::kBackground,
                                         {.pos = {(x0 + x1) / 2, y}, .size = {x1 - x0 + 8, height + 8}});
        look::rounded(lock,
                      engine::Color(look::kBackground.r, look::kBackground.g, look::kBackground.b, 0.88f));
        look::icon("LockIcon", lock->transform(), look::Art::Lock, look::kMuted, {-150, 0}, 48);
        look::style(
            kit::text("LockTitle", lock->transform(), "FREE IN", {.pos = {20, 20}, .size = {240, 32}}),
            look::kCaption, look::kMuted, true);
        engine::Text* left = look::mono(
            kit::text("DailyRewardTimer", lock->transform(), "", {.pos = {20, -16}, .size = {260, 44}}), 36,
            look::kText);

        // The timer's object sits beside the lock, not inside it, so hiding the lock leaves the
        // timer's own object alone.
        engine::GameObject* holder = kit::object("DailyTimer", row);
        auto* timer = holder->AddComponent<DailyGameTimerService>();
        timer->carNo = std::to_string(c.id);
        timer->unlockTime = c.unlockTime;
        timer->dailyRewardTimer = left;
        timer->TimeLock = lock->gameObject();
        timer->newcarimage = newCarNotice;
        timer->carButtons = std::move(buttons);
        // The countdown shows from the first visit on.
        timer->isStart = true;
    }
}

}  // namespace game::content
