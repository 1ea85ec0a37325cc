/*
 * Keeps one process-wide provider function and calls it anew on each Get, so no controller pointer
 * is stored here.
 */
#include "tournament/connector/IPanelNavigation.h"

namespace Tolvyn::Tourney::Connector {

namespace {
// Built on first use, so Install works even during static initialisation.
std::function<IPanelNavigation*()>& provider() {
    static std::function<IPanelNavigation*()> p;
    return p;
}
}  // namespace

void PanelNavigation::Install(std::function<IPanelNavigation*()> p) {
    provider() = std::move(p);
}

void PanelNavigation::Uninstall() {
    provider() = nullptr;
}

bool PanelNavigation::Installed() {
    return static_cast<bool>(provider());
}

IPanelNavigation* PanelNavigation::Get() {
    return provider() ? provider()() : nullptr;
}

}  // namespace Tolvyn::Tourney::Connector
