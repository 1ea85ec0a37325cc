#pragma once

#include <cstddef>
#include <string>

namespace tourney {

// Request bodies sent with Content-Encoding: gzip.
struct BodyDecoder {
    enum class Result { Ok, TooLarge, Invalid };
    // Inflates a gzip body into `out`, stopping (TooLarge) as soon as it would pass `limit`
    // bytes, so a small body that expands to gigabytes costs no more than the limit.
    static Result gunzip(const std::string& in, std::size_t limit, std::string& out);
};

}  // namespace tourney
