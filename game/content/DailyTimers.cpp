#include "game/content/DailyTimers.h"

#include <string>

#include "game/content/GameData.h"
#include "game/frontend/DailyGameTimerService.h"
#include "game/frontend/carButtons.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/toolkit/SceneKit.h"

namespace game::content {

namespace kit = ui::kit;

void buildDailyTimers(engine::Transform* carList, engine::GameObject* newCarNotice) {
    for (const CarRecord& c : cars()) {
        if (c.unlockTime <= 0) continue;
        engine::Transform* row = carList->Find("Car" + std::to_string(c.id + 1));
        if (!row) continue;
        std::vector<engine::Ref<carButtons>> buttons;
        for (carButtons* b : row->gameObject()->GetComponentsInChildren<carButtons>(true))
            if (b->skinNo < DailyGameTimerService::kSkinsOpened) buttons.emplace_back(b);

        // Over all skin buttons of the row (a later sibling), so a locked car cannot be bought.
        const float span = 60.0f * static_cast<float>(c.skins.size() - 1);
        engine::Image* lock = kit::image("TimeLock", row, engine::Color(0.055f, 0.09f, 0.149f, 0.85f),
                                         {.pos = {-120.0f + span / 2, 0}, .size = {span + 64, 120}});
        kit::text("LockTitle", lock->transform(), "FREE IN", {.pos = {0, 22}, .size = {280, 36}});
        engine::Text* left =
            kit::text("DailyRewardTimer", lock->transform(), "", {.pos = {0, -18}, .size = {280, 44}});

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
