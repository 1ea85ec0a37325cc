/*
 * Converts a string to a gzip stream and back through zlib, wholly in memory and with no state
 * kept between calls; zlib failures surface as std::runtime_error.
 */
#include "tournament/client/GZipContent.h"

#include <zlib.h>

#include <stdexcept>

namespace Tolvyn::Server {

std::string GZipContent::Compress(const std::string& bytes) {
    z_stream z{};
    // Window bits of 15 plus 16 select the gzip wrapper rather than the zlib one.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("gzip: cannot start compression");
    std::string out;
    // deflateBound covers the worst case, so one deflate call with Z_FINISH can take the whole
    // input without an output loop.
    out.resize(deflateBound(&z, static_cast<uLong>(bytes.size())) + 32);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("gzip: compression failed");
    return out;
}

std::string GZipContent::Decompress(const std::string& gz) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) throw std::runtime_error("gzip: cannot start decompression");
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
    z.avail_in = static_cast<uInt>(gz.size());
    std::string out;
    char buf[16384];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof(buf);
        rc = inflate(&z, Z_NO_FLUSH);
        // Input that ends early makes inflate report Z_BUF_ERROR once it cannot advance, so a
        // truncated or empty stream throws here instead of looping forever.
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&z);
            throw std::runtime_error("gzip: broken stream");
        }
        out.append(buf, sizeof(buf) - z.avail_out);
    }
    inflateEnd(&z);
    return out;
}

}  // namespace Tolvyn::Server
