/*
 * Stores the field's text as UTF-8 and edits it as code points, so limits and deletions work on
 * whole characters. Text set by code passes through assign, typed text through AppendText, which
 * adds at the end and needs focus. A change updates text_ first, then the label and placeholder,
 * and raises onValueChanged_ last, so listeners see a consistent field. Focus is shared through
 * UI: activating one field ends the edit in another, and losing focus raises onEndEdit_.
 */
#include "platform/ui/InputField.h"

#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"

namespace engine {

namespace {
// UTF-8 decoding into code points; invalid bytes decode as U+FFFD.
std::vector<char32_t> decode(const std::string& s) {
    std::vector<char32_t> out;
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The leading bits give the sequence length; 0 marks a byte that cannot start a sequence,
        // such as a stray continuation byte.
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 0x2) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: C3 A9 starts as 3, then becomes 0xC0 | 0x29 =
            // 0xE9.
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips one byte only, so a valid character after a broken lead byte survives: C3 41
            // decodes as U+FFFD and then A.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

// Reverses decode. Invalid input was already replaced by U+FFFD, so it comes back as the three
// bytes EF BF BD.
void append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string encode(const std::vector<char32_t>& cps) {
    std::string out;
    for (char32_t c : cps) append(out, c);
    return out;
}

bool isDigit(char32_t c) {
    return c >= '0' && c <= '9';
}
bool isAsciiLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// Letters beyond ASCII (accented Latin, Greek, Cyrillic, ...) count as letters for names.
bool isLetter(char32_t c) {
    // U+00D7 and U+00F7 are the multiplication and division signs; general punctuation begins at
    // U+2000.
    return isAsciiLetter(c) || (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0x2000);
}
}  // namespace

// Judges one character against the text before insertion. The position counts code points while
// the text is in bytes, which does not clash because the position is only compared with 0.
bool InputField::AcceptsCharacter(const std::string& current, size_t pos, char32_t c) const {
    const bool multiLine = lineType_ != LineType::SingleLine;
    if (c == '\n' || c == '\r') return multiLine && lineType_ == LineType::MultiLineNewline;
    if (c < 0x20 || c == 0x7F) return c == '\t' && multiLine;
    switch (contentType_) {
        case ContentType::Standard:
        case ContentType::Autocorrected:
        case ContentType::Password:
        case ContentType::Custom:
            return true;
        case ContentType::Pin:
            return isDigit(c);
        case ContentType::IntegerNumber:
            // Refuses a digit in front of a leading minus, so the sign stays first.
            if (isDigit(c)) return !(pos == 0 && !current.empty() && current[0] == '-');
            return c == '-' && pos == 0 && current.find('-') == std::string::npos;
        case ContentType::DecimalNumber:
            if (isDigit(c)) return !(pos == 0 && !current.empty() && current[0] == '-');
            if (c == '-') return pos == 0 && current.find('-') == std::string::npos;
            if (c == '.') return current.find('.') == std::string::npos;
            return false;
        case ContentType::Alphanumeric:
            return isDigit(c) || isAsciiLetter(c);
        case ContentType::Name:
            return isLetter(c) || c == ' ' || c == '\'' || c == '-';
        case ContentType::EmailAddress: {
            if (isDigit(c) || isAsciiLetter(c)) return true;
            if (c == '@') return current.find('@') == std::string::npos;
            static const std::u32string kSpecial = U"!#$%&'*+-/=?^_`{|}~.";
            return kSpecial.find(c) != std::u32string::npos;
        }
    }
    return false;
}

void InputField::assign(const std::string& t, bool notify, bool filter) {
    std::vector<char32_t> cps = decode(t);
    // Each character is judged against those already kept, so "1-2" becomes "12" for an integer
    // field. Standard and Custom text skips this and keeps its control characters.
    if (filter && contentType_ != ContentType::Standard && contentType_ != ContentType::Custom) {
        std::vector<char32_t> kept;
        std::string sofar;
        for (char32_t c : cps) {
            if (AcceptsCharacter(sofar, kept.size(), c)) {
                kept.push_back(c);
                append(sofar, c);
            }
        }
        cps.swap(kept);
    }
    // Applied after filtering, so rejected characters use up no places; a limit of 0 means none.
    if (characterLimit_ > 0 && cps.size() > static_cast<size_t>(characterLimit_)) cps.resize(characterLimit_);
    std::string next = encode(cps);
    // Unchanged text raises no event, so a listener that sets the same text again does not loop.
    if (next == text_) return;
    text_ = std::move(next);
    updateLabel();
    if (notify) onValueChanged_.Invoke(text_);
}

void InputField::setText(const std::string& t) {
    assign(t, true, true);
}
void InputField::SetTextWithoutNotify(const std::string& t) {
    assign(t, false, true);
}

void InputField::setCharacterLimit(int n) {
    characterLimit_ = n < 0 ? 0 : n;
    // Reassigning the current text makes a tighter limit cut it at once.
    assign(text_, true, false);
}

Text* InputField::textComponent() const {
    return textComponent_.get();
}
void InputField::setTextComponent(Text* t) {
    textComponent_ = t;
    updateLabel();
}
Graphic* InputField::placeholder() const {
    return placeholder_.get();
}
void InputField::setPlaceholder(Graphic* g) {
    placeholder_ = g;
    updateLabel();
}

std::string InputField::displayedText() const {
    // One asterisk stands for one code point, so an accented letter stored in two bytes still
    // shows as one.
    if (contentType_ == ContentType::Password || contentType_ == ContentType::Pin)
        return std::string(decode(text_).size(), '*');
    return text_;
}

void InputField::updateLabel() {
    if (Text* t = textComponent_.get()) t->setText(displayedText());
    if (Graphic* p = placeholder_.get()) p->setEnabled(text_.empty());
}

void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    // The other field's end event is raised before this one takes the focus.
    if (InputField* other = UI::focusedInputField(); other && other != this) other->DeactivateInputField();
    focused_ = true;
    UI::setFocusedInputField(this);
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the event, so a listener that deactivates the field again returns at once.
    focused_ = false;
    if (UI::focusedInputField() == this) UI::setFocusedInputField(nullptr);
    onEndEdit_.Invoke(text_);
}

