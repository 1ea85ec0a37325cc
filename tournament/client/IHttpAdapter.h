#pragma once
// The transport of the tournament client: one request in, the reply text out.
//
// SendAsync runs on the game thread and returns at once; its continuation runs in the frame's
// network step. It yields the reply text of a success reply, fails with TolvynException for a
// failure the service reports, and with the platform's engine::TransportError for a transport
// failure or a time-out.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/Task.h"
#include "tournament/client/ILogger.h"

namespace Tolvyn::Server {

/// Header name to value, in insertion order.
using HeaderMap = std::vector<std::pair<std::string, std::string>>;

class IHttpAdapter {
public:
    virtual ~IHttpAdapter() = default;
    virtual std::shared_ptr<ILogger> Logger() const = 0;
    virtual void Logger(std::shared_ptr<ILogger> logger) = 0;
    virtual engine::Task<std::string> SendAsync(std::string method, std::string uri, HeaderMap headers,
                                                std::optional<std::string> body, int timeoutSec,
                                                bool continueOnError = false) = 0;
};

}  // namespace Tolvyn::Server
