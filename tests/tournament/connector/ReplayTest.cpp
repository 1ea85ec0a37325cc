// Replays: the recorder's keys and clock, the JSON form both ways, playback by time in step with
// the game clock, and the duel side (DuelReplaySystem and the duel widget).

#include <nlohmann/json.hpp>

#include "ConnectorFixture.h"
#include "platform/core/Time.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tournament/client/TourneyRecords.h"
#include "tournament/connector/ArenaSDKEvent.h"
#include "tournament/connector/DuelReplaySystem.h"
#include "tournament/connector/TimeReplayPlayer.h"

using namespace connectortest;

namespace {

// Follows a replay from recording through its JSON text to timed playback and the duel widget. A
// replay is a list of samples with a time key and optional data, and the last sample marks the
// end, so its data is not raised. For playback a test sets the replay, starts it and steps the
// engine in frames of 1/60 s; the player raises the data of each sample that falls due and then
// one stop event, which the fixture collects. The clocks follow scaled game time, and a finished
// playback needs a new replay before it can start again.
constexpr double kDt = 1.0 / 60.0;

// Text that is not a valid replay throws WireFormatError, so a mistake in a test's own data shows
// up at once.
ReplayWire wire(const std::string& json) {
    return ReplayData::ReadWire(json);
}

/// A replay of samples (key, data) with the given time flag; "null" data is written as JSON null.
ReplayWire replayOf(std::vector<std::pair<std::string, std::string>> samples, bool ms = true) {
    // The ordered form keeps the fields in the order they are added.
    nlohmann::ordered_json j;
    j["game_data"] = {{"game_type", "timedrace"}};
    j["time_type"] = ms;
    // Created as an array up front, so a replay without samples is written as [] and not as null.
    j["interval_data"] = nlohmann::ordered_json::array();
    // The JSON library reads a list of name and value pairs as an object, so {"2000", "null"}
    // becomes {"i":"2000","d":null}.
    for (auto& [i, d] : samples)
        j["interval_data"].push_back(
            {{"i", i}, {"d", d == "null" ? nlohmann::ordered_json() : nlohmann::ordered_json(d)}});
    return wire(j.dump());
}

// Collects what the player raises, for the player tests here and for the duel tests derived from
// this class.
class ReplayTest : public ConnectorFixture {
protected:
    ArenaSDKEvent& facade = ArenaSDKEvent::Instance();
    TimeReplayPlayer& player = TimeReplayPlayer::Instance();
    std::vector<std::pair<std::string, int64_t>> raised;  // sample data and the frame it came in
    // A counter and not a flag, so that an end reported twice would be noticed.
    int stopped = 0;

