#pragma once
// A text decorator that abbreviates large amounts: "1500" becomes "1.5K", "$2050000" "$2M".
// It looks at its text every frame and only does work after the text changed. Amounts up to
// `maxLimit` are left alone; the characters before the first digit (a currency sign) are kept.
// Texts it cannot read are logged ("NO DIGIT", "INVALID MONEY") and left as they are.

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class Text;
}

namespace Tolvyn::Tourney::UI {

class MoneyText : public engine::Component {
public:
    /// What reading one text gave.
    enum class Reading {
        Unchanged,     // amount up to the limit: the text stays
        Abbreviated,   // `text` holds the shorter form
        NoDigit,       // nothing to read yet (looked at again next frame)
        InvalidMoney,  // empty, or the digits are no whole 64-bit amount
    };
    struct Result {
        Reading reading = Reading::Unchanged;
        std::string text;  // the text to show
    };

    /// Amounts up to this are shown in full.
    std::int64_t maxLimit = 9999;
    /// The text decorated; the Text on the same object when unset.
    engine::Ref<engine::Text> text;
    /// The last text handled.
    std::string previousValue = "0";

    /// The abbreviation of one text: below a million in thousands ("K"), below a billion in
    /// millions ("M"), else in billions ("B"), with at most one fractional digit, cut, and none
    /// when that digit is 0.
    static Result Abbreviate(const std::string& value, std::int64_t maxLimit);

    void Awake() override;
    void Update() override;
};

}  // namespace Tolvyn::Tourney::UI
