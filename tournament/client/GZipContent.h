#pragma once
// Request content compressed with gzip (content encoding "gzip").

#include <string>

namespace Tolvyn::Server {

class GZipContent {
public:
    static inline const char* ContentEncoding = "gzip";
    /// The gzip stream of `bytes`.
    static std::string Compress(const std::string& bytes);
    /// The bytes of a gzip stream (for tests and tools); throws std::runtime_error when broken.
    static std::string Decompress(const std::string& gz);
};

}  // namespace Tolvyn::Server