    ReplayTest() {
        player.ExecuteDataString.Subscribe(
            [this](const std::string& d) { raised.emplace_back(d, engine::Time::frameCount()); });
        player.OnReplayStopped.Subscribe([this] { ++stopped; });
    }
};

// Without a key of its own, a sample takes the recorder's clock, cut to whole milliseconds. That
// clock advances with scaled game time and runs only between the start and the stop.
TEST_F(ReplayTest, RecorderKeysAreWholeElapsedMillisecondsWithoutPausedTime) {
    facade.StartRecording({{"game_type", "timedrace"}});
    engine.step(150, kDt);  // 2.5 s
    ASSERT_TRUE(facade.AddNewData(std::string("first"), std::nullopt));
    engine::Time::setTimeScale(0);
    // Two seconds of frames at time scale 0. If they counted, the next key would be near 4500.
    engine.step(120, kDt);  // paused: not recorded
    ASSERT_TRUE(facade.AddNewData(std::string("paused"), std::nullopt));
    engine::Time::setTimeScale(1);
    // A key that is given is stored as it stands, without a look at the clock.
    ASSERT_TRUE(facade.AddNewData(std::string("own key"), std::string("777")));
    engine.step(30, kDt);
    // The key passed to the stop is not used. The stop sample takes the clock, which 30 more
    // frames have brought from 2500 to about 3000.
    ASSERT_TRUE(facade.StopRecording(std::nullopt, std::string("ignored")));

    auto replay = facade.GetCurrentReplay();
    ASSERT_TRUE(replay);
    EXPECT_TRUE(replay->timeInMilliseconds);
    EXPECT_EQ(replay->gameData, (std::map<std::string, std::string>{{"game_type", "timedrace"}}));
    ASSERT_EQ(replay->intervalData.size(), 4u);
    const auto& s = replay->intervalData;
    // A sum of frame times: 2500, or the whole millisecond just below; never rounded up.
    EXPECT_TRUE(s[0].i == "2500" || s[0].i == "2499") << s[0].i;
    EXPECT_EQ(s[1].i, s[0].i) << "paused time is not recorded";
    EXPECT_EQ(s[2].i, "777");
    EXPECT_TRUE(s[3].i == "3000" || s[3].i == "2999") << s[3].i;
    EXPECT_EQ(s[3].d, std::nullopt) << "the stop sample has no data when none was given";

    // Stopped: the clock no longer runs and the samples stay until the next recording.
    engine.step(60, kDt);
    // Adding still succeeds after the stop, because the recorder continues to exist; only its
    // clock has gone back to 0.
    ASSERT_TRUE(facade.AddNewData(std::string("late"), std::nullopt));
    EXPECT_EQ(facade.GetCurrentReplay()->intervalData.back().i, "0") << "a stopped recorder's clock is reset";
    facade.StartRecording({});
    // A new start drops the samples of the previous recording.
    EXPECT_TRUE(facade.GetCurrentReplay()->intervalData.empty());
}

// Until StartRecording has been called there is no recorder. Adding and stopping then return
// false, and asking for the replay gives null with a message of its own.
TEST_F(ReplayTest, RecordingWithoutARecorderIsRefusedWithItsMessage) {
    EXPECT_FALSE(facade.AddNewData(std::string("x"), std::nullopt));
    EXPECT_FALSE(facade.StopRecording(std::nullopt, std::nullopt));
    // One line from each of the two refused calls.
    EXPECT_EQ(loggedCount("Replay Recorder is not initialized. Please call 'StartRecording' function "), 2);
    EXPECT_EQ(facade.GetCurrentReplay(), nullptr);
    EXPECT_TRUE(logged("Replay Recorder was not initialized. No replay data has been recorded"));
}

TEST_F(ReplayTest, JsonFormRoundTripsThroughTheWireRecord) {
    ReplayData r;
    r.gameData = {{"game_type", "timedrace"}};
    r.intervalData = {{"0", std::string("120")}, {"1500", std::nullopt}, {"61234", std::string("980")}};
    const std::string text = r.ToJsonText();
    // Comparing the whole text fixes the order of the fields and shows that a sample without data
    // is written with an explicit null instead of being left out.
    EXPECT_EQ(
        text,
        R"({"game_data":{"game_type":"timedrace"},"time_type":true,"interval_data":[{"i":"0","d":"120"},)"
        R"({"i":"1500","d":null},{"i":"61234","d":"980"}]})");
    auto back = ReplayData::FromWire(*ReplayData::ReadWire(text));
    EXPECT_EQ(back->gameData, r.gameData);
    EXPECT_TRUE(back->timeInMilliseconds);
    // The sizes have to match before the loop below indexes both lists.
    ASSERT_EQ(back->intervalData.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(back->intervalData[k].i, r.intervalData[k].i);
        EXPECT_EQ(back->intervalData[k].d, r.intervalData[k].d);
    }
    // The key is a JSON number here, where the form uses text.
    EXPECT_THROW(ReplayData::ReadWire(R"({"interval_data":[{"i":5}]})"), Tolvyn::Wire::WireFormatError);
    // The text breaks off before the list and the outer object are closed.
    EXPECT_THROW(ReplayData::ReadWire(R"({"time_type":true,"interval_data":[{"i":"1"})"),
                 Tolvyn::Wire::WireFormatError);
}

// A comma or a slash stands for the decimal point, so "1/5" is 1.5 and not a fifth. The whole text
// has to be one number: a second mark, letters after the digits, a lone mark or an empty text give
// no value.
TEST_F(ReplayTest, TimeKeysReadWithCommaAndSlashMarks) {
    struct Case {
        const char* key;
        // Empty when the key cannot be read, which keeps that case apart from a valid 0.
        std::optional<double> value;
    };
    const Case cases[] = {{"1500", 1500}, {"1,5", 1.5}, {"1/5", 1.5},  {"1.25", 1.25}, {"0", 0}, {"-3", -3},
                          {"", {}},       {"abc", {}},  {"1,2,3", {}}, {"12ms", {}},   {",", {}}};
    for (const auto& c : cases) EXPECT_EQ(ParseTimeKey(c.key), c.value) << c.key;
}

TEST_F(ReplayTest, SamplesAreRaisedWhenTheClockReachesThemOnePerFrame) {
    // Three samples due together come out on three consecutive frames; the stop sample's data
    // is never raised.
    player.SetOpponentReplayData(replayOf({{"0", "10"}, {"0", "20"}, {"0", "30"}, {"500", "never"}}));
    // All three samples at 0 are due as soon as playback starts, and the last one at 500 ms is the
    // end. The text "never" is there to prove that the data of the end is not raised, so three
    // entries are expected and not four.
    ASSERT_TRUE(player.PlayOpponentReplay());
    stepUntil([&] { return stopped > 0; }, 5, kDt);
    ASSERT_EQ(raised.size(), 3u);
    EXPECT_EQ(raised[0].first, "10");
    EXPECT_EQ(raised[1].first, "20");
    EXPECT_EQ(raised[2].first, "30");
    // The recorded frame numbers follow each other directly: samples that are due together are
    // spread over frames instead of being raised in one burst.
    EXPECT_EQ(raised[1].second, raised[0].second + 1);
    EXPECT_EQ(raised[2].second, raised[1].second + 1);
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(player.playingReplay);
    EXPECT_EQ(player.GetOpponentReplayData(), nullptr) << "a stop clears the replay";
    EXPECT_FALSE(player.PlayOpponentReplay()) << "each playback needs a new replay";
}

// Plays the same kind of replay with keys in milliseconds and in seconds, and checks that the
// first sample and the end come within a frame or two of their time.
TEST_F(ReplayTest, PlaybackFollowsTheScaledGameClock) {
    struct Case {
        const char* name;
        ReplayWire replay;
        double firstAt;  // seconds of game time at which the first sample is due
        double endAt;
    };
    const Case cases[] = {
        {"milliseconds", replayOf({{"1000", "1"}, {"2000", "null"}}), 1.0, 2.0},
        {"seconds with a comma", replayOf({{"1,5", "1"}, {"3", "null"}}, false), 1.5, 3.0},
        {"seconds with a slash", replayOf({{"0/5", "1"}, {"1", "null"}}, false), 0.5, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The collected events last for the whole test, so each row has to begin with none.
        raised.clear();
        stopped = 0;
        player.SetOpponentReplayData(c.replay);
        ASSERT_TRUE(player.PlayOpponentReplay());
        // A pause first: the clock stands still.
        engine::Time::setTimeScale(0);
        // Four seconds of frames, longer than any replay in the table, so a player running on real
        // time would already have finished.
        engine.step(240, kDt);
        EXPECT_FLOAT_EQ(player.playingTimer, 0);
        engine::Time::setTimeScale(1);
        float timerAtRaise = -1, timerAtStop = -1;
        // The limit on frames makes the test fail if the stop event does not come, instead of
        // looping forever.
        while (stopped == 0 && engine::Time::frameCount() < 100000) {
            // Read before the step, because the timer may already be back at 0 once the stop has
            // happened. The time of the stop is then worked out as this value plus one frame.
            const float before = player.playingTimer;
            engine.step(1, kDt);
            if (!raised.empty() && timerAtRaise < 0) timerAtRaise = player.playingTimer;
            if (stopped && timerAtStop < 0) timerAtStop = before + static_cast<float>(kDt);
        }
        ASSERT_EQ(raised.size(), 1u);
        // For a sample at 1.0 s the timer has to be between 0.9999 and about 1.0168: not early
        // apart from rounding, and at most one frame late.
        EXPECT_GE(timerAtRaise, c.firstAt - 1e-4);
        EXPECT_LT(timerAtRaise, c.firstAt + kDt + 1e-4);
        EXPECT_GT(timerAtStop, c.endAt - 1e-4);
        // The end may take one frame more than a sample does.
        EXPECT_LT(timerAtStop, c.endAt + 2 * kDt);
    }
}

// The only sample is also the last one, so it counts as the end and its data "5" is not raised.
TEST_F(ReplayTest, OneSampleReplayOnlyReportsItsEnd) {
    player.SetOpponentReplayData(replayOf({{"500", "5"}}));
    ASSERT_TRUE(player.PlayOpponentReplay());
    // 20 frames are about 0.33 s, before the end at 0.5 s.
    engine.step(20, kDt);
    EXPECT_EQ(stopped, 0);
    stepUntil([&] { return stopped > 0; }, 5, kDt);
    EXPECT_GE(engine::Time::time(), 0.5 - 1e-6);
    EXPECT_TRUE(raised.empty());
    EXPECT_EQ(stopped, 1);
}

TEST_F(ReplayTest, BadReplaysHaveADefinedOutcome) {
    // Missing, empty and non-numeric: playback does not start and nothing is raised.
    EXPECT_FALSE(player.PlayOpponentReplay());
    player.SetOpponentReplayData(replayOf({}));
    EXPECT_FALSE(player.PlayOpponentReplay());
    // One unreadable key rejects the whole replay, although the sample before it could have been
    // played.
    player.SetOpponentReplayData(replayOf({{"0", "1"}, {"soon", "2"}, {"900", "null"}}));
    EXPECT_FALSE(player.PlayOpponentReplay());
    // Samples are counted from 0 in the message, so "soon" is sample 1.
    EXPECT_TRUE(loggedContaining("the time key \"soon\" of sample 1 is not a decimal number"));
    // Two seconds, past the last key of 900 ms, to show that nothing had been started in the
    // background.
    engine.step(120, kDt);
    EXPECT_TRUE(raised.empty());
    EXPECT_EQ(stopped, 0);

    // Decreasing keys: every sample still comes, in recorded order, none before its time.
    player.SetOpponentReplayData(replayOf({{"1000", "5"}, {"500", "6"}, {"1500", "null"}}));
    ASSERT_TRUE(player.PlayOpponentReplay());
    stepUntil([&] { return stopped > 0; }, 5, kDt);
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_EQ(raised[0].first, "5");
    EXPECT_EQ(raised[1].first, "6");
    // The key 500 comes after 1000 in the list, so it is already overdue when its turn comes and
    // is raised one frame later.
    EXPECT_EQ(raised[1].second, raised[0].second + 1);
}

// Passing false ends the playback without raising OnReplayStopped. The timer goes back to 0 and
// the remaining samples are dropped.
TEST_F(ReplayTest, StopWithoutEventEndsThePlayback) {
    player.SetOpponentReplayData(replayOf({{"100", "1"}, {"1000", "2"}, {"2000", "null"}}));
    ASSERT_TRUE(player.PlayOpponentReplay());
    // Stops right after the sample at 100 ms, with the one at 1000 ms and the end still ahead.
    stepUntil([&] { return raised.size() == 1; }, 5, kDt);
    player.StopPlayingReplay(false);
    EXPECT_TRUE(logged("End Of Opponent Replay"));
    // About 3.3 s, beyond the replay's end at 2 s.
    engine.step(200, kDt);
    EXPECT_EQ(raised.size(), 1u) << "a stopped playback raises nothing more";
    EXPECT_EQ(stopped, 0);
    EXPECT_FLOAT_EQ(player.playingTimer, 0);
}

// Adds the duel widget to the player's event lists, so a test can compare what was raised with
// what the widget shows.
class DuelReplayTest : public ReplayTest {
protected:
    DuelReplayTest() { DuelWidget::RegisterDefaultResource(); }

    // A null replay is allowed. The names "Ana" and "Rival" are the ones looked for on the widget.
    Match duelMatch(ReplayWire replay) {
        return Match("d1", "m1", {{"Race", "RaceDuel"}}, 2, 1, 1, std::move(replay), std::nullopt, "", "Ana",
                     "", "Rival");
    }
    // Needs an existing widget; the tests check that it is there before reading its text.
    std::string opponentText() { return widget()->opponentScoreText->text(); }
    // Asks the system for the widget each time, because both are replaced when the duel is torn
    // down. A pointer kept from before would be stale.
    DuelWidget* widget() { return DuelReplaySystem::Instance().duelWidget.get(); }
};

// With the gradual flag false the opponent's score jumps to each value as the time player raises
// it. The end sample shows the game-over text.
TEST_F(DuelReplayTest, WidgetJumpsToEachReplayedScoreAndEndsTheDuel) {
    Match m = duelMatch(replayOf({{"200", "150"}, {"400", "320"}, {"600", "null"}}));
    facade.InitializeTimeDuelReplay(m, true, false, 40);
    ASSERT_NE(widget(), nullptr);
    EXPECT_EQ(widget()->playerName->text(), "Ana");
    EXPECT_EQ(widget()->opponentName->text(), "Rival");
    EXPECT_EQ(widget()->playerScoreText->text(), "0");
    EXPECT_EQ(opponentText(), "0");
    // The last argument moves the widget down: 40 becomes a y position of -40.
    EXPECT_FLOAT_EQ(widget()->container->anchoredPosition().y, -40);
    DuelReplaySystem::Instance().SetPlayerScoreOnWidget(77);
    EXPECT_EQ(widget()->playerScoreText->text(), "77");

    // Waits for the event and not for a set time, so the text is read in the frame the sample was
    // raised.
    stepUntil([&] { return raised.size() == 1; }, 5, kDt);
    EXPECT_EQ(opponentText(), "150");
    stepUntil([&] { return raised.size() == 2; }, 5, kDt);
    EXPECT_EQ(opponentText(), "320");
    // Still hidden after the last score; the replay's end at 600 ms brings it up.
    EXPECT_FALSE(widget()->gameOverText->activeSelf());
    stepUntil([&] { return stopped > 0; }, 5, kDt);
    EXPECT_TRUE(widget()->gameOverText->activeSelf());
}

TEST_F(DuelReplayTest, GradualModeClimbsToEachScoreAtItsTimeWithoutTheTimePlayer) {
    // Samples: 100 at 1 s, 300 at 1 s too (a gap of 0: no movement), 500 at 2 s, end at 2.5 s.
    Match m = duelMatch(replayOf({{"1000", "100"}, {"1000", "300"}, {"2000", "500"}, {"2500", "null"}}));
    engine.step(1, kDt);  // the race is running: started from within a frame
    // A frame has already passed, so the sample times are measured from here and not from the
    // engine's zero.
    const double t0 = engine::Time::time();
    facade.InitializeTimeDuelReplay(m, true, true, 0);
    ASSERT_NE(widget(), nullptr);
    engine.step(30, kDt);  // 0.5 s
    // Halfway to 100 at 1 s the score should be near 50. The bounds leave room for a few frames
    // and for rounding.
    const int half = widget()->opponentScore;
    EXPECT_GT(half, 30);
    EXPECT_LT(half, 70);
    stepUntil([&] { return engine::Time::time() - t0 >= 1.0 - 1e-6; }, 5, kDt);
    EXPECT_EQ(widget()->opponentScore, 100) << "each recorded value is reached at its time";
    engine.step(3, kDt);
    EXPECT_GE(widget()->opponentScore, 100);
    // Three frames into the climb from 100 to 500 over one second, about 20 points have been
    // added. A jump to the 300 of the zero-gap sample would break this bound.
    EXPECT_LT(widget()->opponentScore, 140) << "the zero-gap sample does not move the score";
    stepUntil([&] { return engine::Time::time() - t0 >= 2.0 + 2 * kDt; }, 5, kDt);
    EXPECT_EQ(widget()->opponentScore, 500);
    // Checked about two frames after the last score at 2 s, so gradual mode shows the text on
    // reaching that score and does not wait for the end key at 2.5 s.
    EXPECT_TRUE(widget()->gameOverText->activeSelf());
    EXPECT_TRUE(raised.empty()) << "gradual mode does not start the time player";
    EXPECT_FALSE(player.playingReplay);
}

TEST_F(DuelReplayTest, ANewWidgetAfterDestructionStartsAtZero) {
    facade.InitializeTimeDuelReplay(duelMatch(replayOf({{"0", "900"}, {"100", "null"}})), true, false, 0);
    stepUntil([&] { return raised.size() == 1; }, 5, kDt);
    EXPECT_EQ(widget()->opponentScore, 900);
    // Kept only to compare addresses; the object itself is not used after the teardown.
    engine::GameObject* oldSystem = DuelReplaySystem::Instance().gameObject();
    facade.ForceDisableDuelWidget();
    // Lets one frame pass so that the destruction is complete before the system is asked for
    // again.
    engine.step(1, kDt);
    EXPECT_NE(&DuelReplaySystem::Instance(), nullptr);
    EXPECT_NE(DuelReplaySystem::Instance().gameObject(), oldSystem) << "a fresh system after destruction";
    // Cleared so that events left from the first duel cannot satisfy the wait for the second one.
    stopped = 0;
    raised.clear();
    facade.InitializeTimeDuelReplay(duelMatch(replayOf({{"500", "40"}, {"600", "null"}})), true, false, 0);
    ASSERT_NE(widget(), nullptr);
    // The 900 of the first duel is not carried over into the new widget.
    EXPECT_EQ(widget()->opponentScore, 0);
    EXPECT_EQ(opponentText(), "0");
    stepUntil([&] { return stopped > 0; }, 5, kDt);
    EXPECT_EQ(widget()->opponentScore, 40) << "the new system listens to the time player";
}

// The duel system records into the same recorder that the facade reads from. The rest of the test
// covers how the text of a sample is turned into a score.
TEST_F(DuelReplayTest, DuelRecordingAndSampleReading) {
    DuelReplaySystem& duel = DuelReplaySystem::Instance();
    duel.StartRecordingReplay({{"game_type", "timedrace"}});
    duel.AddScoreToReplayRecorder(1234);
    duel.StopRecordingReplay();
    auto r = facade.GetCurrentReplay();
    ASSERT_EQ(r->intervalData.size(), 2u);
    // The score 1234 is stored as text, and the stop adds a second sample without data.
    EXPECT_EQ(r->intervalData[0].d, "1234");
    EXPECT_EQ(r->intervalData[1].d, std::nullopt);
    EXPECT_TRUE(logged("Game Started Recording!"));
    EXPECT_TRUE(logged("Stopped Recording!"));

    // A sample that is not a score is ignored; the widget keeps its value.
    facade.InitializeTimeDuelReplay(duelMatch(replayOf({{"0", "12"}, {"10", "fast"}, {"20", "null"}})), true,
                                    false, 0);
    stepUntil([&] { return stopped > 0; }, 5, kDt);
    // The "fast" sample at 10 ms is logged and skipped, so the 12 from the sample before it stays.
    EXPECT_EQ(widget()->opponentScore, 12);
    EXPECT_TRUE(loggedContaining("Opponent replay sample is not a score: \"fast\""));

    // A match without a replay changes nothing.
    facade.InitializeTimeDuelReplay(duelMatch(nullptr), true, false, 0);
    // Without a replay there is nothing to play, so the time player is not started.
    EXPECT_FALSE(player.playingReplay);

    // The whole text has to be an integer that fits an int, with an optional sign. "4.5" is
    // refused and not cut to 4, and 2147483648 is one above the largest value, while 2147483647 is
    // still read.
    const struct {
        const char* text;
        std::optional<int> value;
    } samples[] = {{"42", 42},  {"-7", -7},   {"+5", 5},
                   {"", {}},    {"4.5", {}},  {"2147483648", {}},
                   {"12a", {}}, {"null", {}}, {"2147483647", 2147483647}};
    for (const auto& s : samples) EXPECT_EQ(ReadScoreSample(s.text), s.value) << s.text;
}

}  // namespace
