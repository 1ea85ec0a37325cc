/*
 * Turns a string into measured, positioned lines. Layout strips the tags, settles on a pixel size,
 * breaks the text at newlines and then at spaces, drops lines that have no room and places the
 * rest by alignment. Measurements come from the current font backend for a given FontKey, so
 * trying another pixel size means breaking the lines again. preferredSize runs the same breaking
 * with wrapping off. Layout keeps no result between calls.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/FontMetrics.h"
#include "platform/ui/RectTransform.h"

namespace engine {

namespace {

// Accepts only the listed names, in lower case, with an optional leading slash and an optional
// "=value". For "<color=red>" the name is cut at '=' to "color" and length becomes 11. "<br>" or a
// lone '<' is no tag and stays visible. length is written only on success.
bool isTag(std::string_view rest, size_t& length) {
    static const char* const names[] = {"b", "i", "color", "size", "material", "quad"};
    if (rest.size() < 3 || rest[0] != '<') return false;
    const size_t close = rest.find('>');
    if (close == std::string_view::npos) return false;
    std::string_view inner = rest.substr(1, close - 1);
    if (!inner.empty() && inner[0] == '/') inner.remove_prefix(1);
    const size_t eq = inner.find('=');
    const std::string_view name = inner.substr(0, eq);
    for (const char* n : names) {
        if (name == n) {
            length = close + 1;
            return true;
        }
    }
    return false;
}

FontStyle styleOf(const Text& t) {
    return t.fontStyle();
}

// Greedy word wrap of one paragraph into lines no wider than `maxWidth` (a word wider than
// the line is broken between code points).
void wrapParagraph(IFontBackend& f, const FontKey& key, std::string_view para, float maxWidth, bool wrap,
                   std::vector<std::string>& out) {
    // Text that fits goes out unchanged, with its spaces. An empty paragraph still yields one
    // empty line, which is how blank lines keep their height.
    if (!wrap || f.textWidth(key, para) <= maxWidth) {
        out.emplace_back(para);
        return;
    }
    std::string line;
    size_t i = 0;
    while (i < para.size()) {
        size_t j = para.find(' ', i);
        if (j == std::string_view::npos) j = para.size();
        const std::string_view word = para.substr(i, j - i);
        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        if (f.textWidth(key, candidate) <= maxWidth) {
            line = std::move(candidate);
        } else {
            if (!line.empty()) out.push_back(std::move(line));
            line.clear();
            // Break a word longer than the line.
            std::string piece;
            for (size_t k = 0; k < word.size();) {
                // Extends over UTF-8 continuation bytes (10xxxxxx), so a code point is never
                // split: for C3 A9, A9 & C0 is 80 and len becomes 2.
                size_t len = 1;
                while (k + len < word.size() && (static_cast<unsigned char>(word[k + len]) & 0xC0) == 0x80)
                    ++len;
                const std::string next = piece + std::string(word.substr(k, len));
                // The check for an empty piece lets a code point wider than the whole line still
                // take a line of its own, instead of pushing an empty one before it.
                if (!piece.empty() && f.textWidth(key, next) > maxWidth) {
                    out.push_back(std::move(piece));
                    piece = std::string(word.substr(k, len));
                } else {
                    piece = next;
                }
                k += len;
            }
            // The tail of a broken word stays open as the current line, so the next word can
            // follow it.
            line = std::move(piece);
        }
        i = j + 1;
    }
    out.push_back(std::move(line));
}

struct Broken {
    std::vector<std::string> lines;
    float lineHeight = 0;
    float ascent = 0;
    float widest = 0;
};

Broken breakLines(IFontBackend& f, const FontKey& key, const std::string& shown, float maxWidth, bool wrap,
                  float spacing) {
    Broken b;
    size_t start = 0;
    while (true) {
        const size_t nl = shown.find('\n', start);
        const std::string_view para =
            std::string_view(shown).substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        wrapParagraph(f, key, para, maxWidth, wrap, b.lines);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    b.lineHeight = f.lineHeight(key) * spacing;
    b.ascent = f.ascent(key);
    // Measured from the finished lines, since wrapping decides where they end.
    for (const std::string& l : b.lines) b.widest = std::max(b.widest, f.textWidth(key, l));
    return b;
}

// Half a pixel of slack absorbs rounding. Wrapped lines are already cut to the width, so height
// mostly decides there; without wrapping the widest line counts too.
bool fits(const Broken& b, float w, float h) {
    const float height = b.lineHeight * static_cast<float>(b.lines.size());
    return height <= h + 0.5f && b.widest <= w + 0.5f;
}

}  // namespace

std::string Text::shownText() const {
    if (!richText_) return text_;
    std::string out;
    out.reserve(text_.size());
    for (size_t i = 0; i < text_.size();) {
        size_t len = 0;
        if (text_[i] == '<' && isTag(std::string_view(text_).substr(i), len)) {
            i += len;
            continue;
        }
        out += text_[i++];
    }
    return out;
}

TextLayout Text::Layout(float scale) const {
    if (scale <= 0) scale = 1;
    IFontBackend& f = FontMetrics::current();
    const Rect r = rectTransform()->rect();
    const float w = r.width * scale, h = r.height * scale;
    const std::string shown = shownText();
    const bool wrap = hOverflow_ == HorizontalWrapMode::Wrap;
    const float spacing = lineSpacing_ > 0 ? lineSpacing_ : 1.0f;

    // Pixel size is the layout size times scale, rounded and at least 1: size 14 at scale 1.5
    // gives 21.
    FontKey key{font_, styleOf(*this), std::max(1, static_cast<int>(std::lround(fontSize_ * scale)))};
    int size = fontSize_;
    Broken b;
    if (bestFit_) {
        // The largest size in [min, max] at which the text fits the rectangle (binary search:
        // a smaller size never needs more room).
        int lo = std::max(1, std::min(minSize_, maxSize_));
        int hi = std::max(lo, std::max(minSize_, maxSize_));
        // Stays at the lower limit if no size fits. With limits 10 and 40 the first probe is 25;
        // if that fits, the next is 33, otherwise 17.
        size = lo;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            key.pixelSize = std::max(1, static_cast<int>(std::lround(mid * scale)));
            if (fits(breakLines(f, key, shown, w, wrap, spacing), w, h)) {
                size = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        // The last size probed may be one that did not fit, so the key is set back to the chosen
        // size before the final break.
        key.pixelSize = std::max(1, static_cast<int>(std::lround(size * scale)));
    }
    b = breakLines(f, key, shown, w, wrap, spacing);

    TextLayout out;
    out.fontSize = size;
    out.pixelSize = key.pixelSize;
    out.lineHeight = b.lineHeight;
    out.ascent = b.ascent;
    size_t count = b.lines.size();
    // Only whole lines are kept: height 50 with line height 16 gives floor(50.5 / 16) = 3 lines,
    // and height 10 gives none.
    if (vOverflow_ == VerticalWrapMode::Truncate && b.lineHeight > 0) {
        const auto room = static_cast<size_t>(std::floor((h + 0.5f) / b.lineHeight));
        count = std::min(count, std::max<size_t>(room, 0));
    }
    const float block = b.lineHeight * static_cast<float>(count);
    // Relies on the declaration order of TextAnchor, three columns per row: MiddleRight is 5, so
    // col is 2 and row is 1.
    const int a = static_cast<int>(alignment_);
    const int col = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    float top = 0;
    if (row == 1) top = (h - block) / 2;
    if (row == 2) top = h - block;
    // The first baseline sits `ascent` below the line's top, with the spare line gap split.
    const float gap = (b.lineHeight - f.lineHeight(key)) / 2;
    for (size_t i = 0; i < count; ++i) {
        TextLine line;
        line.text = b.lines[i];
        line.width = f.textWidth(key, line.text);
        line.x = col == 0 ? 0 : (col == 1 ? (w - line.width) / 2 : w - line.width);
        line.baseline = top + gap + b.ascent + b.lineHeight * static_cast<float>(i);
        out.lines.push_back(std::move(line));
    }
    return out;
}

Vector2 Text::preferredSize() const {
    IFontBackend& f = FontMetrics::current();
    // No scale is applied here, so one pixel stands for one layout unit and the result can be used
    // as a rectangle size.
    const FontKey key{font_, fontStyle_, std::max(1, fontSize_)};
    const Broken b = breakLines(f, key, shownText(), 0, false, lineSpacing_ > 0 ? lineSpacing_ : 1.0f);
    return Vector2(b.widest, b.lineHeight * static_cast<float>(b.lines.size()));
}

}  // namespace engine
