#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tourney {

// Random secrets and their comparison, on OpenSSL.
struct Crypto {
    // `bytes` random bytes as unpadded base64url text (32 bytes: 256 bits, 43 characters).
    static std::string randomToken(std::size_t bytes = 32);
    // A code of `length` characters from an alphabet without look-alikes (no 0/O, 1/I/L).
    static std::string randomCode(std::size_t length);
    // Raw SHA-256 digest (32 bytes) of `text`.
    static std::string sha256(const std::string& text);
    // Compares two texts in time independent of where they differ (digests are compared,
    // so the length of the secret does not leak either).
    static bool constantTimeEquals(const std::string& a, const std::string& b);
    // Uniform random integer in [0, bound).
    static std::uint64_t randomBelow(std::uint64_t bound);
};

}  // namespace tourney
