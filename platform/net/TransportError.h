#pragma once
// The failure of an HTTP exchange below the HTTP level: no reply was received.

#include <stdexcept>
#include <string>

namespace engine {

enum class TransportErrorKind {
    ConnectionRefused,  // nothing listens at the address, or the connection could not be made
    NameResolution,     // the host name could not be resolved
    TimedOut,           // the request's or the client's time-out elapsed
    Tls,                // TLS handshake or certificate verification failed
    Cancelled,          // cancelled by the caller or by the client's shutdown
    Other,              // any other transport failure (malformed URL, connection reset, ...)
};

/// Text name of a kind ("connection refused", "time-out", ...).
const char* TransportErrorKindName(TransportErrorKind kind);

class TransportError : public std::runtime_error {
public:
    TransportError(TransportErrorKind kind, const std::string& message)
        : std::runtime_error(std::string(TransportErrorKindName(kind)) + ": " + message), kind_(kind) {}
    TransportErrorKind kind() const { return kind_; }

private:
    TransportErrorKind kind_;
};

}  // namespace engine
