#pragma once
// Opens a tournament screen by name when the game starts, for screenshots and manual checks:
//   lobby, duels, friendly, past   the lobby on that tab (or its Past list) once it has loaded
//   nomoney                        the not-enough-money pop-up
//   error                          the server-error dialogue
//   unclaimed                      the lobby with the unclaimed-rewards prompt (when there are any)
//   details                        the details screen of the last live tournament
//   create, join, invite           the friendly panels over the lobby
//   completed                      the screen of finished tournaments
//   live                           a tournament run with its live leaderboard
//   score                          the score screen after a tournament run
//   claim                          the claim success panel over the finished tournaments
//   duel                           a duel's matchmaking: the search, then (later frames) the
//                                  opponent found
//   won, lost                      a duel played to its result, won or lost
// A player without a name first names themself "Ana" on the name entry, as a player would.

#include <string>
#include <vector>

namespace Tolvyn::Tourney::UI {

const std::vector<std::string>& ShowcaseNames();
/// Schedules the screen `what` (one of ShowcaseNames()); false for an unknown name.
bool OpenShowcase(const std::string& what, long coins = 250);

}  // namespace Tolvyn::Tourney::UI
