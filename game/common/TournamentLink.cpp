/*
 * Keeps one program-wide pointer to the registered link; the static queries read it and fall back
 * to false or None when it is null.
 */
#include "game/common/TournamentLink.h"

namespace game {

namespace {
TournamentLink*& registered() {
    static TournamentLink* link = nullptr;
    return link;
}
}  // namespace

TournamentLink::~TournamentLink() {
    unregisterLink();
}

TournamentLink* TournamentLink::current() {
    return registered();
}

bool TournamentLink::inTournamentRun() {
    const TournamentLink* link = registered();
    return link && link->tournamentRun();
}

EMatchType TournamentLink::currentMatchType() {
    return inTournamentRun() ? registered()->runningMatchType() : EMatchType::None;
}

void TournamentLink::registerLink() {
    registered() = this;
}

void TournamentLink::unregisterLink() {
    // A link that another has since replaced must not clear its successor's registration.
    if (registered() == this) registered() = nullptr;
}

}  // namespace game
