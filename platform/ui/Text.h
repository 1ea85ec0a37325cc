#pragma once
// A string drawn in the rectangle with a font, size, style, colour and alignment.
//
// Layout: `Layout(scale)` breaks the string into lines as the renderer draws it, measured by
// the installed font backend (FontMetrics): explicit "\n" breaks, then word wrapping at the
// rectangle's width (horizontalOverflow Wrap), lines past the rectangle's height dropped
// (verticalOverflow Truncate), best fit choosing the largest size between the limits at which
// the text fits. Rich-text tags (<b>, <i>, <color=...>, <size=...> and their ends) are not
// shown when supportRichText is on. `scale` is pixels per layout unit (the canvas scale).

#include <string>
#include <vector>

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
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

/// Lines of a laid-out text in pixels, relative to the rectangle's upper-left corner (y down).
struct TextLine {
    std::string text;
    float x = 0;         // left edge
    float baseline = 0;  // from the top of the rectangle
    float width = 0;
};
struct TextLayout {
    int pixelSize = 0;  // font size used, in pixels (after best fit)
    int fontSize = 0;   // the same in layout units
    float lineHeight = 0;
    float ascent = 0;
    std::vector<TextLine> lines;
};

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
    HorizontalWrapMode horizontalOverflow() const { return hOverflow_; }
    void setHorizontalOverflow(HorizontalWrapMode m) { hOverflow_ = m; }
    VerticalWrapMode verticalOverflow() const { return vOverflow_; }
    void setVerticalOverflow(VerticalWrapMode m) { vOverflow_ = m; }

    /// The string without rich-text tags (as shown).
    std::string shownText() const;
    /// Lines and size as drawn at `scale` pixels per layout unit (see the header comment).
    TextLayout Layout(float scale = 1.0f) const;
    /// Width and height of the text at its font size without wrapping, in layout units.
    Vector2 preferredSize() const;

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
    HorizontalWrapMode hOverflow_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode vOverflow_ = VerticalWrapMode::Truncate;
};

}  // namespace engine
