#pragma once
// A service request started by a screen, watched to its end: success goes to the screen's
// handler, a reported failure to the server-error dialogue, and a request that ends with neither
// (a reply that does not read: cut off, or a value of the wrong type) also opens the
// server-error dialogue, so no screen is left waiting behind its loading overlay.
// The watch outlives the screen that started it.

#include <functional>
#include <memory>
#include <string>

#include "platform/net/Task.h"

namespace Tolvyn::Tourney::UI {

namespace detail {
/// Watches `op`; opens the server-error dialogue when it ended and `answered` is still false.
void WatchRequest(engine::Task<void> op, std::shared_ptr<bool> answered);
/// The server-error dialogue with the service's message.
void ShowServerError(int code, const std::string& message);
}  // namespace detail

/// Starts `start(onSuccess, onError)` (a CommunicationController operation) with the screens'
/// error handling around `ok`.
template <class Reply, class Start>
void ScreenRequest(Start start, std::function<void(std::shared_ptr<Reply>)> ok) {
    auto answered = std::make_shared<bool>(false);
    engine::Task<void> op = start(
        [answered, ok = std::move(ok)](std::shared_ptr<Reply> reply) {
            *answered = true;
            if (ok) ok(std::move(reply));
        },
        [answered](int code, std::string message) {
            *answered = true;
            detail::ShowServerError(code, message);
        });
    detail::WatchRequest(std::move(op), std::move(answered));
}

}  // namespace Tolvyn::Tourney::UI
