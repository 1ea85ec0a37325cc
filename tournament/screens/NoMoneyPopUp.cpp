/*
 * Fills the pop-up from a notice and leads its buttons to the store, a caller's action or the
 * previous screen. Activation resets the texts and buttons to a default look, so SetUIData has to
 * come after it or its content is overwritten. SetUIData also stores the amount, currency,
 * tournament and previous panel, which the button handlers read at the press. Both handlers hide
 * the pop-up before they move on.
 */
#include "tournament/screens/NoMoneyPopUp.h"

#include <algorithm>
#include <climits>

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "tournament/screens/DialoguePanel.h"
#include "tournament/screens/UIPanelController.h"

namespace Tolvyn::Tourney::UI {

void NoMoneyPopUp::OnEnable() {
    SetIfPresent(NoMoneyText, kDefaultText);
    ShowIfPresent(BuyBtn, true);
    SetIfPresent(BuyText, kDefaultBuyText);
    ShowIfPresent(CloseBtn, true);
    bindClose();
}

void NoMoneyPopUp::bindClose() {
    // Nothing to do when this button is already bound, or when there is none before and after.
    // This lets OnEnable and SetUIData both call the method without a press being handled twice.
    if (boundClose_.get() == CloseBtn.get() && (!CloseBtn || closeToken_ != 0)) return;
    // The close button was exchanged, so the old one must no longer close this pop-up.
    if (boundClose_) boundClose_->onClick().Unsubscribe(closeToken_);
    boundClose_ = CloseBtn;
    closeToken_ = 0;
    if (!CloseBtn) return;
    engine::Ref<NoMoneyPopUp> self(this);
    closeToken_ = CloseBtn->onClick().Subscribe([self] {
        if (self) self->OnCloseBtnClick();
    });
}

void NoMoneyPopUp::SetUIData(const std::string& msg, const std::string& BtnTxt, bool isBuyBtn,
                             bool isClosebtn, std::function<void()> OnBtnClick, int StoreAmt,
                             const std::string& currKey, const std::string& _tID, Panels prev,
                             const std::string& headerMsg, bool outOfAttempts) {
    bindClose();
    OnButtonClick = std::move(OnBtnClick);
    if (BuyBtn) {
        // Removes every handler on the buy button, since each call subscribes again and handlers
        // would otherwise pile up.
        BuyBtn->onClick().Clear();
        engine::Ref<NoMoneyPopUp> self(this);
        // With no attempts left the buy button acts as a close button, and OnBtnClick is not run.
        if (outOfAttempts)
            BuyBtn->onClick().Subscribe([self] {
                if (self) self->OnCloseBtnClick();
            });
        else
            BuyBtn->onClick().Subscribe([self] {
                if (self) self->OnBuyBtnClick();
            });
    }
    SetIfPresent(NoMoneyText, msg);
    ShowIfPresent(BuyBtn, isBuyBtn);
    SetIfPresent(BuyText, BtnTxt);
    SetIfPresent(HeaderText, headerMsg);
    ShowIfPresent(CloseBtn, isClosebtn);
    StoreMoney = StoreAmt;
    CurrencyKey = currKey;
    TourneyId = _tID;
    PreviousPanel = prev;
}

void NoMoneyPopUp::SetUIData(const NoMoneyNotice& n) {
    SetUIData(n.msg, n.BtnTxt, n.isBuyBtn, n.isClosebtn, n.OnBtnClick, n.StoreAmt, n.currKey, n.tourneyId,
              n.prev, n.headerMsg, n.outOfAttempts);
}

NoMoneyNotice NoMoneyNotice::NotEnoughMoney(std::int64_t fee, std::int64_t balance,
                                            const std::string& currencyName, const std::string& tourneyId,
                                            Panels prev) {
    const UIPanelController& ui = UIPanelController::Instance();
    NoMoneyNotice n;
    n.msg = ui.Message("OutOfCurrencyMessage", NoMoneyPopUp::kOutOfCurrencyMessage);
    n.BtnTxt = ui.Message("OutOfCurrencyButton", NoMoneyPopUp::kOutOfCurrencyButton);
    n.headerMsg = ui.Message("OutOfCurrencyTitle", NoMoneyPopUp::kOutOfCurrencyTitle);
    // A fee of 500 with a balance of 120 gives 380; a balance above the fee gives 0. The cap at
    // INT_MAX keeps the cast to int from changing the value.
    n.StoreAmt = static_cast<int>(std::clamp<std::int64_t>(fee - balance, 0, INT_MAX));
    n.currKey = currencyName;
    n.tourneyId = tourneyId;
    n.prev = prev;
    return n;
}

NoMoneyNotice NoMoneyNotice::OutOfAttempts(Panels prev) {
    // The store fields keep their defaults, because this notice's button goes back to prev and
    // does not reach the store.
    NoMoneyNotice n;
    n.msg = NoMoneyPopUp::kOutOfAttemptsMessage;
    n.BtnTxt = NoMoneyPopUp::kOutOfAttemptsButton;
    n.headerMsg = NoMoneyPopUp::kOutOfAttemptsTitle;
    n.isClosebtn = false;
    n.prev = prev;
    n.outOfAttempts = true;
    return n;
}

void NoMoneyPopUp::SetNotEnoughMoney(std::int64_t fee, std::int64_t balance, const std::string& currencyName,
                                     const std::string& tourneyId, Panels prev) {
    SetUIData(NoMoneyNotice::NotEnoughMoney(fee, balance, currencyName, tourneyId, prev));
}

void NoMoneyPopUp::SetOutOfAttempts(Panels prev) {
    SetUIData(NoMoneyNotice::OutOfAttempts(prev));
}

void NoMoneyPopUp::OnBuyBtnClick() {
    UIPanelController& ui = UIPanelController::Instance();
    ui.SetTourneyScrollActive(true);
    // Copied so that the running function stays alive even if it sets OnButtonClick anew, for
    // instance through SetUIData.
    const std::function<void()> action = OnButtonClick;
    // Hidden first: the store closes every screen, this one included.
    gameObject()->SetActive(false);
    // A caller's action takes the place of the store; it is not run in addition to it.
    if (action)
        action();
    else
        ui.ShowStore(StoreMoney, CurrencyKey, TourneyId, PreviousPanel);
}

void NoMoneyPopUp::OnCloseBtnClick() {
    // Read before the pop-up is hidden, so that nothing triggered by hiding it can change where
    // the press leads.
    const Panels previous = PreviousPanel;
    gameObject()->SetActive(false);
    UIPanelController::Instance().ShowPanel(previous, Panels::None, {});
}

}  // namespace Tolvyn::Tourney::UI
