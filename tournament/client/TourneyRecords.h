/*
 * Describes each JSON record as a field table that is expanded twice, into an interface and into
 * the record implementing it, so a field is added or changed in one place. TEXT, INT and BOOL
 * entries give an accessor and its key; MAP adds the stored member, and REC and LIST also name the
 * nested record and its interface. TournamentApiClient reads replies into the records and hands
 * them out as interfaces. Changing a quoted key changes what is exchanged with the service, while
 * changing an accessor name affects C++ code alone. TOLVYN_FIELDS_TourneyDefinition is no record
 * but a shared part of two tables.
 */
#pragma once
// Tournament records of the service's replies (and the two written request records), each with
// its exact JSON keys and its read-only interface. Leaves come first: a record is declared after
// the records it holds. Field tables and their meaning: see WireBinding.h.

#include "tournament/client/WireBinding.h"

namespace Tolvyn::Tourney::Data {

// ---- rewards ---------------------------------------------------------------------------------
#define TOLVYN_FIELDS_ApiReward(TEXT, INT, BOOL, MAP, REC, LIST) \
    TEXT(Key, "key")                                             \
    INT(Value, "value")
// The interface comes first because the record derives from it, and both must be given the same
// table. The empty last argument is a slot for extra members: ApiJoinedTourneyDetail puts setters
// there and APIFriendlyTourneyDetail puts Attempts with its storage. Such a member is declared
// pure virtual in the interface and overridden in the record, so the two slots change together.
// For this table, {"key":"coins","value":50} gives Key "coins" and Value 50. Other tables nest
// this record under "virtual" and "ingame", so a field added here appears in those rewards too.
TOLVYN_WIRE_INTERFACE(IApiReward, TOLVYN_FIELDS_ApiReward, )
TOLVYN_WIRE_RECORD(ApiReward, IApiReward, TOLVYN_FIELDS_ApiReward, )

#define TOLVYN_FIELDS_ApiRewardObject(TEXT, INT, BOOL, MAP, REC, LIST) \
    REC(ApiReward, IApiReward, _virtual, "virtual", Virtual)           \
    REC(ApiReward, IApiReward, _ingame, "ingame", InGame)
TOLVYN_WIRE_INTERFACE(IApiRewardObject, TOLVYN_FIELDS_ApiRewardObject, )
TOLVYN_WIRE_RECORD(ApiRewardObject, IApiRewardObject, TOLVYN_FIELDS_ApiRewardObject, )

#define TOLVYN_FIELDS_ApiRewardDistribution(TEXT, INT, BOOL, MAP, REC, LIST) \
    INT(StartRank, "start")                                                  \
    INT(EndRank, "end")                                                      \
    REC(ApiReward, IApiReward, _virtualRewards, "virtual", VirtualRewards)   \
    REC(ApiReward, IApiReward, _inGameRewards, "ingame", InGameRewards)
TOLVYN_WIRE_INTERFACE(IApiRewardDistribution, TOLVYN_FIELDS_ApiRewardDistribution, )
TOLVYN_WIRE_RECORD(ApiRewardDistribution, IApiRewardDistribution, TOLVYN_FIELDS_ApiRewardDistribution, )

#define TOLVYN_FIELDS_ApiTournamentReward(TEXT, INT, BOOL, MAP, REC, LIST)                    \
    LIST(ApiRewardDistribution, IApiRewardDistribution, _rewardsDistribution, "distribution", \
         RewardsDistribution)
TOLVYN_WIRE_INTERFACE(IApiTournamentReward, TOLVYN_FIELDS_ApiTournamentReward, )
TOLVYN_WIRE_RECORD(ApiTournamentReward, IApiTournamentReward, TOLVYN_FIELDS_ApiTournamentReward, )

// ---- tournaments -----------------------------------------------------------------------------
// The members a tournament definition and a created friendly tournament share, in wire order.
#define TOLVYN_FIELDS_TourneyDefinition(TEXT, INT) \
    TEXT(Tourneyid, "tourney_id")                  \
    TEXT(TourneyName, "name")                      \
    INT(MaxPlayers, "max_players")                 \
    INT(EntryFee, "entry_fee")                     \
    TEXT(Currency, "currency")                     \
    TEXT(StartTime, "start_time")                  \
    TEXT(EndTime, "end_time")                      \
    TEXT(Status, "status")                         \
    INT(MaxEntry, "max_entry_count")               \
    TEXT(Description, "description")               \
    INT(CurrentPlayers, "current_players")         \
    INT(Category, "category")

#define TOLVYN_FIELDS_ApiTournamnetData(TEXT, INT, BOOL, MAP, REC, LIST)                            \
    TOLVYN_FIELDS_TourneyDefinition(TEXT, INT) TEXT(EntryType, "entry_type")                        \
        BOOL(PlayWithAd, "play_with_ads") INT(SortOrder, "sort_order") INT(ScoringMode, "operator") \
            TEXT(MetaData, "metadata")                                                              \
                REC(ApiTournamentReward, IApiTournamentReward, _rewardList, "rewardlist", RewardList)
TOLVYN_WIRE_INTERFACE(IApiTournamentData, TOLVYN_FIELDS_ApiTournamnetData, )
TOLVYN_WIRE_RECORD(ApiTournamnetData, IApiTournamentData, TOLVYN_FIELDS_ApiTournamnetData, )

#define TOLVYN_FIELDS_ApiJoinedTourneyDetail(TEXT, INT, BOOL, MAP, REC, LIST) \
    TEXT(Tourneyid, "tourney_id")                                             \
    INT(MyRank, "rank")                                                       \
    INT(CurrentPlayers, "curr_players")                                       \
    INT(Score, "score")                                                       \
    INT(SubScore, "subscore")                                                 \
    INT(CurrentAttempt, "curr_entry_count")                                   \
    TEXT(LeaderBoardID, "leaderboard_id")                                     \
    TEXT(JoinCode, "join_code")
TOLVYN_WIRE_INTERFACE(IApiJoinedTourneyDetail, TOLVYN_FIELDS_ApiJoinedTourneyDetail,
                      virtual void SetTourneyid(const std::string& v) = 0;
                      virtual void SetMyRank(int v) = 0; virtual void SetCurrentPlayers(int v) = 0;
                      virtual void SetScore(int v) = 0; virtual void SetSubScore(int v) = 0;)
TOLVYN_WIRE_RECORD(
    ApiJoinedTourneyDetail, IApiJoinedTourneyDetail, TOLVYN_FIELDS_ApiJoinedTourneyDetail,
    void SetTourneyid(const std::string& v) override { fields.Tourneyid = v; } void SetMyRank(int v)
        override { fields.MyRank = v; } void SetCurrentPlayers(int v)
            override { fields.CurrentPlayers = v; } void SetScore(int v)
                override { fields.Score = v; } void SetSubScore(int v) override { fields.SubScore = v; })

#define TOLVYN_FIELDS_ApiFullTourneyData(TEXT, INT, BOOL, MAP, REC, LIST)               \
    REC(ApiTournamnetData, IApiTournamentData, _TourneyDetail, "detail", TourneyDetail) \
    REC(ApiJoinedTourneyDetail, IApiJoinedTourneyDetail, _JoinedData, "joined", JoinedData)
TOLVYN_WIRE_INTERFACE(IApiFullTourneyData, TOLVYN_FIELDS_ApiFullTourneyData, )
TOLVYN_WIRE_RECORD(ApiFullTourneyData, IApiFullTourneyData, TOLVYN_FIELDS_ApiFullTourneyData, )

#define TOLVYN_FIELDS_ApiTourneyList(TEXT, INT, BOOL, MAP, REC, LIST)                       \
    LIST(ApiFullTourneyData, IApiFullTourneyData, _tournaments, "tourneylist", Tournaments) \
    LIST(ApiTournamnetData, IApiTournamentData, _duels, "duellist", Duels)                  \
    LIST(ApiFullTourneyData, IApiFullTourneyData, _privateList, "privatelist", PrivateTourney)
TOLVYN_WIRE_INTERFACE(IApiTourneyList, TOLVYN_FIELDS_ApiTourneyList, )
TOLVYN_WIRE_RECORD(ApiTourneyList, IApiTourneyList, TOLVYN_FIELDS_ApiTourneyList, )

#define TOLVYN_FIELDS_APIJoinTourney(TEXT, INT, BOOL, MAP, REC, LIST) \
    TEXT(TourneyId, "tourney_id")                                     \
    TEXT(LeaderBoardID, "lb_id")                                      \
    TEXT(MyRank, "my_rank")                                           \
    TEXT(TotalPlayer, "totol_player")
TOLVYN_WIRE_INTERFACE(IAPIJoinTourney, TOLVYN_FIELDS_APIJoinTourney, )
TOLVYN_WIRE_RECORD(APIJoinTourney, IAPIJoinTourney, TOLVYN_FIELDS_APIJoinTourney, )

// ---- replays and duels -----------------------------------------------------------------------
#define TOLVYN_FIELDS_APIIntervalData(TEXT, INT, BOOL, MAP, REC, LIST) \
    TEXT(interval, "i")                                                \
    TEXT(data, "d")
TOLVYN_WIRE_INTERFACE(IAPIIntervalData, TOLVYN_FIELDS_APIIntervalData, )
TOLVYN_WIRE_RECORD(APIIntervalData, IAPIIntervalData, TOLVYN_FIELDS_APIIntervalData, )

#define TOLVYN_FIELDS_APIReplayData(TEXT, INT, BOOL, MAP, REC, LIST) \
    MAP(_gameData, "game_data", GameData)                            \
    BOOL(TimeInMilliseconds, "time_type")                            \
    LIST(APIIntervalData, IAPIIntervalData, _intervalData, "interval_data", IntervalData)
TOLVYN_WIRE_INTERFACE(IAPIReplayData, TOLVYN_FIELDS_APIReplayData, )
TOLVYN_WIRE_RECORD(APIReplayData, IAPIReplayData, TOLVYN_FIELDS_APIReplayData, )

#define TOLVYN_FIELDS_ApiDuelOpponenet(TEXT, INT, BOOL, MAP, REC, LIST) \
    TEXT(PlayerId, "player_id")                                         \
    TEXT(PlayerName, "player_name")                                     \
    TEXT(PlayerURL, "avatar_url")                                       \
    TEXT(Metadata, "metadata")                                          \
    REC(APIReplayData, IAPIReplayData, _replayData, "replay_data", ReplayData)
TOLVYN_WIRE_INTERFACE(IApiDuelOpponenet, TOLVYN_FIELDS_ApiDuelOpponenet, )
TOLVYN_WIRE_RECORD(ApiDuelOpponenet, IApiDuelOpponenet, TOLVYN_FIELDS_ApiDuelOpponenet, )

#define TOLVYN_FIELDS_APIJoinDuel(TEXT, INT, BOOL, MAP, REC, LIST) \
    TEXT(LeaderBoardID, "leaderboard_id")                          \
    REC(ApiDuelOpponenet, IApiDuelOpponenet, duelOpponenet, "opponent", OpponenetData)
TOLVYN_WIRE_INTERFACE(IAPIJoinDuel, TOLVYN_FIELDS_APIJoinDuel, )
TOLVYN_WIRE_RECORD(APIJoinDuel, IAPIJoinDuel, TOLVYN_FIELDS_APIJoinDuel, )

// ---- leaderboards, attempts and scores ---------------------------------------------------------
#define TOLVYN_FIELDS_ApiLeaderRecord(TEXT, INT, BOOL, MAP, REC, LIST) \
    INT(AttemptCount, "score_entry_count")                             \
    TEXT(PlayerId, "player_id")                                        \
    INT(Rank, "rank")                                                  \
    INT(Score, "score")                                                \
    TEXT(DisplayScore, "display_score")                                \
    TEXT(Username, "player_name")                                      \
    TEXT(AvatarUrl, "plauer_url")                                      \
    REC(ApiRewardObject, IApiRewardObject, _rewardList, "reward_info", rewardList)
TOLVYN_WIRE_INTERFACE(IApiLeaderRecord, TOLVYN_FIELDS_ApiLeaderRecord, )
TOLVYN_WIRE_RECORD(ApiLeaderRecord, IApiLeaderRecord, TOLVYN_FIELDS_ApiLeaderRecord, )

#define TOLVYN_FIELDS_ApiPlayTourney(TEXT, INT, BOOL, MAP, REC, LIST)                          \
    TEXT(LeaderBoardID, "leaderboard_id")                                                      \
    TEXT(AttemptType, "attempt_type")                                                          \
    TEXT(AttemptDone, "attempt_done")                                                          \
    TEXT(TotalAttempt, "total_attempt")                                                        \
    LIST(ApiLeaderRecord, IApiLeaderRecord, _leaderboardRecords, "leaderboard", LeaderRecords) \
    TEXT(Error, "error")
TOLVYN_WIRE_INTERFACE(IApiPlayTourney, TOLVYN_FIELDS_ApiPlayTourney, )
TOLVYN_WIRE_RECORD(ApiPlayTourney, IApiPlayTourney, TOLVYN_FIELDS_ApiPlayTourney, )

#define TOLVYN_FIELDS_ApiSubmitScore(TEXT, INT, BOOL, MAP, REC, LIST) \
    INT(CurrentScore, "curr_score")                                   \
    INT(BestScore, "best_score")                                      \
    INT(Operator, "operator")                                         \
    INT(MyRank, "rank")                                               \
    INT(CurrentPlayer, "curr_players")                                \
    TEXT(LeaderBoardID, "leaderboard_id")                             \
    INT(EntryCount, "entry_count")                                    \
    REC(APIIntervalData, IAPIIntervalData, _replayData, "replay_data", replayData)
TOLVYN_WIRE_INTERFACE(IApiSubmitScore, TOLVYN_FIELDS_ApiSubmitScore, )
TOLVYN_WIRE_RECORD(ApiSubmitScore, IApiSubmitScore, TOLVYN_FIELDS_ApiSubmitScore, )

#define TOLVYN_FIELDS_APIDuelResult(TEXT, INT, BOOL, MAP, REC, LIST)               \
    TEXT(resultDisplay, "result")                                                  \
    REC(ApiRewardObject, IApiRewardObject, _rewardList, "reward_info", rewardList) \
    INT(Rank, "rank")                                                              \
    REC(APIIntervalData, IAPIIntervalData, _replayData, "replay_data", replayData)
TOLVYN_WIRE_INTERFACE(IAPIDuelResult, TOLVYN_FIELDS_APIDuelResult, )
TOLVYN_WIRE_RECORD(APIDuelResult, IAPIDuelResult, TOLVYN_FIELDS_APIDuelResult, )

#define TOLVYN_FIELDS_ApiSubmitDuelScore(TEXT, INT, BOOL, MAP, REC, LIST)                      \
    LIST(ApiLeaderRecord, IApiLeaderRecord, _leaderboardRecords, "leaderboard", LeaderRecords) \
    INT(delayInResultDisplay, "delay")                                                         \
    REC(APIDuelResult, IAPIDuelResult, resultData, "game_result", result)
TOLVYN_WIRE_INTERFACE(IApiSubmitDuelScore, TOLVYN_FIELDS_ApiSubmitDuelScore, )
TOLVYN_WIRE_RECORD(ApiSubmitDuelScore, IApiSubmitDuelScore, TOLVYN_FIELDS_ApiSubmitDuelScore, )

#define TOLVYN_FIELDS_APILeaderBoardheaders(TEXT, INT, BOOL, MAP, REC, LIST) \
    TEXT(ScoreText, "score")                                                 \
    TEXT(RankText, "rank")                                                   \
    TEXT(NameText, "name")
TOLVYN_WIRE_INTERFACE(IAPILeaderBoardheaders, TOLVYN_FIELDS_APILeaderBoardheaders, )
TOLVYN_WIRE_RECORD(APILeaderBoardheaders, IAPILeaderBoardheaders, TOLVYN_FIELDS_APILeaderBoardheaders, )

#define TOLVYN_FIELDS_ApiLeaderRecordList(TEXT, INT, BOOL, MAP, REC, LIST)                       \
    TEXT(refreshTime, "refresh_time")                                                            \
    TEXT(leaderboardId, "leaderboard_id")                                                        \
    REC(APILeaderBoardheaders, IAPILeaderBoardheaders, LBHeaders, "headers", LeaderBoardHeaders) \
    LIST(ApiLeaderRecord, IApiLeaderRecord, _leaderboardRecords, "leaderboard", LeaderRecords)
TOLVYN_WIRE_INTERFACE(IApiLeaderRecordList, TOLVYN_FIELDS_ApiLeaderRecordList, )
TOLVYN_WIRE_RECORD(ApiLeaderRecordList, IApiLeaderRecordList, TOLVYN_FIELDS_ApiLeaderRecordList, )

// ---- completed tournaments, claims, unclaimed rewards, currencies -------------------------------
#define TOLVYN_FIELDS_APICompletedTourney(TEXT, INT, BOOL, MAP, REC, LIST)         \
    TEXT(TourneyID, "tourney_id")                                                  \
    TEXT(TourneyName, "tourney_name")                                              \
    TEXT(LeaderBoardID, "leaderboard_id")                                          \
    INT(Rank, "rank")                                                              \
    INT(JoinedPlayer, "joined_player_count")                                       \
    INT(Score, "score")                                                            \
    INT(SubScore, "subscore")                                                      \
    INT(RewardAmnt, "value")                                                       \
    TEXT(RewardCurrency, "key")                                                    \
    REC(ApiRewardObject, IApiRewardObject, _rewardInfo, "reward_info", RewardInfo) \
    BOOL(isClaimed, "is_claimed")                                                  \
    TEXT(EndTime, "end_time")                                                      \
    REC(ApiTournamentReward, IApiTournamentReward, _rewardList, "rewardlist", RewardList)
TOLVYN_WIRE_INTERFACE(IAPICompletedTourney, TOLVYN_FIELDS_APICompletedTourney, )
TOLVYN_WIRE_RECORD(APICompletedTourney, IAPICompletedTourney, TOLVYN_FIELDS_APICompletedTourney, )

#define TOLVYN_FIELDS_APICompTourneyList(TEXT, INT, BOOL, MAP, REC, LIST) \
    LIST(APICompletedTourney, IAPICompletedTourney, _tournaments, "tourneylist", CompTournaments)
TOLVYN_WIRE_INTERFACE(IAPICompTourneyList, TOLVYN_FIELDS_APICompTourneyList, )
TOLVYN_WIRE_RECORD(APICompTourneyList, IAPICompTourneyList, TOLVYN_FIELDS_APICompTourneyList, )

#define TOLVYN_FIELDS_APIClaimData(TEXT, INT, BOOL, MAP, REC, LIST) \
    REC(ApiRewardObject, IApiRewardObject, _rewardInfo, "reward_info", RewardInfo)
TOLVYN_WIRE_INTERFACE(IAPIClaimData, TOLVYN_FIELDS_APIClaimData, )
TOLVYN_WIRE_RECORD(APIClaimData, IAPIClaimData, TOLVYN_FIELDS_APIClaimData, )

#define TOLVYN_FIELDS_APIUnclaimedRewardObject(TEXT, INT, BOOL, MAP, REC, LIST) \
    TEXT(TourneyName, "name")                                                   \
    TEXT(LeaderBoardID, "leaderboard_id")                                       \
    TEXT(EndTime, "end_time")                                                   \
    REC(ApiRewardObject, IApiRewardObject, _rewardInfo, "reward_info", RewardInfo)
TOLVYN_WIRE_INTERFACE(IAPIUnclaimedRewardObject, TOLVYN_FIELDS_APIUnclaimedRewardObject, )
TOLVYN_WIRE_RECORD(APIUnclaimedRewardObject, IAPIUnclaimedRewardObject,
                   TOLVYN_FIELDS_APIUnclaimedRewardObject, )

#define TOLVYN_FIELDS_APIUnclaimedRewards(TEXT, INT, BOOL, MAP, REC, LIST)                    \
    LIST(APIUnclaimedRewardObject, IAPIUnclaimedRewardObject, _unclaimedRewards, "unclaimed", \
         UnclaimedRewards)
TOLVYN_WIRE_INTERFACE(IAPIUnclaimedRewards, TOLVYN_FIELDS_APIUnclaimedRewards, )
TOLVYN_WIRE_RECORD(APIUnclaimedRewards, IAPIUnclaimedRewards, TOLVYN_FIELDS_APIUnclaimedRewards, )

#define TOLVYN_FIELDS_APICurrencyData(TEXT, INT, BOOL, MAP, REC, LIST) \
    TEXT(CurrentName, "name")                                          \
    TEXT(CurrentKey, "key")
TOLVYN_WIRE_INTERFACE(IAPICurrencyData, TOLVYN_FIELDS_APICurrencyData, )
TOLVYN_WIRE_RECORD(APICurrencyData, IAPICurrencyData, TOLVYN_FIELDS_APICurrencyData, )

#define TOLVYN_FIELDS_APICurrencyList(TEXT, INT, BOOL, MAP, REC, LIST) \
    LIST(APICurrencyData, IAPICurrencyData, _currencyList, "currencylist", CurrencyList)
TOLVYN_WIRE_INTERFACE(IAPICurrencyList, TOLVYN_FIELDS_APICurrencyList, )
TOLVYN_WIRE_RECORD(APICurrencyList, IAPICurrencyList, TOLVYN_FIELDS_APICurrencyList, )

// ---- friendly tournaments ----------------------------------------------------------------------
#define TOLVYN_FIELDS_APICreateFriendly(TEXT, INT, BOOL, MAP, REC, LIST)                                    \
    TOLVYN_FIELDS_TourneyDefinition(TEXT, INT) BOOL(PlayWithAd, "play_with_ads") TEXT(MetaData, "metadata") \
        LIST(ApiReward, IApiReward, _rewards, "rewardlist", Rewards)
TOLVYN_WIRE_INTERFACE(IAPICreateFriendly, TOLVYN_FIELDS_APICreateFriendly, )
TOLVYN_WIRE_RECORD(APICreateFriendly, IAPICreateFriendly, TOLVYN_FIELDS_APICreateFriendly, )

// One row of the friendly lists: the service sends the tournament name under "reward_amt" and
// the shared key "reward_currency" fills EndTime; Attempts has no key of its own and stays empty.
#define TOLVYN_FIELDS_APIFriendlyTourneyDetail(TEXT, INT, BOOL, MAP, REC, LIST) \
    TEXT(TournamentName, "reward_amt")                                          \
    TEXT(EndTime, "reward_currency")
TOLVYN_WIRE_INTERFACE(IAPIFriendlyTourneyDetail, TOLVYN_FIELDS_APIFriendlyTourneyDetail,
                      virtual const std::string& Attempts() const = 0;)
TOLVYN_WIRE_RECORD(
    APIFriendlyTourneyDetail, IAPIFriendlyTourneyDetail, TOLVYN_FIELDS_APIFriendlyTourneyDetail,
    const std::string& Attempts() const override { return attempts_; } private
    : std::string attempts_;)

#define TOLVYN_FIELDS_APIJoinFriendly(TEXT, INT, BOOL, MAP, REC, LIST)                                   \
    LIST(APIFriendlyTourneyDetail, IAPIFriendlyTourneyDetail, _friendlyTournamentDetails, "leaderboard", \
         friendlyTournamentDetails)
TOLVYN_WIRE_INTERFACE(IAPIJoinFriendly, TOLVYN_FIELDS_APIJoinFriendly, )
TOLVYN_WIRE_RECORD(APIJoinFriendly, IAPIJoinFriendly, TOLVYN_FIELDS_APIJoinFriendly, )

#define TOLVYN_FIELDS_APIFriendlyTourneyList(TEXT, INT, BOOL, MAP, REC, LIST)                              \
    LIST(APIFriendlyTourneyDetail, IAPIFriendlyTourneyDetail, _friendlyTournaments, "friendlyTournaments", \
         friendlyTournaments)
TOLVYN_WIRE_INTERFACE(IAPIFriendlyTourneyList, TOLVYN_FIELDS_APIFriendlyTourneyList, )
TOLVYN_WIRE_RECORD(APIFriendlyTourneyList, IAPIFriendlyTourneyList, TOLVYN_FIELDS_APIFriendlyTourneyList, )

#define TOLVYN_FIELDS_ApiPlayFriendlyTourney(TEXT, INT, BOOL, MAP, REC, LIST) \
    TEXT(LeaderBoardID, "leaderboard_id")                                     \
    TEXT(AttemptDone, "attempt_done")                                         \
    TEXT(TotalAttempt, "total_attempt")                                       \
    TEXT(Error, "error")
TOLVYN_WIRE_INTERFACE(IApiPlayFriendlyTourney, TOLVYN_FIELDS_ApiPlayFriendlyTourney, )
TOLVYN_WIRE_RECORD(ApiPlayFriendlyTourney, IApiPlayFriendlyTourney, TOLVYN_FIELDS_ApiPlayFriendlyTourney, )

// ---- account and session operations no flow uses -----------------------------------------------
#define TOLVYN_FIELDS_ApiSessionRefreshRequest(TEXT, INT, BOOL, MAP, REC, LIST) \
    TEXT(Token, "token")                                                        \
    MAP(_vars, "vars", Vars)
TOLVYN_WIRE_INTERFACE(IApiSessionRefreshRequest, TOLVYN_FIELDS_ApiSessionRefreshRequest, )
TOLVYN_WIRE_RECORD(ApiSessionRefreshRequest, IApiSessionRefreshRequest,
                   TOLVYN_FIELDS_ApiSessionRefreshRequest, )

#define TOLVYN_FIELDS_ApiSessionLogoutRequest(TEXT, INT, BOOL, MAP, REC, LIST) \
    TEXT(RefreshToken, "refresh_token")                                        \
    TEXT(Token, "token")
TOLVYN_WIRE_INTERFACE(IApiSessionLogoutRequest, TOLVYN_FIELDS_ApiSessionLogoutRequest, )
TOLVYN_WIRE_RECORD(ApiSessionLogoutRequest, IApiSessionLogoutRequest, TOLVYN_FIELDS_ApiSessionLogoutRequest, )

#define TOLVYN_FIELDS_ApiAccountDevice(TEXT, INT, BOOL, MAP, REC, LIST) \
    TEXT(Id, "id")                                                      \
    MAP(_vars, "vars", Vars)
TOLVYN_WIRE_INTERFACE(IApiAccountDevice, TOLVYN_FIELDS_ApiAccountDevice, )
TOLVYN_WIRE_RECORD(ApiAccountDevice, IApiAccountDevice, TOLVYN_FIELDS_ApiAccountDevice, )

#define TOLVYN_FIELDS_ApiUser(TEXT, INT, BOOL, MAP, REC, LIST) \
    TEXT(AppleId, "apple_id")                                  \
    TEXT(AvatarUrl, "avatar_url")                              \
    TEXT(CreateTime, "create_time")                            \
    TEXT(DisplayName, "display_name")                          \
    INT(EdgeCount, "edge_count")                               \
    TEXT(FacebookId, "facebook_id")                            \
    TEXT(FacebookInstantGameId, "facebook_instant_game_id")    \
    TEXT(GamecenterId, "gamecenter_id")                        \
    TEXT(GoogleId, "google_id")                                \
    TEXT(Id, "id")                                             \
    TEXT(LangTag, "lang_tag")                                  \
    TEXT(Location, "location")                                 \
    TEXT(Metadata, "metadata")                                 \
    BOOL(Online, "online")                                     \
    TEXT(SteamId, "steam_id")                                  \
    TEXT(Timezone, "timezone")                                 \
    TEXT(UpdateTime, "update_time")                            \
    TEXT(Username, "username")
TOLVYN_WIRE_INTERFACE(IApiUser, TOLVYN_FIELDS_ApiUser, )
TOLVYN_WIRE_RECORD(ApiUser, IApiUser, TOLVYN_FIELDS_ApiUser, )

#define TOLVYN_FIELDS_ApiAccount(TEXT, INT, BOOL, MAP, REC, LIST)           \
    TEXT(CustomId, "custom_id")                                             \
    LIST(ApiAccountDevice, IApiAccountDevice, _devices, "devices", Devices) \
    TEXT(DisableTime, "disable_time")                                       \
    TEXT(Email, "email")                                                    \
    REC(ApiUser, IApiUser, _user, "user", User)                             \
    TEXT(VerifyTime, "verify_time")                                         \
    TEXT(Wallet, "wallet")
TOLVYN_WIRE_INTERFACE(IApiAccount, TOLVYN_FIELDS_ApiAccount, )
TOLVYN_WIRE_RECORD(ApiAccount, IApiAccount, TOLVYN_FIELDS_ApiAccount, )

}  // namespace Tolvyn::Tourney::Data
