#pragma once
// What the service last said about the player, for the tournament screens: the live
// tournaments with the player's joined state, the duels, the friendly tournaments, the completed
// tournaments and the currency names, plus the player's balance per currency as the game handed
// it in. A passive store: the screens fill it from their replies and read its maps directly;
// nothing of it is written to disk. One shared instance; game thread only.
//
// The maps keep the order in which the service listed the tournaments (a tournament listed twice
// keeps its first place and the later entry).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/SingletonHolder.h"
#include "tournament/connector/CompletedTourneyDetail.h"
#include "tournament/connector/OrderedMap.h"
#include "tournament/connector/TourneyDetail.h"

namespace engine {
struct Sprite;
}
namespace Tolvyn::Tourney::Data {
class IApiTourneyList;
class IAPIJoinTourney;
class IApiPlayTourney;
class IApiSubmitScore;
class IAPICompTourneyList;
class IAPICurrencyList;
}  // namespace Tolvyn::Tourney::Data

namespace Tolvyn::Tourney::Connector {

class UserDataContainer : public engine::SingletonHolder<UserDataContainer> {
public:
    static constexpr const char* FullTypeName = "Tolvyn.Tourney.Connector.UserDataContainer";

    template <class V>
    using ById = std::optional<OrderedMap<std::shared_ptr<V>>>;

    /// Every entry of the last tournament list, ended ones included (none before the first list).
    ById<TournamnetData> MyTotalTourney;
    ById<JoinedTourneyDetail> MyJoinedTourney;
    /// Tournaments whose end time is still ahead, with the player's joined state.
    ById<TourneyDetail> UpdatedTourneyData;
    ById<TournamnetData> MyDuels;
    /// The player's friendly tournaments, all joined.
    ById<TourneyDetail> UpdatedFriendlyData;
    std::optional<std::vector<std::shared_ptr<CompletedTourneyDetail>>> CompletedTourney;
    /// Currency key to display name.
    OrderedMap<std::string> currencyList;
    /// Currency key to balance, as handed in by the game.
    OrderedMap<std::int64_t> userMoney;
    int unclaimedRewardsCount = 0;
    std::shared_ptr<engine::Sprite> tempDuelOpponentSprite;
    int tempRewardsCount = 0;

    int UnclaimedRewardsCount() const { return unclaimedRewardsCount; }
    void UnclaimedRewardsCount(int v) { unclaimedRewardsCount = v; }

    void UpdateTourneyData(const Tolvyn::Tourney::Data::IApiTourneyList& tourneys);
    void UpdateTourneyDataOnJoin(const std::string& tourneyID,
                                 const Tolvyn::Tourney::Data::IAPIJoinTourney& JoinedData);
    void UpdateTourneyDataOnPlay(const std::string& tourneyID,
                                 const Tolvyn::Tourney::Data::IApiPlayTourney& PlayData);
    void UpdateTourneyDataOnScore(const std::string& tourneyId,
                                  const Tolvyn::Tourney::Data::IApiSubmitScore& data);
    void UpdateFriendlyDataOnScore(const std::string& tourneyId,
                                   const Tolvyn::Tourney::Data::IApiSubmitScore& data);
    void UpdateCompTourneyData(const Tolvyn::Tourney::Data::IAPICompTourneyList& dataRcvd);
    /// Marks that completed entry (the same object) claimed.
    void UpdateRewardsClaimed(const std::shared_ptr<CompletedTourneyDetail>& data);
    void UpdateCurrencyList(const Tolvyn::Tourney::Data::IAPICurrencyList& dataRcvd);
    /// Display name of a currency key, empty when unknown.
    std::string GetCurrencyName(const std::string& CurrKey) const;
    std::string GetCurrencyDisplayTextForKey(const std::string& currencyKey) const;
    /// The balances of the named currencies as digits, run together in map order.
    std::string GetDisplayCurrencyText() const;
    /// Takes over the game's balances; keys not in the map keep theirs.
    void setUserMoney(const std::map<std::string, std::int64_t>& MoneyDet);
    /// Changes one balance (only a known key is stored) and tells the game through
    /// ArenaSDKEvent.UserMoneyUpdate, known key or not.
    void UpdateUserMoney(std::int64_t val, const std::string& CurrencyKey, bool isIncrease);
    const OrderedMap<std::int64_t>& getUserMoney() const { return userMoney; }

private:
    static void applyScore(ById<TourneyDetail>& map, const std::string& tourneyId,
                           const Tolvyn::Tourney::Data::IApiSubmitScore& data);
};

}  // namespace Tolvyn::Tourney::Connector
