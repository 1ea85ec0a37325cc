#include "tournament/client/SecretMask.h"

#include <cstring>

namespace Tolvyn::Common {

namespace {

// At `pos` (just after a closing quote of a key, possibly escaped), skip `\s*:\s*` and return the
// position of the value's opening quote (escaped or not), or npos.
size_t valueStart(const std::string& t, size_t pos, bool escaped) {
    while (pos < t.size() && (t[pos] == ' ' || t[pos] == '\t' || t[pos] == '\n' || t[pos] == '\r')) ++pos;
    if (pos >= t.size() || t[pos] != ':') return std::string::npos;
    ++pos;
    while (pos < t.size() && (t[pos] == ' ' || t[pos] == '\t' || t[pos] == '\n' || t[pos] == '\r')) ++pos;
    if (escaped) {
        if (t.compare(pos, 2, "\\\"") == 0) return pos;
    } else if (pos < t.size() && t[pos] == '"') {
        return pos;
    }
    return std::string::npos;
}

}  // namespace

std::string MaskSecrets(const std::string& text) {
    static const char* keys[] = {"appsecret", "token", "refresh_token"};
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        bool masked = false;
        if (text[i] == '"' || (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '"')) {
            const bool escaped = text[i] == '\\';
            const size_t keyStart = i + (escaped ? 2 : 1);
            for (const char* key : keys) {
                const size_t n = std::strlen(key);
                if (text.compare(keyStart, n, key) != 0) continue;
                const size_t after = keyStart + n;
                const bool closes = escaped ? text.compare(after, 2, "\\\"") == 0 : (after < text.size() && text[after] == '"');
                if (!closes) continue;
                const size_t keyEnd = after + (escaped ? 2 : 1);
                const size_t v = valueStart(text, keyEnd, escaped);
                if (v == std::string::npos) continue;
                // Find the end of the string value.
                size_t j = v + (escaped ? 2 : 1);
                if (escaped) {
                    // Inside escaped JSON the value ends at the next \" that is not \\\".
                    while (j < text.size() && !(text.compare(j, 2, "\\\"") == 0)) {
                        if (text.compare(j, 4, "\\\\\\\"") == 0) j += 4;
                        else ++j;
                    }
                } else {
                    while (j < text.size() && text[j] != '"') j += text[j] == '\\' ? 2 : 1;
                }
                if (j >= text.size()) continue;
                out.append(text, i, v - i + (escaped ? 2 : 1));
                out += kSecretMask;
                i = j;  // the closing quote is copied by the loop
                masked = true;
                break;
            }
        }
        if (!masked) out += text[i++];
    }
    return out;
}

}  // namespace Tolvyn::Common
