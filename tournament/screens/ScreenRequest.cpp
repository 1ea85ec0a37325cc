#include "tournament/screens/ScreenRequest.h"

#include "platform/core/Routine.h"
#include "tournament/client/Debug.h"
#include "tournament/client/TolvynController.h"
#include "tournament/screens/UIPanelController.h"

namespace Tolvyn::Tourney::UI {

namespace detail {

namespace {
/// The request ended normally but called neither handler: its reply did not read, or the
/// session could not be renewed. Without network the communication controller has shown its own
/// dialogue; a transport failure (a failed task) stays silent as everywhere in the client.
bool unanswered(const engine::Task<void>& op, bool answered) {
    return !answered && !op.failed() && Tolvyn::Common::TolvynController::CheckForNetwork();
}

engine::Routine watch(engine::Task<void> op, std::shared_ptr<bool> answered) {
    co_await engine::WaitUntil{[op] { return op.ready(); }};
    if (unanswered(op, *answered)) {
        Tolvyn::Common::Debug::LogError("A request of the tournament screens ended without an answer");
        UIPanelController::Instance().ErrorFromServerRcvd(-1, "");
    }
}
}  // namespace

void WatchRequest(engine::Task<void> op, std::shared_ptr<bool> answered) {
    if (op.ready()) {
        if (unanswered(op, *answered)) UIPanelController::Instance().ErrorFromServerRcvd(-1, "");
        return;
    }
    UIPanelController::Instance().StartCoroutine(watch(std::move(op), std::move(answered)));
}

void ShowServerError(int code, const std::string& message) {
    UIPanelController::Instance().ErrorFromServerRcvd(code, message);
}

}  // namespace detail

}  // namespace Tolvyn::Tourney::UI
