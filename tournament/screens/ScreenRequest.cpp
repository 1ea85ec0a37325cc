#include "tournament/screens/ScreenRequest.h"

#include <exception>
#include <utility>
#include <vector>

#include "platform/core/SingletonHolder.h"
#include "tournament/client/Debug.h"
#include "tournament/client/TolvynController.h"
#include "tournament/client/WireBinding.h"
#include "tournament/screens/UIPanelController.h"

namespace Tolvyn::Tourney::UI {

namespace detail {

namespace {

/// A failure that is the reply's fault: it does not read as the record it must be.
bool unreadable(const engine::Task<void>& op) {
    try {
        std::rethrow_exception(op.exception());
    } catch (const Tolvyn::Wire::WireFormatError&) {
        return true;
    } catch (...) {
        return false;
    }
}

/// The request called neither handler: its reply did not read, or (ending normally) the reply
/// was dropped or the session could not be renewed. Without network the communication
/// controller has shown its own dialogue; a transport failure stays silent as everywhere in the
/// client.
bool unanswered(const engine::Task<void>& op, bool answered) {
    if (answered || !Tolvyn::Common::TolvynController::CheckForNetwork()) return false;
    return !op.failed() || unreadable(op);
}

void ended(const engine::Task<void>& op, bool answered) {
    if (!unanswered(op, answered)) return;
    Tolvyn::Common::Debug::LogError("A request of the tournament screens ended without an answer");
    UIPanelController::Instance().ErrorFromServerRcvd(-1, "");
}

/// Looks at the watched requests once a frame; kept across scene loads like the controller.
class ScreenRequestWatch : public engine::SingletonHolder<ScreenRequestWatch> {
public:
    static constexpr const char* FullTypeName = "Tolvyn.Tourney.UI.ScreenRequestWatch";
    std::vector<std::pair<engine::Task<void>, std::shared_ptr<bool>>> pending;

    void Update() override {
        std::vector<std::pair<engine::Task<void>, std::shared_ptr<bool>>> done;
        for (auto it = pending.begin(); it != pending.end();) {
            if (it->first.ready()) {
                done.push_back(std::move(*it));
                it = pending.erase(it);
            } else {
                ++it;
            }
        }
        // After the sweep: the dialogue may start new requests.
        for (const auto& [op, answered] : done) ended(op, *answered);
    }
};

}  // namespace

void WatchRequest(engine::Task<void> op, std::shared_ptr<bool> answered) {
    if (op.ready()) {
        ended(op, *answered);
        return;
    }
    ScreenRequestWatch::Instance().pending.emplace_back(std::move(op), std::move(answered));
}

void ShowServerError(int code, const std::string& message) {
    UIPanelController::Instance().ErrorFromServerRcvd(code, message);
}

}  // namespace detail

}  // namespace Tolvyn::Tourney::UI
