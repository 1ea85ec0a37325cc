#pragma once
// An editable line of text. `text` holds the value; the text component shows it (masked with
// '*' for Password and Pin), the placeholder graphic is enabled exactly while the text is empty.
//
// The text setter and typed input keep the rules: characterLimit (> 0) counts characters
// (UTF-8 code points), and contentType filters the characters typed (IntegerNumber: digits and
// a leading '-', DecimalNumber: also one '.', Alphanumeric: letters and digits, Pin: digits,
// Name: letters, spaces, apostrophes and hyphens, EmailAddress: letters, digits and
// !#$%&'*+-/=?^_`{|}~.@; Standard, Autocorrected and Password take everything but control
// characters in single-line mode). A change raises onValueChanged(text).
//
// Editing: a click on an interactable field focuses it; typed text goes through AppendText and
// Backspace; Submit (Return), a click elsewhere or DeactivateInputField ends the edit, raising
// onEndEdit(text).

#include <string>

#include "platform/core/Event.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Selectable.h"

namespace engine {

class Graphic;
class Text;

class InputField : public Selectable, public IPointerClickHandler {
public:
    enum class ContentType {
        Standard,
        Autocorrected,
        IntegerNumber,
        DecimalNumber,
        Alphanumeric,
        Name,
        EmailAddress,
        Password,
        Pin,
        Custom
    };
    enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };

    const std::string& text() const { return text_; }
    void setText(const std::string& t);
    void SetTextWithoutNotify(const std::string& t);
    int characterLimit() const { return characterLimit_; }
    /// 0: no limit. Shortens the current text when needed.
    void setCharacterLimit(int n);
    ContentType contentType() const { return contentType_; }
    void setContentType(ContentType t) {
        contentType_ = t;
        updateLabel();
    }
    LineType lineType() const { return lineType_; }
    void setLineType(LineType t) { lineType_ = t; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool on) { readOnly_ = on; }

    Text* textComponent() const;
    void setTextComponent(Text* t);
    Graphic* placeholder() const;
    void setPlaceholder(Graphic* g);

    Event<const std::string&>& onValueChanged() { return onValueChanged_; }
    Event<const std::string&>& onEndEdit() { return onEndEdit_; }

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    /// Ends an edit in progress (raises onEndEdit); nothing when not focused.
    void DeactivateInputField();
    /// Typed characters (UTF-8), filtered and limited as described above; only while focused
    /// and not read-only. Return/newline in single-line mode submits instead.
    void AppendText(const std::string& typed);
    /// Removes the last character, while focused and not read-only.
    void Backspace();
    /// Ends the edit as the Return key does.
    void Submit() { DeactivateInputField(); }

    /// Whether `c` (one code point) may be typed at position `pos` of `current` text.
    bool AcceptsCharacter(const std::string& current, size_t pos, char32_t c) const;
    /// What the text component shows.
    std::string displayedText() const;

    void OnPointerClick(const PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void assign(const std::string& t, bool notify, bool filter);
    void updateLabel();

    std::string text_;
    int characterLimit_ = 0;
    ContentType contentType_ = ContentType::Standard;
    LineType lineType_ = LineType::SingleLine;
    bool readOnly_ = false;
    bool focused_ = false;
    Ref<Text> textComponent_;
    Ref<Graphic> placeholder_;
    Event<const std::string&> onValueChanged_;
    Event<const std::string&> onEndEdit_;
};

}  // namespace engine
