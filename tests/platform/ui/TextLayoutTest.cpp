// Text layout with the measuring-only font backend (0.55 em per code point, 1.15 em a line):
// breaks, wrapping, truncation, best fit, alignment and rich-text tags.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/FontMetrics.h"
#include "platform/ui/Text.h"

namespace uitest {
namespace {

class TextLayoutTest : public UiTest {
protected:
    Text* text(Vector2 size, const std::string& s, int fontSize = 20) {
        RectTransform* r = box(canvas(), "Text", size);
        Text* t = add<Text>(r);
        t->setFontSize(fontSize);
        t->setText(s);
        return t;
    }
    static std::vector<std::string> lines(const TextLayout& l) {
        std::vector<std::string> out;
        for (const TextLine& x : l.lines) out.push_back(x.text);
        return out;
    }
};

TEST_F(TextLayoutTest, WrapsAtWordsBreaksLongWordsAndKeepsExplicitBreaks) {
    // 20 px: 11 px a character; 100 px hold 9 characters.
    struct Case {
        std::string in;
        std::vector<std::string> out;
    };
    const Case cases[] = {
        {"short", {"short"}},
        {"two words here", {"two words", "here"}},
        {"first\nsecond", {"first", "second"}},
        {"abcdefghijklmnop", {"abcdefghi", "jklmnop"}},
        {"a\n\nb", {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        Text* t = text({100, 500}, c.in);
        EXPECT_EQ(lines(t->Layout(1)), c.out);
        t->setHorizontalOverflow(HorizontalWrapMode::Overflow);
        EXPECT_EQ(t->Layout(1).lines.size(),
                  static_cast<size_t>(std::count(c.in.begin(), c.in.end(), '\n') + 1));
    }
}

TEST_F(TextLayoutTest, LinesPastTheRectangleAreDroppedUnlessOverflowing) {
    Text* t = text({100, 50}, "one\ntwo\nthree\nfour");  // 23 px a line: two fit
    EXPECT_EQ(lines(t->Layout(1)), (std::vector<std::string>{"one", "two"}));
    t->setVerticalOverflow(VerticalWrapMode::Overflow);
    EXPECT_EQ(t->Layout(1).lines.size(), 4u);
}

TEST_F(TextLayoutTest, AlignmentPlacesLinesInTheRectangle) {
    struct Case {
        TextAnchor a;
        float x, top;  // expected left edge and first line's top (baseline - ascent)
    };
    // "abcd" is 44 px wide in a 200 x 100 rectangle; one line is 23 px high.
    const Case cases[] = {{TextAnchor::UpperLeft, 0, 0},         {TextAnchor::UpperCenter, 78, 0},
                          {TextAnchor::UpperRight, 156, 0},      {TextAnchor::MiddleLeft, 0, 38.5f},
                          {TextAnchor::MiddleCenter, 78, 38.5f}, {TextAnchor::LowerRight, 156, 77}};
    for (const Case& c : cases) {
        Text* t = text({200, 100}, "abcd");
        t->setAlignment(c.a);
        const TextLayout l = t->Layout(1);
        ASSERT_EQ(l.lines.size(), 1u);
        EXPECT_NEAR(l.lines[0].x, c.x, 0.01f) << static_cast<int>(c.a);
        const float gap = (l.lineHeight - 23.0f) / 2;
        EXPECT_NEAR(l.lines[0].baseline - l.ascent - gap, c.top, 0.01f) << static_cast<int>(c.a);
    }
}

TEST_F(TextLayoutTest, BestFitTakesTheLargestSizeThatFits) {
    Text* t = text({220, 40}, "twenty chars of text");  // 20 characters
    t->setResizeTextForBestFit(true);
    t->setResizeTextMinSize(6);
    t->setResizeTextMaxSize(40);
    const TextLayout l = t->Layout(1);
    // 20 chars × 0.55 × s ≤ 220 → s ≤ 20 on one line; two lines need 2.3 s ≤ 40 → s ≤ 17.
    EXPECT_EQ(l.fontSize, 20);
    EXPECT_EQ(l.lines.size(), 1u);
    // The canvas scale multiplies pixels, not the chosen size.
    const TextLayout doubled = t->Layout(2);
    EXPECT_EQ(doubled.fontSize, 20);
    EXPECT_EQ(doubled.pixelSize, 40);
    // Nothing fits: the minimum size, lines cut to the rectangle.
    t->setText(std::string(400, 'x'));
    EXPECT_EQ(t->Layout(1).fontSize, 6);
}

TEST_F(TextLayoutTest, RichTextTagsAreNotShown) {
    Text* t = text({400, 50}, "<b>Win</b> <color=#FFB400>250</color> coins <3");
    EXPECT_EQ(t->shownText(), "Win 250 coins <3");
    t->setSupportRichText(false);
    EXPECT_EQ(t->shownText(), t->text());
}

TEST_F(TextLayoutTest, AnInstalledBackendIsWhatMeasures) {
    struct Wide : NullFontBackend {
        float textWidth(const FontKey& k, std::string_view s) override {
            return 2 * NullFontBackend::textWidth(k, s);
        }
    };
    Text* t = text({120, 500}, "two words here");
    FontMetrics::Install(std::make_shared<Wide>());
    EXPECT_EQ(lines(t->Layout(1)), (std::vector<std::string>{"two", "words", "here"}));
    FontMetrics::Install(nullptr);
    EXPECT_EQ(lines(t->Layout(1)), (std::vector<std::string>{"two words", "here"}));
}

}  // namespace
}  // namespace uitest
