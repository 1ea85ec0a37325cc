/*
 * Unpacks a gzip body through a fixed 16 KB buffer, checking the size before each piece is kept;
 * on failure the output is left empty.
 */
#include "tourney/BodyDecoder.h"

#include <zlib.h>

namespace tourney {

BodyDecoder::Result BodyDecoder::gunzip(const std::string& in, std::size_t limit, std::string& out) {
    out.clear();
    z_stream z{};
    // Adding 16 to the window bits makes zlib accept the gzip format only, not raw or zlib
    // streams.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return Result::Invalid;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    char chunk[16384];
    Result result = Result::Invalid;
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        const int rc = inflate(&z, Z_NO_FLUSH);
        const std::size_t produced = sizeof chunk - z.avail_out;
        if (out.size() + produced > limit) {
            result = Result::TooLarge;
            break;
        }
        out.append(chunk, produced);
        if (rc == Z_STREAM_END) {
            // One gzip member, and nothing after it.
            result = z.avail_in == 0 ? Result::Ok : Result::Invalid;
            break;
        }
        // Input used up with nothing produced means the body was cut short; the result is still
        // Invalid.
        if (rc != Z_OK || (z.avail_in == 0 && produced == 0)) break;
    }
    inflateEnd(&z);
    if (result != Result::Ok) out.clear();
    return result;
}

}  // namespace tourney
