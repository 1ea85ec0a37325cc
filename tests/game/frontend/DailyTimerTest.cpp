// The daily reward timer on a small garage row of car buttons, with the calendar clock and the
// local time zone set by the test: the stored end of the wait, the countdown text, completion,
// and the clock-fault handling.

#include "FrontendFixture.h"

#include <cstdint>
#include <vector>

#include "game/frontend/DailyGameTimerService.h"
#include "game/frontend/RewardTimer.h"
#include "game/frontend/carButtons.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/TimeZoneInfo.h"
#include "platform/core/WallClock.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace fronttest {

using namespace game;
using engine::GameObject;
using engine::WallClock;

namespace {

constexpr std::int64_t kNow = 1772903109250;  // 2026-03-07 17:05:09.250 UTC
// This is in milliseconds, like the wall clock.
constexpr std::int64_t kHour = 3600 * 1000;
// This is in seconds, the unit of unlockTime, so it has to be multiplied by 1000 before it is used
// with the clock.
constexpr int kDay = 86400;

}  // namespace

// Holds the clock still and puts local time one hour ahead of UTC. Time passes only when a test
// advances the clock, which makes stored ends and countdown texts exact, and mixing up UTC and
// local time would show as an error of one hour.
class DailyTimerTest : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        WallClock::Set(kNow);
        engine::TimeZoneInfo::SetLocal(engine::TimeZoneInfo::Make("Test/Plus1", "TST", 3600));
    }
    void TearDown() override {
        // The clock, the time zone and the input are global, so each is put back for the tests
        // that follow.
        FrontendTest::TearDown();
        WallClock::Reset();
        engine::TimeZoneInfo::Reset();
        engine::Input::Reset();
    }

    // The pointers belong to the scene of one visit and aren't owned here. The next visit loads a
    // new scene, so a Row is to be used only until then.
    struct Row {
        DailyGameTimerService* timer = nullptr;
        std::vector<carButtons*> buttons;
        GameObject* lock = nullptr;
        GameObject* notice = nullptr;
    };

    /// A visit of the garage: a fresh scene with car 4's row of `skins` buttons and its timer
    /// (counting from the first visit when `presetStart`), after its first frame.
    Row visit(int skins = 6, int unlockTime = kDay, bool presetStart = false) {
        // Loading the scene drops the old row, but stored preferences and the clock carry on.
        // These two are what links one visit to the next.
        eng->loadSceneNow("Test");
        Row r;
        {
            engine::BuildScope scope;
            GameObject* row = GameObject::Create("Car5");
            for (int m = 0; m < skins; ++m) {
                // Object names count from 1 while the numbers in the fields count from 0: the
                // button c5v1 has skinNo 0, and the row Car5 has carNo 4.
                GameObject* b = GameObject::Create("c5v" + std::to_string(m + 1), row->transform());
                b->AddComponent<engine::Image>();
                GameObject::Create("Icon", b->transform());
                GameObject::Create("Name", b->transform());
                GameObject::Create("Label", b->transform())->AddComponent<engine::Text>();
                GameObject::Create("Tick", b->transform());
                auto* cb = b->AddComponent<carButtons>();
                cb->carNo = 4;
                cb->skinNo = m;
                r.buttons.push_back(cb);
            }
            r.lock = GameObject::Create("TimeLock", row->transform());
            // The lock and the notice start hidden, so finding one of them active proves that the
            // timer switched it on.
            r.lock->SetActive(false);
            auto* text =
                GameObject::Create("DailyRewardTimer", r.lock->transform())->AddComponent<engine::Text>();
            r.notice = GameObject::Create("NewCarButton");
            r.notice->SetActive(false);
            r.timer =
                GameObject::Create("DailyTimer", row->transform())->AddComponent<DailyGameTimerService>();
            // The car number is text here and ends up in the stored keys, as in targetTime4.
            r.timer->carNo = "4";
            r.timer->unlockTime = unlockTime;
            r.timer->dailyRewardTimer = text;
            r.timer->TimeLock = r.lock;
            r.timer->newcarimage = r.notice;
            // At most five buttons are handed to the timer. In a row of seven, buttons 5 and 6
            // stay outside its list and must not be opened by it.
            for (size_t m = 0; m < r.buttons.size() && m < 5; ++m)
                r.timer->carButtons.emplace_back(r.buttons[m]);
            r.timer->isStart = presetStart;
        }
        // The row is complete and its fields are set before this first frame, in which the timer
        // decides whether to wait, to count or to switch off.
        eng->step(1, 0.02);
        return r;
    }
    static std::string text(const Row& r) { return r.timer->dailyRewardTimer->text(); }
    static std::string stored() { return PlayerPrefs::GetString("targetTime4"); }
    /// The text of local now + `millis`.
    static std::string localIn(std::int64_t millis) {
        return RewardTimer::FormatLocalTime(WallClock::nowLocalMillis() + millis);
    }
};

