/*
 * Copies a tournament or duel record of the service into plain values. Building a TournamnetData
 * also turns the entry type into a flag, passes the metadata text through ReadMetadataText and
 * builds the reward tiers through the RewardList constructor. Metadata that cannot be read is
 * logged and left out, while the rest of the tournament is still filled in.
 */
#include "tournament/connector/TournamnetData.h"

#include <nlohmann/json.hpp>

#include "tournament/client/Debug.h"
#include "tournament/client/TourneyRecords.h"

namespace Tolvyn::Tourney::Connector {

namespace {
// Folds only the letters A to Z. The loop stops at the end of the shorter text, so the final test
// is what rejects a mere prefix: "advx" against "adv" leaves the loop at 3, where `a` still has a
// letter.
bool equalsIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return i == a.size() && !b[i];
}
}  // namespace

RewardList::RewardList(const Tolvyn::Tourney::Data::IApiTournamentReward& wire) {
    RewardsDistribution.reserve(wire.RewardsDistribution().size());
    for (const auto& tier : wire.RewardsDistribution()) {
        RewardDistribution r;
        r.Start_Rank = tier->StartRank();
        r.End_Rank = tier->EndRank();
        r.CurrencyType = tier->VirtualRewards()->Key();
        r.WinAmount = tier->VirtualRewards()->Value();
        r.InGameType = tier->InGameRewards()->Key();
        r.InGameAmount = tier->InGameRewards()->Value();
        RewardsDistribution.push_back(std::move(r));
    }
}

TournamnetData::TournamnetData(const Tolvyn::Tourney::Data::IApiTournamentData& w)
    : Tourneyid(w.Tourneyid()),
      TourneyName(w.TourneyName()),
      MaxPlayers(w.MaxPlayers()),
      EntryFee(w.EntryFee()),
      Currency(w.Currency()),
      StartTime(w.StartTime()),
      EndTime(w.EndTime()),
      Status(w.Status()),
      MaxEntry(w.MaxEntry()),
      Description(w.Description()),
      CurrentPlayers(w.CurrentPlayers()),
      Category(w.Category()),
      JoinWithVideoAD(equalsIgnoringCase(w.EntryType(), "adv")),
      PlayWithVideoAD(w.PlayWithAd()),
      SortOrder(w.SortOrder()),
      ScoringMode(w.ScoringMode()),
      metadata(ReadMetadataText(w.MetaData())),
      RewardList(*w.RewardList()) {}

std::optional<std::map<std::string, std::string>> ReadMetadataText(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // With exceptions switched off, malformed text gives a discarded value, which is not an object
    // either, so the check below catches both cases.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) {
        Tolvyn::Common::Debug::LogError("Tournament metadata is not a JSON object: " + text);
        return std::nullopt;
    }
    std::map<std::string, std::string> out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it->is_string()) {
            out[it.key()] = it->get<std::string>();
        } else if (it->is_structured()) {
            Tolvyn::Common::Debug::LogError("Tournament metadata holds a list or an object: " + text);
            return std::nullopt;
        } else if (!it->is_null()) {
            // A number or true/false is kept as JSON text, so 5 becomes "5" and true becomes
            // "true". A null is skipped, which leaves its key out of the map.
            out[it.key()] = it->dump();
        }
    }
    return out;
}

}  // namespace Tolvyn::Tourney::Connector
