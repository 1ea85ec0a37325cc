/*
 * Fills the player's tournament store from service replies and keeps it current between them. A
 * full list rebuilds the tournament, duel and friendly maps; the join, play and score replies then
 * patch single entries found by tournament id, and do nothing when the map or the entry is absent.
 * Currency names and balances are kept in separate maps that meet only when the balances are shown
 * as text.
 */
#include "tournament/connector/UserDataContainer.h"

#include <algorithm>
#include <limits>

#include "tournament/client/Debug.h"
#include "tournament/client/TourneyRecords.h"
#include "tournament/connector/ArenaSDKEvent.h"
#include "tournament/connector/TourneyTime.h"

namespace Tolvyn::Tourney::Connector {

using Tolvyn::Common::Debug;
using namespace Tolvyn::Tourney::Data;

// Starts from empty maps, so nothing from the previous list survives, including changes made by
// later join, play or score replies. The joined records are collected in a pass of their own, so
// that the second pass can look them up by id whatever the order of the entries.
void UserDataContainer::UpdateTourneyData(const IApiTourneyList& tourneys) {
    MyTotalTourney.emplace();
    MyJoinedTourney.emplace();
    UpdatedTourneyData.emplace();
    MyDuels.emplace();
    UpdatedFriendlyData.emplace();

    for (const auto& entry : tourneys.Tournaments()) {
        const auto joined = entry->JoinedData();
        // An empty id in the joined data means that the player has not joined this tournament.
        if (!joined->Tourneyid().empty())
            MyJoinedTourney->set(joined->Tourneyid(), std::make_shared<JoinedTourneyDetail>(*joined));
    }
    // Read once, so that all entries are measured against the same moment.
    const std::int64_t now = UtcNowSeconds();
    for (const auto& entry : tourneys.Tournaments()) {
        const auto detail = entry->TourneyDetail();
        const std::string& id = detail->Tourneyid();
        auto data = std::make_shared<TournamnetData>(*detail);
        MyTotalTourney->set(id, data);
        std::shared_ptr<JoinedTourneyDetail> joined;
        if (auto* j = MyJoinedTourney->find(id)) joined = *j;
        const std::optional<std::int64_t> end = ParseTimeToUtc(detail->EndTime());
        if (!end) {
            Debug::LogError("Tournament " + id + " has an end time that is not a date and time: \"" +
                            detail->EndTime() + "\"");
            // The entry is already in MyTotalTourney; without a readable end time it only stays
            // out of the live tournaments.
            continue;
        }
        // A tournament ending exactly now counts as over. The live entry gets its own copy of the
        // tournament data but shares the joined record with MyJoinedTourney, so a change made to
        // that record shows in both maps.
        if (*end > now)
            UpdatedTourneyData->set(
                id, std::make_shared<TourneyDetail>(std::make_shared<TournamnetData>(*data), joined,
                                                    static_cast<bool>(joined)));
    }
    for (const auto& duel : tourneys.Duels())
        MyDuels->set(duel->Tourneyid(), std::make_shared<TournamnetData>(*duel));
    // Friendly tournaments are stored as joined whatever their end time; no clock test applies
    // here.
    for (const auto& entry : tourneys.PrivateTourney()) {
        const auto detail = entry->TourneyDetail();
        UpdatedFriendlyData->set(detail->Tourneyid(),
                                 std::make_shared<TourneyDetail>(
                                     std::make_shared<TournamnetData>(*detail),
                                     std::make_shared<JoinedTourneyDetail>(*entry->JoinedData()), true));
    }
}

// Puts a fresh joined record in the live entry: the leaderboard id comes from the reply, the
// player count from the listed tournament (0 without one), and the other numbers start at zero.
void UserDataContainer::UpdateTourneyDataOnJoin(const std::string& tourneyID,
                                                const IAPIJoinTourney& joinedData) {
    if (!UpdatedTourneyData) return;
    auto* entry = UpdatedTourneyData->find(tourneyID);
    if (!entry || !*entry) return;
    TourneyDetail& t = **entry;
    const int players = t._tournament ? t._tournament->CurrentPlayers : 0;
    t.isJoined = true;
    t._joinedTourneyData =
        std::make_shared<JoinedTourneyDetail>(tourneyID, 0, players, 0, 0, 0, joinedData.LeaderBoardID());
}

// Counts the attempt locally as soon as play starts; a later score reply overwrites the count with
// the service's own through applyScore. An entry without a joined record is left alone.
void UserDataContainer::UpdateTourneyDataOnPlay(const std::string& tourneyID,
                                                const IApiPlayTourney& playData) {
    if (!UpdatedTourneyData) return;
    auto* entry = UpdatedTourneyData->find(tourneyID);
    if (!entry || !*entry || !(*entry)->_joinedTourneyData) return;
    JoinedTourneyDetail& j = *(*entry)->_joinedTourneyData;
    j.CurrentAttempt += 1;
    j.LeaderBoardID = playData.LeaderBoardID();
}

// Shared by the live and the friendly maps. The values replace the old ones and are not added to
// them, so applying the same reply twice changes nothing further.
void UserDataContainer::applyScore(ById<TourneyDetail>& map, const std::string& tourneyId,
                                   const IApiSubmitScore& data) {
    if (!map) return;
    auto* entry = map->find(tourneyId);
    if (!entry || !*entry || !(*entry)->_joinedTourneyData) return;
    JoinedTourneyDetail& j = *(*entry)->_joinedTourneyData;
    j.MyRank = data.MyRank();
    j.Score = data.BestScore();
    j.CurrentPlayers = data.CurrentPlayer();
    j.LeaderBoardID = data.LeaderBoardID();
    j.CurrentAttempt = data.EntryCount();
}

void UserDataContainer::UpdateTourneyDataOnScore(const std::string& tourneyId, const IApiSubmitScore& data) {
    applyScore(UpdatedTourneyData, tourneyId, data);
}

void UserDataContainer::UpdateFriendlyDataOnScore(const std::string& tourneyId, const IApiSubmitScore& data) {
    applyScore(UpdatedFriendlyData, tourneyId, data);
}

void UserDataContainer::UpdateCompTourneyData(const IAPICompTourneyList& dataRcvd) {
    CompletedTourney.emplace();
    CompletedTourney->reserve(dataRcvd.CompTournaments().size());
    for (const auto& c : dataRcvd.CompTournaments())
        CompletedTourney->push_back(std::make_shared<CompletedTourneyDetail>(*c));
}

// Compares pointers, not contents. UpdateCompTourneyData makes new objects each time, so an entry
// kept from before the latest list matches nothing and no flag is set.
void UserDataContainer::UpdateRewardsClaimed(const std::shared_ptr<CompletedTourneyDetail>& data) {
    if (!CompletedTourney || !data) return;
    for (const auto& c : *CompletedTourney)
        if (c == data) c->IsClaimed = true;
}

// Clears first, so a currency missing from the new list loses its name; its balance in userMoney
// is not touched.
void UserDataContainer::UpdateCurrencyList(const IAPICurrencyList& dataRcvd) {
    currencyList.clear();
    for (const auto& c : dataRcvd.CurrencyList()) currencyList.set(c->CurrentKey(), c->CurrentName());
}

std::string UserDataContainer::GetCurrencyName(const std::string& key) const {
    const std::string* name = currencyList.find(key);
    return name ? *name : std::string();
}

std::string UserDataContainer::GetCurrencyDisplayTextForKey(const std::string& key) const {
    return GetCurrencyName(key);
}

// There is no separator: balances of 50 and 3 give "503". A balance whose key has no entry in
// currencyList is logged and left out.
std::string UserDataContainer::GetDisplayCurrencyText() const {
    std::string out;
    for (const auto& [key, balance] : userMoney) {
        if (currencyList.contains(key))
            out += std::to_string(balance);
        else
            Debug::LogError("Currency key is not setup for the Game : " + key);
    }
    return out;
}

void UserDataContainer::setUserMoney(const std::map<std::string, std::int64_t>& money) {
    for (const auto& [key, amount] : money) userMoney.set(key, amount);
}

void UserDataContainer::UpdateUserMoney(std::int64_t val, const std::string& key, bool isIncrease) {
    const std::int64_t* current = userMoney.find(key);
    const std::int64_t base = current ? *current : 0;
    // A balance saturates at the ends of its range instead of wrapping round.
    std::int64_t updated = 0;
    // The built-ins report overflow and leave a wrapped result, which is replaced below. The sign
    // of `val` matters as well as the direction, since subtracting a negative amount can pass the
    // upper end. Adding 100 to a balance 7 below the maximum gives the maximum.
    const bool overflow = isIncrease ? __builtin_add_overflow(base, val, &updated)
                                     : __builtin_sub_overflow(base, val, &updated);
    if (overflow)
        updated = (isIncrease ? val > 0 : val < 0) ? std::numeric_limits<std::int64_t>::max()
                                                   : std::numeric_limits<std::int64_t>::min();
    // An unknown key was reckoned from 0 for the log line only and is not added to the map.
    if (current) userMoney.set(key, updated);
    Debug::Log("Updated User Money :\nKey : " + key + "  Value : " + std::to_string(updated));
    // Raised after the store, so a listener reading userMoney finds the new balance. It carries
    // the amount of the change, not the resulting balance.
    ArenaSDKEvent::Instance().FireOnUpdateUserMoney(val, key, isIncrease);
}

}  // namespace Tolvyn::Tourney::Connector
