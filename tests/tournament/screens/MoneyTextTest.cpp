// Abbreviated amounts: the table of texts, the limit, unreadable texts and the frame-by-frame
// decoration of a text.

#include "ConnectorFixture.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"
#include "tournament/screens/MoneyText.h"

using Tolvyn::Tourney::UI::MoneyText;
using Reading = MoneyText::Reading;

namespace {

// One row of the table. For each reading other than Abbreviated the expected output equals the
// input, since such texts are never altered.
struct Case {
    std::string in;
    std::int64_t limit;
    Reading reading;
    std::string out;
};

TEST(MoneyTextAbbreviate, TableOfAmounts) {
    // The number must stand at the end of the text: "Coins: 2500" keeps its prefix and becomes
    // "Coins: 2.5K", while "1500 coins" is refused. Only amounts above the limit are shortened, so
    // 1500 with limit 1500 stays and 1501 gives "1.5K".
    const Case cases[] = {
        {"$1500", 999, Reading::Abbreviated, "$1.5K"},
        {"1000", 999, Reading::Abbreviated, "1K"},
        {"2050000", 999, Reading::Abbreviated, "2M"},  // 2.05: the first fractional digit is 0
        {"1999", 999, Reading::Abbreviated, "1.9K"},   // cut, not rounded
        {"1000000000", 999, Reading::Abbreviated, "1B"},
        {"999", 999, Reading::Unchanged, "999"},  // at the limit
        {"1500", 1500, Reading::Unchanged, "1500"},
        {"1501", 1500, Reading::Abbreviated, "1.5K"},
        {"999999", 999, Reading::Abbreviated, "999.9K"},
        {"1999999", 999, Reading::Abbreviated, "1.9M"},
        {"1050", 999, Reading::Abbreviated, "1K"},
        {"12345678901", 999, Reading::Abbreviated, "12.3B"},
        {"9223372036854775807", 999, Reading::Abbreviated, "9223371776B"},  // single precision
        {"Coins: 2500", 999, Reading::Abbreviated, "Coins: 2.5K"},
        {"10000", 9999, Reading::Abbreviated, "10K"},
        {"9999", 9999, Reading::Unchanged, "9999"},
        {"0", 999, Reading::Unchanged, "0"},
        {"abc", 999, Reading::NoDigit, "abc"},
        {"", 999, Reading::InvalidMoney, ""},
        {"1500 coins", 999, Reading::InvalidMoney, "1500 coins"},
        {"1,500", 999, Reading::InvalidMoney, "1,500"},
        {"99999999999999999999", 999, Reading::InvalidMoney, "99999999999999999999"},  // over 64 bits
    };
    for (const Case& c : cases) {
        const MoneyText::Result r = MoneyText::Abbreviate(c.in, c.limit);
        // Prints the input and the limit, so a failing row can be found, and EXPECT lets the
        // remaining rows run.
        EXPECT_EQ(r.reading, c.reading) << '"' << c.in << "\" limit " << c.limit;
        EXPECT_EQ(r.text, c.out) << '"' << c.in << "\" limit " << c.limit;
    }
}

class MoneyTextFrames : public connectortest::ConnectorFixture {
protected:
    engine::Text* text = nullptr;
    MoneyText* money = nullptr;
    void SetUp() override {
        // Both components go on one object, because MoneyText works on the text it finds beside
        // itself.
        engine::GameObject* go = engine::UI::CreateObject("Balance");
        text = go->AddComponent<engine::Text>();
        money = go->AddComponent<MoneyText>();
        money->maxLimit = 999;
    }
    // The decoration happens while a frame is stepped, so a new text has to be followed by frame()
    // before it is read.
    void frame() { engine.step(1, 1.0 / 60.0); }
};

TEST_F(MoneyTextFrames, DecoratesItsOwnTextAfterEachChange) {
    EXPECT_EQ(money->text.get(), text) << "the text on its own object";
    text->setText("$1500");
    frame();
    EXPECT_EQ(text->text(), "$1.5K");
    // The shortened text is what gets remembered, not "$1500". On the next frame the text equals
    // previousValue and is skipped; otherwise "$1.5K" would be read again as an amount.
    EXPECT_EQ(money->previousValue, "$1.5K");
    frame();
    EXPECT_EQ(text->text(), "$1.5K") << "a handled text is left alone";

    text->setText("750");
    frame();
    EXPECT_EQ(text->text(), "750");
    EXPECT_EQ(money->previousValue, "750");
    text->setText("2050000");
    frame();
    EXPECT_EQ(text->text(), "2M");
}

TEST_F(MoneyTextFrames, UnreadableTextsAreLoggedAndLeftAsTheyAre) {
    text->setText("abc");
    frame();
    frame();
    EXPECT_EQ(text->text(), "abc");
    EXPECT_EQ(loggedCount("NO DIGIT"), 2) << "looked at again every frame";
    // A text without digits is not stored, which is why two frames give two log lines. The
    // unreadable "12x" below is stored and gives one.
    EXPECT_NE(money->previousValue, "abc");

    text->setText("12x");
    frame();
    frame();
    EXPECT_EQ(text->text(), "12x");
    EXPECT_EQ(loggedCount("INVALID MONEY"), 1) << "remembered, so logged once";
    EXPECT_EQ(money->previousValue, "12x");

    text->setText("");
    frame();
    // The count runs on from "12x": one line for that and one for the empty text.
    EXPECT_EQ(loggedCount("INVALID MONEY"), 2);
    text->setText("5000");
    frame();
    EXPECT_EQ(text->text(), "5K") << "a readable text after unreadable ones";
}

}  // namespace
