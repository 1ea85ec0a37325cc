#pragma once

#include <stdexcept>
#include <string>

namespace tourney {

// A failure a handler reports to the caller: the HTTP status and the text sent as
// {"error": text, "errorcode": status}.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

    static ApiError badRequest(const std::string& m) { return ApiError(400, m); }
    static ApiError unauthorized(const std::string& m) { return ApiError(401, m); }
    static ApiError forbidden(const std::string& m) { return ApiError(403, m); }
    static ApiError notFound(const std::string& m) { return ApiError(404, m); }
    static ApiError conflict(const std::string& m) { return ApiError(409, m); }

private:
    int status_;
};

}  // namespace tourney
