#pragma once

#include <stdexcept>
#include <string>

namespace tourney {

// A failure a handler reports to the caller: the HTTP status and the text sent as
// {"error": text, "errorcode": status}.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, const std::string& message, int retryAfterSeconds = 0)
        : std::runtime_error(message), status_(status), retryAfter_(retryAfterSeconds) {}
    int status() const { return status_; }
    // Seconds for the Retry-After header (429, 503); 0: none.
    int retryAfter() const { return retryAfter_; }

    static ApiError badRequest(const std::string& m) { return ApiError(400, m); }
    static ApiError unauthorized(const std::string& m) { return ApiError(401, m); }
    static ApiError forbidden(const std::string& m) { return ApiError(403, m); }
    static ApiError notFound(const std::string& m) { return ApiError(404, m); }
    static ApiError conflict(const std::string& m) { return ApiError(409, m); }
    static ApiError tooManyRequests(const std::string& m, int retryAfter) {
        return ApiError(429, m, retryAfter);
    }

private:
    int status_;
    int retryAfter_;
};

}  // namespace tourney
