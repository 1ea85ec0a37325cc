/*
 * Makes random tokens, codes and numbers with OpenSSL's generator and compares texts through their
 * SHA-256 digests. The random functions all draw through fillRandom(), which throws when the
 * generator fails, so a caller never gets predictable bytes.
 */
#include "tourney/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace tourney {
namespace {

void fillRandom(unsigned char* out, std::size_t n) {
    if (RAND_bytes(out, static_cast<int>(n)) != 1) throw std::runtime_error("random generator failed");
}

}  // namespace

std::string Crypto::randomToken(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    fillRandom(raw.data(), raw.size());
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : raw) {
        acc = (acc << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out.push_back(alphabet[(acc >> bits) & 0x3F]);
        }
    }
    // Left-over bits are padded with zeros on the right. 32 bytes are 256 bits: 42 characters take
    // 252, and the last 4 bits, shifted left by 2, make the 43rd.
    if (bits > 0) out.push_back(alphabet[(acc << (6 - bits)) & 0x3F]);
    return out;
}

std::uint64_t Crypto::randomBelow(std::uint64_t bound) {
    if (bound == 0) return 0;
    // limit is a multiple of bound, so each remainder is equally likely. For bound 10 the top six
    // values are drawn again; a plain modulo would favour small results.
    const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % bound);
    for (;;) {
        std::uint64_t v = 0;
        fillRandom(reinterpret_cast<unsigned char*>(&v), sizeof v);
        if (v < limit) return v % bound;
    }
}

std::string Crypto::randomCode(std::size_t length) {
    static const std::string alphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
    std::string out;
    for (std::size_t i = 0; i < length; ++i) out.push_back(alphabet[randomBelow(alphabet.size())]);
    return out;
}

std::string Crypto::sha256(const std::string& text) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(text.data(), text.size(), md, &len, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("digest failed");
    return std::string(reinterpret_cast<char*>(md), len);
}

bool Crypto::constantTimeEquals(const std::string& a, const std::string& b) {
    const std::string da = sha256(a);
    const std::string db = sha256(b);
    // Both digests are 32 bytes long, so da.size() fits both whatever the texts' lengths.
    return CRYPTO_memcmp(da.data(), db.data(), da.size()) == 0;
}

}  // namespace tourney
