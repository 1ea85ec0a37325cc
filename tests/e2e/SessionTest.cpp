// Signing in, the profile, and the session operations of the client against the service.

#include <algorithm>

#include "EndToEndFixture.h"
#include "tournament/client/CommonUserData.h"

namespace e2e {
namespace {

using namespace Tolvyn::Tourney::Data;
using Tolvyn::Common::AvatarType;
using Tolvyn::Common::CommonUserData;

class SessionTest : public EndToEndFixture {};

// Follows one player through creation, a profile change, repeated sign-ins and a refused update.
// Signing in again is how the test reads back what the service stored.
TEST_F(SessionTest, FirstContactCreatesThePlayerAndTheProfileIsKept) {
    Player a = signIn("sess-a", "Alice");
    ASSERT_TRUE(controller->CurrentSession);
    EXPECT_TRUE(controller->CurrentSession->Created());
    // At six bits per character, as in base64, 22 characters hold 132 bits, while 21 would hold
    // only 126.
    EXPECT_GE(a.token.size(), 22u) << "at least 128 random bits";
    EXPECT_FALSE(controller->CurrentSession->RefreshToken().empty());
    EXPECT_EQ(CommonUserData::Instance().userName, "Alice");

    std::shared_ptr<Tolvyn::Common::IAPIUpdateUserData> reply;
    int updated = 0;
    // Subscribed after the first sign-in, so the count of 1 below comes from this one update.
    controller->UserProfileUpdated.Subscribe([&] { ++updated; });
    // The blanks around the name are deliberate: the reply has to carry "Alicia" without them.
    auto t = controller->UpdateUserDetails("  Alicia ", 3, "human", [&](auto r) { reply = r; });
    ASSERT_TRUE(await(t));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Name(), "Alicia");
    EXPECT_EQ(reply->Status(), "success");
    EXPECT_EQ(updated, 1);

    // Signing in again: the same player, not created, with the stored profile.
    Player again = signIn("sess-a", "Ignored");
    EXPECT_EQ(again.id, a.id);
    // The player stays the same, but each sign-in hands out a new token. The name passed this time
    // must not replace the stored one.
    EXPECT_NE(again.token, a.token);
    EXPECT_FALSE(controller->CurrentSession->Created());
    EXPECT_EQ(CommonUserData::Instance().userName, "Alicia");
    EXPECT_EQ(CommonUserData::Instance().AvatarGroup, AvatarType::human);
    EXPECT_EQ(CommonUserData::Instance().AvatarIndex, 3);

    // The address form: the stored address replaces the avatar group.
    std::shared_ptr<Tolvyn::Common::IAPIUpdateUserData> byUrl;
    auto u = controller->UpdateUserDetails("Alicia", "https://avatars.invalid/alicia.png",
                                           [&](auto r) { byUrl = r; });
    ASSERT_TRUE(await(u));
    ASSERT_TRUE(byUrl);
    // A further sign-in is needed here, because the address is checked as it comes back from the
    // service and not as it was just set.
    signIn("sess-a", "Ignored");
    EXPECT_EQ(CommonUserData::Instance().MyAvatarURL, "https://avatars.invalid/alicia.png");

