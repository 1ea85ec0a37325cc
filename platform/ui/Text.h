#pragma once
// A string drawn in the rectangle with a font, size, style, colour and alignment.

#include <string>

#include "platform/ui/Graphic.h"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

class Text : public Graphic {
public:
    const std::string& text() const { return text_; }
    void setText(std::string t) { text_ = std::move(t); }
    int fontSize() const { return fontSize_; }
    void setFontSize(int s) { fontSize_ = s; }
    const std::string& font() const { return font_; }
    void setFont(std::string f) { font_ = std::move(f); }
    FontStyle fontStyle() const { return fontStyle_; }
    void setFontStyle(FontStyle s) { fontStyle_ = s; }
    TextAnchor alignment() const { return alignment_; }
    void setAlignment(TextAnchor a) { alignment_ = a; }
    float lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(float s) { lineSpacing_ = s; }
    bool supportRichText() const { return richText_; }
    void setSupportRichText(bool on) { richText_ = on; }
    /// Best fit: the renderer shrinks the size between these limits to fit the rectangle.
    bool resizeTextForBestFit() const { return bestFit_; }
    void setResizeTextForBestFit(bool on) { bestFit_ = on; }
    int resizeTextMinSize() const { return minSize_; }
    void setResizeTextMinSize(int s) { minSize_ = s; }
    int resizeTextMaxSize() const { return maxSize_; }
    void setResizeTextMaxSize(int s) { maxSize_ = s; }

private:
    std::string text_;
    int fontSize_ = 14;
    std::string font_ = "DejaVuSans";
    FontStyle fontStyle_ = FontStyle::Normal;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    float lineSpacing_ = 1;
    bool richText_ = true;
    bool bestFit_ = false;
    int minSize_ = 10;
    int maxSize_ = 40;
};

}  // namespace engine