// ---- the record --------------------------------------------------------------------------------

TEST_F(DailyTimerTest, RemainingTimeReadsInWholeHoursMinutesAndSeconds) {
    struct Case {
        std::int64_t remainingMillis;
        const char* text;
        int seconds;
    };
    // Fractions of a second are dropped: 26 hours, 5 minutes and 9.4 seconds give 93909 whole
    // seconds. Hours don't roll over into days, so 100 hours read as 100:00:00.
    const Case cases[] = {
        {(26 * 3600 + 5 * 60 + 9) * 1000LL + 400, "26:05:09", 93909},
        {(40 * 60 + 3) * 1000LL, "00:40:03", 2403},
        {100 * kHour, "100:00:00", 360000},
        {999, "00:00:00", 0},  // under a second: done
        {-5000, "", -5},       // passed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RewardTimer t;
        t.targetTime = WallClock::nowLocalMillis() + c.remainingMillis;
        EXPECT_EQ(t.Calculate(), c.seconds);
        // For an end that has passed only the negative number of seconds is checked, not the text.
        if (c.seconds >= 0) {
            EXPECT_EQ(t.SendFormat, c.text);
        }
    }
    EXPECT_EQ(RewardTimer::TimeFormat(26, 5, 9), "26:05:09");
    RewardTimer t;
    t.ResetTimer();
    // The reset text uses dots, which tells it apart from a countdown that has run down to
    // 00:00:00.
    EXPECT_EQ(t.SendFormat, "00.00.00");
}

