// Replies that do not read (cut off, or a value of the wrong type) on every screen that sends a
// request: the screen ends in the server-error dialogue, whose button still works, nothing
// crashes and no coins move.

#include "RecordingServer.h"
#include "ScreensFixture.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/ui/InputField.h"
#include "tournament/screens/FriendlyScreens.h"
#include "tournament/screens/RewardScreens.h"

using namespace screenstest;
using namespace Tolvyn::Tourney::UI;

namespace {

// A scripted peer stands in for the service: it gives well-formed replies by request path, except
// on the path named in badPath, which gets badBody. The test runs a table of user actions, once
// with JSON cut off inside a string and once with valid JSON holding a value of the wrong type. A
// round sets the fault, opens the lobby, performs the action and then checks the error dialogue,
// the coins and the started matches. Rounds share one fixture, so state is cleared at the start or
// end of a round.
const char* const kTourneys =
    R"({"tourneylist":[)"
    R"({"detail":{"tourney_id":"t1","name":"Cup","entry_fee":50,"currency":"key_gems","max_entry_count":3,)"
    R"("category":1,"end_time":"2030-01-01T00:00:00Z","metadata":"{\"Race\":\"RaceOne\"}"},"joined":{}},)"
    R"({"detail":{"tourney_id":"t2","name":"Joined Cup","entry_fee":50,"currency":"key_gems","max_entry_count":3,)"
    R"("category":1,"end_time":"2030-01-01T00:00:00Z","metadata":"{\"Race\":\"RaceOne\"}"},)"
    R"("joined":{"tourney_id":"t2","curr_entry_count":0,"leaderboard_id":"lb2","rank":1,"curr_players":1}}]})";
// One finished, unclaimed tournament, so that the completed screen has a row 0 whose claim button
// can be pressed.
const char* const kCompleted =
    R"({"tourneylist":[{"tourney_id":"t0","tourney_name":"Old Cup","leaderboard_id":"lb0","rank":1,)"
    R"("joined_player_count":2,"score":5,"value":100,"key":"key_gems","is_claimed":false,)"
    R"("reward_info":{"virtual":{"key":"key_gems","value":100}},)"
    R"("end_time":"2026-03-09T00:00:00Z"}]})";

class BadReplyTest : public ScreensFixture {
protected:
    testnet::RecordingServer peer;
    // The responder reads both on every request, so a test can switch the fault between rounds
    // without touching the peer. An empty badPath means no fault.
    std::string badPath, badBody;

    void SetUp() override {
        ScreensFixture::SetUp();
        peer.setResponder([this](const testnet::RecordedRequest& r) {
            testnet::Reply out;
            // A reverse search that starts at position 0 can match nowhere else, so this is a
            // prefix test: "/v1/playtournament/" also covers a path with an id after it.
            auto is = [&](const char* p) { return r.path.rfind(p, 0) == 0; };
            // Tested first, so that the fault wins over the good reply for the same path, as in
            // the play case.
            if (!badPath.empty() && is(badPath.c_str()))
                out.body = badBody;
            else if (is("/v1/authenticate"))
                out.body = R"({"player_id":"p-1","token":"tk-1","userName":"Ana"})";
            else if (is("/v1/getcurrencylist"))
                out.body = R"({"currencylist":[{"name":"Coins","key":"key_gems"}]})";
            else if (is("/v1/gettournamentdetails"))
                out.body = kTourneys;
            else if (is("/v1/completedtournaments"))
                out.body = kCompleted;
            else if (is("/v1/playtournament/"))
                out.body = R"({"leaderboard_id":"lb2","leaderboard":[]})";
            else
                out.body = "{}";
            return out;
        });
        // Connecting comes before signing in, so that the session is opened with the peer and its
        // canned authenticate reply.
        connect(peer.hostPort());
        signIn("user-a", "Ana");
    }
    // Gives null when the prefab does not load or lacks the component, so callers assert the
    // result before using it.
    template <class T>
    T* build(const char* resource) {
        const engine::Prefab* p = engine::Resources::Load(UIPanelController::ThemePath(resource));
        engine::GameObject* go = p ? engine::Instantiate(p) : nullptr;
        return go ? go->GetComponent<T>() : nullptr;
    }
    /// The error dialogue is up; its button closes the screens and tells the game.
    void expectUsableErrorDialogue() {
        ASSERT_TRUE(stepUntil([&] { return dialogue() != ""; }, 10)) << "no dialogue";
        EXPECT_EQ(dialogue(), "Server Error");
        int backs = 0;
        auto sub = facade.OnBackToLobby.Subscribe([&] { ++backs; });
        ASSERT_TRUE(lobby()->dialogueButton1->Press());
        engine.step(5, kDt);
        // Exactly one event: zero would mean a dead button, two a handler bound twice.
        EXPECT_EQ(backs, 1);
        facade.OnBackToLobby.Unsubscribe(sub);
    }
};

