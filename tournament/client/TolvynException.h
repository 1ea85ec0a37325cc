#pragma once
// The one failure type of the tournament service. The service's own words are in ErrorMsg and
// ErrorCode (-1 when the service gave none); what() is the general message, which for service
// errors is always DefaultMessage.

#include <exception>
#include <stdexcept>
#include <string>

namespace Tolvyn::Server {

class TolvynException : public std::runtime_error {
public:
    static inline const std::string DefaultMessage =
        "Our servers are not responding. Please try after sometime.";

    TolvynException() : std::runtime_error(DefaultMessage) {}
    explicit TolvynException(const std::string& message) : std::runtime_error(message), ErrorMsg(message) {}
    TolvynException(const std::string& message, std::exception_ptr inner)
        : std::runtime_error(message), ErrorMsg(message), InnerException(std::move(inner)) {}
    TolvynException(int errorCode, const std::string& errorMsg)
        : std::runtime_error(DefaultMessage), ErrorMsg(errorMsg), ErrorCode(errorCode) {}

    std::string ErrorMsg;
    int ErrorCode = -1;
    std::exception_ptr InnerException;
};

/// Defined for completeness; no path of the client raises it.
class ApiResponseException : public std::runtime_error {
public:
    ApiResponseException(long statusCode, int grpcStatusCode, const std::string& errorMessage)
        : std::runtime_error(errorMessage),
          StatusCode(statusCode),
          GrpcStatusCode(grpcStatusCode),
          ErrorMessage(errorMessage) {}
    long StatusCode;
    int GrpcStatusCode;
    std::string ErrorMessage;
};

}  // namespace Tolvyn::Server
