/*
 * Works out which finished tournaments still owe a player a reward, lists them, and pays them on a
 * claim. The list and a claim of "all" both start from pending(); a claim of one tournament makes
 * its own checks, so it can say which one failed. Each payment goes through markClaimed(), which
 * marks the entry and then credits the wallet inside the caller's write transaction. A tournament
 * counts as finished only once the submit grace has passed after its end.
 */
#include "tourney/RewardService.h"

#include "tourney/ApiError.h"
#include "tourney/Clock.h"
#include "tourney/Config.h"
#include "tourney/Database.h"
#include "tourney/TournamentStore.h"
#include "tourney/UtcTime.h"
#include "tourney/Wallet.h"

namespace tourney {

using nlohmann::ordered_json;

namespace {

struct Pending {
    TournamentRow tournament;
    RewardTier tier;
};

bool pays(const RewardTier* t) {
    // One positive amount is enough; a null tier pays nothing.
    return t && (t->virtualValue > 0 || t->ingameValue > 0);
}

// Every reward of a finished tournament the player has earned and not claimed, oldest first.
std::vector<Pending> pending(Database& db, TournamentStore& store, std::int64_t playerId,
                             std::int64_t settledBefore) {
    std::vector<std::int64_t> ids;
    {
        // The query narrows the choice; whether the entry earned a tier is worked out below, one
        // tournament at a time. The ids are gathered first, so this query is out of scope before
        // the store is asked.
        auto q = db.query(
            "SELECT t.id FROM tournaments t JOIN entries e ON e.tournament_id = t.id "
            "WHERE e.player_id = ?1 AND e.score IS NOT NULL AND e.claimed_at IS NULL "
            "AND t.end_time <= ?2 AND t.rewards <> '[]' ORDER BY t.end_time, t.id");
        q.bind(1, playerId).bind(2, settledBefore);
        while (q.next()) ids.push_back(q.integer(0));
    }
    std::vector<Pending> out;
    for (auto id : ids) {
        auto t = store.byId(db, id);
        auto e = store.entry(db, id, playerId);
        if (!t || !e) continue;
        const RewardTier* tier = store.earnedReward(db, *t, *e);
        if (pays(tier)) out.push_back(Pending{*t, *tier});
    }
    return out;
}

/// Marks the reward claimed and pays it; false (nothing paid) when a claim running beside this one
/// took it first.
bool markClaimed(Database& db, std::int64_t tournamentId, std::int64_t playerId, const RewardTier& tier,
                 std::int64_t now) {
    // The test for a null claimed_at is part of the update, so of two claims for one entry only
    // one changes the row.
    db.query(
          "UPDATE entries SET claimed_at = ?1, claimed_key = ?2, claimed_value = ?3 "
          "WHERE tournament_id = ?4 AND player_id = ?5 AND claimed_at IS NULL")
        .bind(1, now)
        .bind(2, tier.virtualKey)
        .bind(3, tier.virtualValue)
        .bind(4, tournamentId)
        .bind(5, playerId)
        .run();
    // Both credits come after this test, so a claim that changed no row pays nothing. One of the
    // two amounts may be zero, as pays() asks for just one.
    if (db.changes() != 1) return false;
    Wallet::credit(db, playerId, tier.virtualKey, tier.virtualValue);
    Wallet::credit(db, playerId, tier.ingameKey, tier.ingameValue);
    return true;
}

}  // namespace

ordered_json RewardService::unclaimed(std::int64_t playerId) {
    // With now at 1000 and a grace of 60 the limit is 940: a tournament that ended at 940 can be
    // listed, one that ended at 941 not yet.
    const std::int64_t settled = ctx_.clock.now() - ctx_.config.limits.submitGraceSeconds;
    return ctx_.db.read([&](Database& db) {
        ordered_json list = ordered_json::array();
        for (const auto& p : pending(db, ctx_.store, playerId, settled)) {
            ordered_json u;
            u["name"] = p.tournament.name;
            u["leaderboard_id"] = p.tournament.leaderboardId();
            u["end_time"] = UtcTime::format(p.tournament.endTime);
            u["reward_info"] = TournamentStore::rewardObject(&p.tier);
            list.push_back(std::move(u));
        }
        return ordered_json{{"unclaimed", std::move(list)}};
    });
}

ordered_json RewardService::claim(std::int64_t playerId, const std::string& leaderboardId) {
    const std::int64_t now = ctx_.clock.now();
    const std::int64_t settled = now - ctx_.config.limits.submitGraceSeconds;
    // The work can run again after a database conflict, so the totals live inside it and start
    // from zero, while now stays the same.
    return ctx_.db.write([&](Database& db) {
        if (leaderboardId == "all") {
            const auto all = pending(db, ctx_.store, playerId, settled);
            if (all.empty()) throw ApiError::notFound("there are no unclaimed rewards");
            // One reply carries one currency: claim every reward of the oldest one's kind,
            // the others stay for the next claim.
            const std::string vkey = all.front().tier.virtualKey;
            const std::string ikey = all.front().tier.ingameKey;
            RewardTier sum;
            sum.virtualKey = vkey;
            sum.ingameKey = ikey;
            int claimed = 0;
            for (const auto& p : all) {
                // Both keys must match: if the oldest reward is in gold and gems, one in gold and
                // tickets is left for later.
                if (p.tier.virtualKey != vkey || p.tier.ingameKey != ikey) continue;
                // A claim beside this one (another connection of the same player) may have taken
                // a reward since it was listed: it is no longer this claim's to pay.
                if (!markClaimed(db, p.tournament.id, playerId, p.tier, now)) continue;
                ++claimed;
                sum.virtualValue += p.tier.virtualValue;
                sum.ingameValue += p.tier.ingameValue;
            }
            // The first listed reward matches its own keys, so zero here means other claims took
            // every matching one.
            if (claimed == 0) throw ApiError::notFound("there are no unclaimed rewards");
            return ordered_json{{"reward_info", TournamentStore::rewardObject(&sum)}};
        }
        const auto id = TournamentStore::parseLeaderboardId(leaderboardId);
        auto t = id ? ctx_.store.byId(db, *id) : std::nullopt;
        if (!t) throw ApiError::notFound("no leaderboard with id " + leaderboardId);
        auto e = ctx_.store.entry(db, t->id, playerId);
        if (!e) throw ApiError::notFound("you did not play in this tournament");
        if (t->endTime > settled) throw ApiError::conflict("the tournament has not finished yet");
        if (e->claimed) throw ApiError::conflict("the reward has already been claimed");
        const RewardTier* tier = ctx_.store.earnedReward(db, *t, *e);
        if (!pays(tier)) throw ApiError::conflict("your rank earned no reward in this tournament");
        // Can fail although e->claimed was false above, when another claim marks the entry in
        // between.
        if (!markClaimed(db, t->id, playerId, *tier, now))
            throw ApiError::conflict("the reward has already been claimed");
        return ordered_json{{"reward_info", TournamentStore::rewardObject(tier)}};
    });
}

}  // namespace tourney
