#pragma once

#include "tourney/ServiceContext.h"

namespace httplib {
class Server;
}

namespace tourney {

class RequestLog;

// Binds every request of the protocol to its handler. Each handler runs inside a guard that
// checks the bearer token where needed, turns ApiError into its status and any other
// failure into a 500, and always answers {"error": text, "errorcode": status} on failure.
class Routes {
public:
    Routes(ServiceContext ctx, RequestLog& log, bool testApi) : ctx_(ctx), log_(log), testApi_(testApi) {}
    void install(httplib::Server& http);

private:
    ServiceContext ctx_;
    RequestLog& log_;
    bool testApi_;
};

}  // namespace tourney