TEST_F(DailyTimerTest, TheEndOfTheWaitIsStoredAsLocalTimeTextThatReadsBack) {
    // UTC 17:05:09.250 is 18:05:09.250 in a zone one hour east.
    EXPECT_EQ(RewardTimer::FormatLocalTime(WallClock::nowLocalMillis()), "2026-03-07 18:05:09.250");
    // The last value lies one millisecond more than a day before 1970, so it reads as 1969-12-30
    // 23:59:59.999. Negative times have to be rounded down to the earlier day for this to read
    // back.
    for (std::int64_t t :
         {std::int64_t{0}, WallClock::nowLocalMillis(), std::int64_t{951782400000},  // a leap day
          std::int64_t{-86400000 - 1}}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(RewardTimer::ParseLocalTime(RewardTimer::FormatLocalTime(t)), t);
    }
    // The year 2000 is a leap year because it is divisible by 400. The formatter takes a value
    // that is already local and adds no zone offset.
    EXPECT_EQ(RewardTimer::FormatLocalTime(951782400000), "2000-02-29 00:00:00.000");
    // The whole text has to match the format and name a real date: 2026 has no 29 February, the
    // hour 24 and day 00 don't exist, and a missing fraction, a trailing space or another
    // separator is refused.
    for (const char* bad : {"", "garbage", "2026-02-29 10:00:00.000", "2026-13-01 10:00:00.000",
                            "2026-03-07 24:00:00.000", "2026-03-07 10:60:00.000", "2026-03-07 10:00:00",
                            "2026-03-07 10:00:00.000 ", "2026/03/07 10:00:00.000", "2026-03-07T10:00:00.000",
                            "-026-03-07 10:00:00.000", "2026-03-00 10:00:00.000"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(RewardTimer::ParseLocalTime(bad).has_value());
    }
}

// ---- visits ----------------------------------------------------------------------------------------

TEST_F(DailyTimerTest, TheFirstVisitStoresTheEndAndTheCountdownShowsFromTheNext) {
    // The first visit stores the end and its marks but leaves the countdown off, since presetStart
    // is false.
    Row first = visit();
    EXPECT_EQ(stored(), "2026-03-08 18:05:09.250");
    EXPECT_TRUE(PlayerPrefs::HasKey("RewardTimerClass4"));
    EXPECT_EQ(get("notification set4"), 1);
    EXPECT_FALSE(first.timer->isStart);
    EXPECT_FALSE(first.lock->activeSelf());  // as the scene left it
    EXPECT_EQ(text(first), "");

    // This moves the clock on by 2 hours, 1 minute and 1 second, which leaves 21:58:59 of the 24
    // hours.
    WallClock::Advance(2 * kHour + 61 * 1000);
    Row second = visit();
    EXPECT_TRUE(second.timer->isStart);
    EXPECT_TRUE(second.lock->activeSelf());
    EXPECT_EQ(text(second), "21:58:59");
    EXPECT_EQ(stored(), "2026-03-08 18:05:09.250");  // resumed, not started again
    WallClock::Advance(1000);
    eng->step(1, 0.02);
    EXPECT_EQ(text(second), "21:58:58");

    // A scene that starts the countdown at once shows it from the first visit.
    PlayerPrefs::DeleteAll();
    Row preset = visit(6, kDay, true);
    EXPECT_TRUE(preset.lock->activeSelf());
    EXPECT_EQ(text(preset), "24:00:00");
}

TEST_F(DailyTimerTest, AtTheEndSkinsZeroToFourOpenAndTheButtonsAreRefreshed) {
    // The first visit only stores the end. The countdown needs a second visit to run, so this
    // one's row is not kept.
    visit(7);
    Row r = visit(7);
    ASSERT_EQ(r.buttons[0]->label()->text(), "Locked");
    // This leaves 1500 milliseconds, which reads as one second, so the wait goes on. The next step
    // leaves 500, which counts as zero and completes it.
    WallClock::Advance(static_cast<std::int64_t>(kDay) * 1000 - 1500);
    eng->step(1, 0.02);
    EXPECT_TRUE(r.timer->isStart);
    EXPECT_EQ(text(r), "00:00:01");
    WallClock::Advance(1000);  // under a second left: done
    eng->step(1, 0.02);
    EXPECT_FALSE(r.timer->isStart);
    EXPECT_FALSE(r.lock->activeSelf());
    for (int m = 0; m < 5; ++m) EXPECT_EQ(get("car4skin" + std::to_string(m)), 1) << m;
    // The skins beyond the fifth aren't even written as locked; their keys don't exist.
    EXPECT_FALSE(PlayerPrefs::HasKey("car4skin5"));
    EXPECT_FALSE(PlayerPrefs::HasKey("car4skin6"));
    EXPECT_EQ(get(PrefKeys::kHaveNewCar), 1);
    EXPECT_TRUE(r.notice->activeSelf());
    for (int m = 0; m < 5; ++m) EXPECT_EQ(r.buttons[static_cast<size_t>(m)]->label()->text(), "Open") << m;
    EXPECT_EQ(r.buttons[5]->label()->text(), "Locked");

    // Done once: a later call and later frames change nothing; the next visit switches it off.
    PlayerPrefs::SetInt(PrefKeys::kHaveNewCar, 0);
    r.notice->SetActive(false);
    r.timer->sayacTamam();
    eng->step(5, 0.02);
    EXPECT_EQ(get(PrefKeys::kHaveNewCar), 0);
    EXPECT_FALSE(r.notice->activeSelf());
    // Skin 0 is now open, so on the next visit the car counts as available and the timer switches
    // its object off.
    Row later = visit(7);
    EXPECT_FALSE(later.timer->gameObject()->activeSelf());
    EXPECT_FALSE(later.lock->activeSelf());
}

TEST_F(DailyTimerTest, ACarThatIsAlreadyAvailableHidesItsLockButStillWritesItsKeys) {
    // The value 2 differs from the 1 that a completed wait writes, so the check below would notice
    // if the timer overwrote it.
    PlayerPrefs::SetInt("car4skin0", 2);
    // The countdown is requested from the start, yet an available car has to stop it and keep the
    // lock hidden.
    Row r = visit(6, kDay, true);
    EXPECT_FALSE(r.timer->gameObject()->activeSelf());
    EXPECT_FALSE(r.timer->isStart);
    EXPECT_FALSE(r.lock->activeSelf());
    EXPECT_EQ(stored(), "2026-03-08 18:05:09.250");
    EXPECT_EQ(get("notification set4"), 1);
    EXPECT_EQ(get("car4skin0"), 2);
    EXPECT_FALSE(PlayerPrefs::HasKey("car4skin1"));
    EXPECT_EQ(get(PrefKeys::kHaveNewCar), 0);
}

// An end further away than the full wait can't be right, nor can one that isn't readable. Both are
// replaced by the wait from now, with a warning. An end that has passed is accepted and completes
// the wait.
TEST_F(DailyTimerTest, AStoredEndThatCannotBeRightIsBroughtBackToTheWait) {
    struct Case {
        const char* what;
        std::function<void()> store;  // after a first visit
        const char* shown;            // on the lock ("" when done)
        bool restored;                // the end was stored again as the wait from now
    };
    // Exactly one day ahead is still accepted, while one second more is not. With the end missing,
    // the visit still counts as a repeated one, because the countdown runs, which a first visit
    // wouldn't do.
    const std::vector<Case> cases = {
        {"unreadable", [] { PlayerPrefs::SetString("targetTime4", "tomorrow"); }, "24:00:00", true},
        {"empty", [] { PlayerPrefs::SetString("targetTime4", ""); }, "24:00:00", true},
        {"missing", [] { PlayerPrefs::DeleteKey("targetTime4"); }, "24:00:00", true},
        {"ten days ahead (clock set back)",
         [] { PlayerPrefs::SetString("targetTime4", localIn(240 * kHour)); }, "24:00:00", true},
        {"one second past the wait",
         [] { PlayerPrefs::SetString("targetTime4", localIn(kDay * 1000LL + 1000)); }, "24:00:00", true},
        {"exactly the wait", [] { PlayerPrefs::SetString("targetTime4", localIn(kDay * 1000LL)); },
         "24:00:00", false},
        {"an hour left", [] { PlayerPrefs::SetString("targetTime4", localIn(kHour)); }, "01:00:00", false},
        {"passed (clock moved forward)", [] { PlayerPrefs::SetString("targetTime4", localIn(-1000)); }, "",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerPrefs::DeleteAll();
        visit();
        c.store();
        // This is read after the case has changed the entry, so it shows whether the visit itself
        // stored anything.
        const std::string before = stored();
        std::vector<std::string> warnings;
        // The sink is in place for the second visit only and refers to a local list, so it is
        // taken out again right after.
        auto old = engine::Log::setSink([&](engine::LogType type, const std::string& line) {
            if (type == engine::LogType::Warning) warnings.push_back(line);
        });
        Row r = visit();
        engine::Log::setSink(old);
        if (*c.shown) {
            EXPECT_TRUE(r.timer->isStart);
            EXPECT_TRUE(r.lock->activeSelf());
            EXPECT_EQ(text(r), c.shown);
        } else {
            EXPECT_FALSE(r.timer->isStart);
            EXPECT_EQ(get("car4skin0"), 1);
        }
        if (c.restored) {
            // The clock stands still, so the end computed here equals the one stored during the
            // visit to the millisecond.
            EXPECT_EQ(stored(), localIn(kDay * 1000LL));
            EXPECT_EQ(warnings.size(), 1u);
        } else {
            EXPECT_EQ(stored(), before);
            EXPECT_TRUE(warnings.empty());
        }
    }
}

TEST_F(DailyTimerTest, TheClockSetBackOrForwardWhileTheGarageIsOpen) {
    visit();
    Row r = visit();
    // Going back 30 days leaves about 31 days to the stored end, more than the wait allows, so the
    // running timer brings it back to 24 hours.
    WallClock::Advance(-30 * 24 * kHour);
    eng->step(1, 0.02);
    EXPECT_EQ(text(r), "24:00:00");
    EXPECT_EQ(stored(), localIn(kDay * 1000LL));
    // Twenty-five hours pass the new end, which was set from the clock after it went back. The
    // original end is still weeks away, so completion proves that the new one counts.
    WallClock::Advance(25 * kHour);
    eng->step(1, 0.02);
    EXPECT_FALSE(r.timer->isStart);
    EXPECT_EQ(get("car4skin4"), 1);
}

// Restarting replaces the stored end at once. While isPendingReward is set, neither passing the
// end nor a direct call to sayacTamam opens the skins.
TEST_F(DailyTimerTest, KeyTStartsTheWaitAgainAndAPendingRewardHoldsIt) {
    visit();
    Row r = visit();
    WallClock::Advance(5 * kHour);
    engine::Input::SetKey(engine::KeyCode::T, true);
    eng->step(1, 0.02);
    // The key is released so that the frames below run without it.
    engine::Input::SetKey(engine::KeyCode::T, false);
    EXPECT_EQ(stored(), localIn(kDay * 1000LL));
    // The new end is stored in the frame with the key, while the text is checked after one more
    // frame.
    eng->step(1, 0.02);
    EXPECT_EQ(text(r), "24:00:00");

    r.timer->isPendingReward = true;
    // The end is now long past, but the held timer keeps its text at 24:00:00 and goes on counting
    // as started.
    WallClock::Advance(48 * kHour);
    eng->step(3, 0.02);
    r.timer->sayacTamam();
    EXPECT_TRUE(r.timer->isStart);
    EXPECT_EQ(get("car4skin0"), 0);
    EXPECT_EQ(text(r), "24:00:00");
    // Once the hold is lifted, the next frame finds the end passed and completes the wait, so the
    // reward was delayed and not lost.
    r.timer->isPendingReward = false;
    eng->step(1, 0.02);
    EXPECT_EQ(get("car4skin0"), 1);
}

}  // namespace fronttest
