#pragma once
// The not-enough-money pop-up of the lobby, which also serves as the out-of-attempts notice.
// Its buy button leads to the game's store (the screens close and the game is asked for the
// missing amount), or, for the out-of-attempts notice, rebuilds the screen it came from; its
// close button rebuilds that screen too.
//
// Layout references: texts NoMoneyText, HeaderText, BuyText; buttons BuyBtn, CloseBtn.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "tournament/connector/Panels.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace Tolvyn::Tourney::UI {

using Tolvyn::Tourney::Connector::Panels;

/// What the pop-up shows and does, in the order of `NoMoneyPopUp::SetUIData`.
struct NoMoneyNotice {
    std::string msg;
    std::string BtnTxt;
    bool isBuyBtn = true;
    bool isClosebtn = true;
    std::function<void()> OnBtnClick;
    int StoreAmt = 0;
    std::string currKey;
    std::string tourneyId;
    Panels prev = Panels::None;
    std::string headerMsg;
    bool outOfAttempts = false;

    /// The balance is below the entry fee: the texts of the message file (or the built-in ones),
    /// buy and close shown, the missing amount (fee - balance, never below 0) for the store in the
    /// currency's display name (empty when the currency is not known).
    static NoMoneyNotice NotEnoughMoney(std::int64_t fee, std::int64_t balance,
                                        const std::string& currencyName, const std::string& tourneyId,
                                        Panels prev);
    /// Every attempt of the tournament is used: one "OKAY" button back to `prev`, no close button.
    static NoMoneyNotice OutOfAttempts(Panels prev);
};

class NoMoneyPopUp : public engine::Component {
public:
    /// The look each activation starts from.
    static inline const std::string kDefaultText =
        "YOU DO NOT HAVE SUFFICIENT CHIPS TO PLAY THIS TOURNAMENT. PURCHASE SOME FROM OUR STORE AND ENJOY "
        "THE "
        "GAME.";
    static inline const std::string kDefaultBuyText = "PURCHASE";

    // The two uses of the screens (the first three texts may be overridden by the message file).
    static inline const std::string kOutOfCurrencyMessage =
        "YOU DO NOT HAVE SUFFICIENT CHIPS TO PLAY THIS TOURNAMENT.PURCHASE SOME FROM OUR STORE AND ENJOY THE "
        "GAME";
    static inline const std::string kOutOfCurrencyButton = "PURCHASE";
    static inline const std::string kOutOfCurrencyTitle = "OUT OF CHIPS";
    static inline const std::string kOutOfAttemptsMessage =
        "YOU HAVE EXHAUSTED THE ATTEMPTS. PLEASE PLAY ANOTHER TOURNAMENT";
    static inline const std::string kOutOfAttemptsButton = "OKAY";
    static inline const std::string kOutOfAttemptsTitle = "OUT OF ATTEMPTS";

    engine::Ref<engine::Text> NoMoneyText, HeaderText, BuyText;
    engine::Ref<engine::Button> BuyBtn, CloseBtn;
    std::function<void()> OnButtonClick;
    /// The amount missing, and the currency named to the store.
    int StoreMoney = 0;
    std::string CurrencyKey;
    std::string TourneyId;
    Panels PreviousPanel = Panels::None;

    void SetUIData(const std::string& msg, const std::string& BtnTxt, bool isBuyBtn, bool isClosebtn,
                   std::function<void()> OnBtnClick, int StoreAmt, const std::string& currKey,
                   const std::string& _tID, Panels prev, const std::string& headerMsg, bool outOfAttempts);

    void SetUIData(const NoMoneyNotice& notice);

    /// SetUIData with NoMoneyNotice::NotEnoughMoney.
    void SetNotEnoughMoney(std::int64_t fee, std::int64_t balance, const std::string& currencyName,
                           const std::string& tourneyId, Panels prev);
    /// SetUIData with NoMoneyNotice::OutOfAttempts.
    void SetOutOfAttempts(Panels prev);

    void OnBuyBtnClick();
    void OnCloseBtnClick();

    void OnEnable() override;

private:
    void bindClose();
    engine::Ref<engine::Button> boundClose_;
    engine::EventToken closeToken_ = 0;
};

}  // namespace Tolvyn::Tourney::UI