void InputField::AppendText(const std::string& typed) {
    if (!focused_ || readOnly_) return;
    std::vector<char32_t> cps = decode(text_);
    std::string current = text_;
    bool changed = false;
    for (char32_t c : decode(typed)) {
        // Where line breaks are not accepted, one ends the edit. Characters taken before it are
        // published first and the rest is dropped: "ab\ncd" typed into an empty standard field
        // leaves "ab", then raises the value event and the end event.
        if ((c == '\n' || c == '\r') && lineType_ != LineType::MultiLineNewline) {
            if (changed) {
                updateLabel();
                onValueChanged_.Invoke(text_);
            }
            DeactivateInputField();
            return;
        }
        // A full field stops the loop, whereas a refused character is only skipped.
        if (characterLimit_ > 0 && cps.size() >= static_cast<size_t>(characterLimit_)) break;
        if (!AcceptsCharacter(current, cps.size(), c)) continue;
        cps.push_back(c);
        append(current, c);
        // Kept in step with each accepted character, because the early exit above publishes text_
        // directly.
        text_ = current;
        changed = true;
    }
    if (!changed) return;
    updateLabel();
    onValueChanged_.Invoke(text_);
}

void InputField::Backspace() {
    if (!focused_ || readOnly_ || text_.empty()) return;
    std::vector<char32_t> cps = decode(text_);
    // Removes a whole code point, however many bytes it takes; the check for empty text guarantees
    // there is one.
    cps.pop_back();
    text_ = encode(cps);
    updateLabel();
    onValueChanged_.Invoke(text_);
}

void InputField::OnPointerClick(const PointerEventData&) {
    ActivateInputField();
}

void InputField::OnEnable() {
    updateLabel();
}

// Ends a running edit, so listeners still get the end event when the field is switched off.
void InputField::OnDisable() {
    DeactivateInputField();
}

}  // namespace engine
