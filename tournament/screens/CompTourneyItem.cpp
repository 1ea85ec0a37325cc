#include "tournament/screens/CompTourneyItem.h"

#include "platform/ui/Text.h"
#include "tournament/connector/CompletedTourneyDetail.h"
#include "tournament/connector/UserDataContainer.h"

namespace Tolvyn::Tourney::UI {

namespace {
void setText(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (t) t->setText(s);
}
}  // namespace

void CompTourneyItem::UpdateUI() {
    if (!data) return;
    const auto& d = *data;
    setText(TourneyName, d.TourneyName);
    setText(Rank, "#" + std::to_string(d.MyRank) + " of " + std::to_string(d.JoinedPlayer));
    setText(Score, std::to_string(d.Score));
    const std::string currency =
        Tolvyn::Tourney::Connector::UserDataContainer::Instance().GetCurrencyName(d.RewardCurrency);
    setText(Reward, d.RewardAmnt > 0 ? std::to_string(d.RewardAmnt) + " " + currency : "No reward");
    setText(Status, d.RewardAmnt <= 0 ? "" : d.IsClaimed ? "Claimed" : "Unclaimed");
}

}  // namespace Tolvyn::Tourney::UI
