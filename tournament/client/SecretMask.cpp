#include "tournament/client/SecretMask.h"

#include <cstring>

namespace Tolvyn::Common {

namespace {

// At `pos` (just after a closing quote of a key, possibly escaped), skip `\s*:\s*` and return the
// position of the value: its opening quote (escaped or not), or the first character of a number
// or of true/false; npos for anything else (null, an object, a list, no value).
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
    if (pos < t.size() &&
        (t[pos] == '-' || t[pos] == 't' || t[pos] == 'f' || (t[pos] >= '0' && t[pos] <= '9')))
        return pos;
    return std::string::npos;
}

// The end of a number or true/false starting at `pos`: the next delimiter or the end of the text.
size_t scalarEnd(const std::string& t, size_t pos) {
    while (pos < t.size() && std::strchr(",}] \t\r\n\\\"", t[pos]) == nullptr) ++pos;
    return pos;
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
                const bool closes = escaped ? text.compare(after, 2, "\\\"") == 0
                                            : (after < text.size() && text[after] == '"');
                if (!closes) continue;
                const size_t keyEnd = after + (escaped ? 2 : 1);
                const size_t v = valueStart(text, keyEnd, escaped);
                if (v == std::string::npos) continue;
                const bool quoted = text[v] == '"' || text[v] == '\\';
                if (!quoted) {
                    // A number or true/false: the whole value goes.
                    out.append(text, i, v - i);
                    out += kSecretMask;
                    i = scalarEnd(text, v);
                    masked = true;
                    break;
                }
                // Find the end of the string value.
                size_t j = v + (escaped ? 2 : 1);
                if (escaped) {
                    // Inside escaped JSON a \" ends the value; \\ is an escape of the inner text,
                    // which covers the inner character after it (itself \\ or \" when escaped).
                    while (j < text.size() && text.compare(j, 2, "\\\"") != 0) {
                        if (text.compare(j, 2, "\\\\") == 0) {
                            j += 2;
                            j += (j < text.size() && text[j] == '\\') ? 2 : 1;
                        } else {
                            ++j;
                        }
                    }
                } else {
                    while (j < text.size() && text[j] != '"') j += text[j] == '\\' ? 2 : 1;
                }
                out.append(text, i, v - i + (escaped ? 2 : 1));
                out += kSecretMask;
                // The closing quote is copied by the loop; a value cut off before it is masked to
                // the end of the text.
                i = j < text.size() ? j : text.size();
                masked = true;
                break;
            }
        }
        if (!masked) out += text[i++];
    }
    return out;
}

}  // namespace Tolvyn::Common
