// The daily reward timers of the real garage: which cars have them (the car data), the lock over
// a waiting car, and the car opening when its wait is over.

#include "ContentFixture.h"

#include <vector>

#include "game/common/PrefKeys.h"
#include "game/content/GameData.h"
#include "game/frontend/DailyGameTimerService.h"
#include "game/frontend/carButtons.h"
#include "game/frontend/carSelectButton.h"
#include "platform/core/GameObject.h"
#include "platform/core/WallClock.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"

namespace contenttest {

using namespace game;
using engine::WallClock;

class DailyTimerGarageTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        WallClock::Set(1772903109250);
    }
    void TearDown() override {
        ContentTest::TearDown();
        WallClock::Reset();
    }
    void openGarage() {
        eng->loadSceneNow("garage");
        eng->step(2, 0.02);
    }
    DailyGameTimerService* timerOf(int car) {
        for (auto* t : eng->FindObjectsOfType<DailyGameTimerService>(true))
            if (t->carNo == std::to_string(car)) return t;
        return nullptr;
    }
    carButtons* button(int car, int skin) {
        for (auto* b : eng->FindObjectsOfType<carButtons>(true))
            if (b->carNo == car && b->skinNo == skin) return b;
        return nullptr;
    }
};

TEST_F(DailyTimerGarageTest, TheCarsWithAWaitInTheDataHaveTimersInTheGarage) {
    std::vector<int> timed;
    for (const content::CarRecord& c : content::cars())
        if (c.unlockTime > 0) timed.push_back(c.id);
    EXPECT_EQ(timed, (std::vector<int>{4, 9, 13}));
    openGarage();
    EXPECT_EQ(eng->FindObjectsOfType<DailyGameTimerService>(true).size(), timed.size());
    for (int id : timed) {
        SCOPED_TRACE(id);
        DailyGameTimerService* t = timerOf(id);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->unlockTime, content::cars()[static_cast<size_t>(id)].unlockTime);
        // Counting from the first visit, over every skin button of the car.
        EXPECT_TRUE(t->isStart);
        EXPECT_TRUE(t->TimeLock->activeSelf());
        EXPECT_EQ(t->dailyRewardTimer->text(), std::to_string(t->unlockTime / 3600) + ":00:00");
        EXPECT_EQ(t->carButtons.size(), 5u);
        EXPECT_EQ(t->newcarimage.get(), carSelectButton::instance->newCarButton.get());
        EXPECT_TRUE(PlayerPrefs::HasKey(PrefKeys::targetTime(std::to_string(id))));
    }
}

TEST_F(DailyTimerGarageTest, AWaitingCarCannotBeBoughtAndOpensWhenItsWaitIsOver) {
    set(PrefKeys::kMyCoins, 100000);
    openGarage();
    engine::UI::UpdateLayout();
    DailyGameTimerService* t = timerOf(4);
    engine::GameObject* skin0 = button(4, 0)->gameObject();
    // The lock takes the tap.
    EXPECT_EQ(engine::UI::ClickObject(skin0), nullptr);
    EXPECT_FALSE(carSelectButton::instance->skinBuyPanel->activeSelf());

    WallClock::Advance(86400LL * 1000);
    eng->step(1, 0.02);
    EXPECT_FALSE(t->TimeLock->activeSelf());
    for (int m = 0; m < 5; ++m) EXPECT_EQ(get(PrefKeys::carSkin(4, m)), 1) << m;
    EXPECT_EQ(button(4, 0)->label()->text(), "Open");
    EXPECT_EQ(button(4, 4)->label()->text(), "Open");
    EXPECT_TRUE(carSelectButton::instance->newCarButton->activeSelf());
    EXPECT_EQ(get(PrefKeys::kHaveNewCar), 1);
    EXPECT_TRUE(timerOf(13)->TimeLock->activeSelf());  // a longer wait goes on
    EXPECT_EQ(get(PrefKeys::carSkin(13, 0)), 0);
    EXPECT_EQ(timerOf(13)->dailyRewardTimer->text(), "48:00:00");

    // Car 13 has six skins: the sixth stays locked.
    WallClock::Advance(48LL * 3600 * 1000);
    eng->step(1, 0.02);
    EXPECT_EQ(get(PrefKeys::carSkin(13, 4)), 1);
    EXPECT_EQ(get(PrefKeys::carSkin(13, 5)), 0);
    EXPECT_EQ(button(13, 4)->label()->text(), "Open");
    EXPECT_EQ(button(13, 5)->label()->text(), "Locked");

    // The car is open now: a tap reaches its button, and the next visit shows no lock.
    engine::UI::UpdateLayout();
    EXPECT_EQ(engine::UI::ClickObject(skin0), skin0);
    openGarage();
    EXPECT_FALSE(timerOf(4)->gameObject()->activeSelf());
    EXPECT_FALSE(timerOf(4)->TimeLock->activeSelf());
}

}  // namespace contenttest