TEST_F(BadReplyTest, EveryScreenRequestEndsInTheErrorDialogueAndMovesNoCoins) {
    struct Case {
        const char* what;
        const char* path;
        // Readable JSON with a wrong type, such as the number 7 for a tournament id or the string
        // "100" for a reward value.
        const char* wrongTyped;
        // Goes as far as sending the request that will fail. Waiting for the outcome is left to
        // expectUsableErrorDialogue.
        std::function<void()> act;
    };
    const Case cases[] = {
        {"join from a card", "/v1/jointournament/", R"({"tourney_id":7})",
         [this] { ASSERT_TRUE(card("Cup")->PlayJoinBtn->Press()); }},
        {"play from a card", "/v1/playtournament/", R"({"leaderboard_id":9})",
         [this] { ASSERT_TRUE(card("Joined Cup")->PlayJoinBtn->Press()); }},
        {"claim from a finished card", "/v1/claimreward/",
         R"({"reward_info":{"virtual":{"key":"key_gems","value":"100"}}})",
         [this] {
             auto* screen = build<CompletedTourney>(CompletedTourney::kResource);
             ASSERT_TRUE(screen);
             screen->gameObject()->SetActive(true);
             // The list request still gets its good reply here, since the fault sits on the claim
             // path alone.
             ASSERT_TRUE(stepUntil([&] { return !screen->rows.empty(); }));
             ASSERT_TRUE(screen->rows[0]->ClaimButton->Press());
         }},
        {"create a friendly", "/v1/createtournament", R"({"tourney_id":3})",
         [this] {
             auto* panel = build<FriendlyPanel>(FriendlyPanel::kResource);
             ASSERT_TRUE(panel);
             panel->OnCreateBtnClicked();
             panel->createPanel->nameInput->setText("Cup");
             ASSERT_TRUE(panel->createPanel->CreateButton->Press());
         }},
        {"join a friendly", "/v1/joinprivatetournament", R"({"leaderboard":"x"})",
         [this] {
             auto* panel = build<FriendlyPanel>(FriendlyPanel::kResource);
             ASSERT_TRUE(panel);
             panel->OnJoinBtnClicked();
             panel->joinPanel->codeInput->setText("ABCD");
             panel->joinPanel->OnJoinBtnClicked();
         }},
        {"send the score", "/v1/submitscore/", R"({"rank":"first"})",
         [this] {
             ASSERT_TRUE(card("Joined Cup")->PlayJoinBtn->Press());
             // The play request succeeds in this case, so a match has started before the score is
             // refused.
             ASSERT_TRUE(stepUntil([&] { return !played.empty(); }));
             facade.SubmitScore(10, 0, "10");
             ASSERT_TRUE(stepUntil([&] { return ui().ResultPanelLoaded != nullptr; }));
         }},
    };
    for (const Case& c : cases)
        for (const char* body : {"{\"tourney_id\":\"t", c.wrongTyped}) {
            SCOPED_TRACE(std::string(c.what) + " / " + body);
            badPath = c.path;
            badBody = body;
            played.clear();
            ASSERT_NO_FATAL_FAILURE(open());
            ASSERT_NO_FATAL_FAILURE(c.act());
            ASSERT_NO_FATAL_FAILURE(expectUsableErrorDialogue());
            // Joining would leave 200 and the claim would give 350. Neither value is reset between
            // rounds, so a change in one round also shows in the next.
            EXPECT_EQ(coins, 250);
            EXPECT_EQ(moneyEvents, 0);
            // The score case had to start a match to have a score to send, so it is exempt.
            if (std::string(c.path) != "/v1/submitscore/") {
                EXPECT_TRUE(played.empty());
            }
            // Takes the screens down so that the next round opens a new lobby.
            ui().ShowPanel(Panels::None, Panels::None, {});
            badPath.clear();
        }
}

}  // namespace