    // A refused update reaches ErrorFromServer with the general message and -1.
    std::string message;
    int code = 0;
    controller->ErrorFromServer.Subscribe([&](const std::string& m, int c) {
        message = m;
        code = c;
    });
    auto bad =
        controller->UpdateUserDetails("Alicia", 3, "alien", [&](auto) { ADD_FAILURE() << "accepted"; });
    // The refused call still completes normally. The refusal shows only through the event, and the
    // success callback must not run.
    ASSERT_TRUE(await(bad));
    EXPECT_EQ(code, -1);
    EXPECT_EQ(message, Tolvyn::Server::TolvynException::DefaultMessage);
    EXPECT_NE(
        std::find(
            logLines.begin(), logLines.end(),
            "Exception caught Hit >>>> Message : Our servers are not responding. Please try after sometime."),
        logLines.end());
}

// Walks a session through its life: the refresh token buys a new pair of tokens, the old token
// stops working at once, and logout ends the new one too.
TEST_F(SessionTest, RefreshReplacesTheSessionAndLogoutEndsIt) {
    Player a = signIn("sess-b", "Bruno");
    const std::string refresh = controller->CurrentSession->RefreshToken();
    auto& api = client->apiClient();
    auto health = api.HealthcheckAsync(a.token);
    ASSERT_TRUE(await(health));
    EXPECT_FALSE(health.failed()) << describe(health.exception());

    auto body = std::make_shared<ApiSessionRefreshRequest>();
    // The body takes the refresh token, not the session token used for ordinary calls.
    body->fields.Token = refresh;
    auto renewed = ok(api.SessionRefreshAsync(kGameId, kSecret, body));
    ASSERT_TRUE(renewed);
    EXPECT_EQ(renewed->MyID(), a.id);
    ASSERT_FALSE(renewed->Token().empty());
    EXPECT_NE(renewed->Token(), a.token);
    auto old = serviceError(client->GetTourneyList(a.token, std::string("1")));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->ErrorCode, 401);
    // Shows that the new token works before logout, so the 401 afterwards can only come from the
    // logout.
    EXPECT_TRUE(ok(client->GetCurrencyData(renewed->Token())));

    auto logoutBody = std::make_shared<ApiSessionLogoutRequest>();
    logoutBody->fields.Token = renewed->Token();
    logoutBody->fields.RefreshToken = renewed->RefreshToken();
    auto out = api.SessionLogoutAsync(renewed->Token(), logoutBody);
    ASSERT_TRUE(await(out));
    EXPECT_FALSE(out.failed()) << describe(out.exception());
    auto gone = serviceError(client->GetCurrencyData(renewed->Token()));
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->ErrorCode, 401);
}

TEST_F(SessionTest, AnExpiredSessionIsRenewedByReauthenticating) {
    Player a = signIn("sess-d", "Dana");
    // 86400 seconds are one day; the extra second takes the clock just past the session's lifetime
    // without any real waiting.
    server->clock().advance(86400 + 1);
    auto expired = serviceError(client->GetCurrencyData(a.token));
    ASSERT_TRUE(expired);
    EXPECT_EQ(expired->ErrorCode, 401);
    EXPECT_EQ(expired->ErrorMsg, "the session token is unknown or has expired");

    // The controller obtains a new session although the old one has already expired. The player id
    // has to stay the same while the token changes.
    auto renew = controller->RefreshSession();
    ASSERT_TRUE(await(renew));
    ASSERT_FALSE(renew.failed()) << describe(renew.exception());
    const std::string fresh = controller->getAuthToken();
    EXPECT_NE(fresh, a.token);
    // A missing id becomes an empty string, so the comparison fails cleanly instead of throwing.
    EXPECT_EQ(controller->getMyuserId().value_or(""), a.id);
    EXPECT_TRUE(ok(client->GetCurrencyData(fresh)));
}

TEST_F(SessionTest, CurrencyListAndAccount) {
    Player a = signIn("sess-c", "Chen");
    auto cur = ok(client->GetCurrencyData(a.token));
    ASSERT_TRUE(cur);
    // Asserted before the entries are indexed, and the order of the two currencies is part of what
    // is checked.
    ASSERT_EQ(cur->CurrencyList().size(), 2u);
    EXPECT_EQ(cur->CurrencyList()[0]->CurrentKey(), "key_gems");
    EXPECT_EQ(cur->CurrencyList()[0]->CurrentName(), "Coins");
    EXPECT_EQ(cur->CurrencyList()[1]->CurrentKey(), "key_stars");
    auto acc = ok(client->apiClient().GetAccountAsync(a.token));
    ASSERT_TRUE(acc);
    EXPECT_EQ(acc->User()->Id(), a.id);
    EXPECT_EQ(acc->User()->Username(), "Chen");
    // The string passed to signIn() comes back as the account's custom id, separate from the id
    // the service assigned.
    EXPECT_EQ(acc->CustomId(), "sess-c");
}

}  // namespace
}  // namespace e2e
