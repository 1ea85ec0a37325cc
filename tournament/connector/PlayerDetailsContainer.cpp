/*
 * Fills a player card and runs its timed effects as coroutines that advance once per frame by the
 * game's delta time. The card is filled either with a ready sprite or from an address; in the
 * second case a download coroutine finishes the job. The informationFilled flag joins the two
 * paths: the prize count-up waits for it, so it does not start while the picture is still loading.
 * Widgets that are not set are skipped throughout.
 */
#include "tournament/connector/PlayerDetailsContainer.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/net/HttpClient.h"
#include "platform/render/TextureSource.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "tournament/client/CommonUserData.h"
#include "tournament/client/Debug.h"
#include "tournament/client/TolvynSDKParams.h"
#include "tournament/connector/DuelResultPanel.h"
#include "tournament/connector/MatchmakingPanel.h"

namespace Tolvyn::Tourney::Connector {

using Tolvyn::Common::Debug;

std::shared_ptr<engine::Sprite> DuelCoinSprite() {
    auto* params = Tolvyn::Common::TolvynSDKParams::Instance();
    if (!params || params->ArenaParameters.CoinBG.empty()) return nullptr;
    return engine::Resources::Load<engine::Sprite>(params->ArenaParameters.CoinBG);
}

namespace {

/// A sprite over the whole picture in `bytes`, under a new texture name (the renderer keeps a
/// texture's pixels once it has them); none when the bytes are no picture.
std::shared_ptr<engine::Sprite> spriteFromBytes(const std::string& bytes) {
    // An empty result means the bytes could not be decoded; callers then go on without a sprite.
    auto pixels = engine::DecodeImage(bytes);
    if (!pixels) return nullptr;
    static int made = 0;
    const std::string name = "duel-avatar/" + std::to_string(++made);
    // The size is read before the pixels are moved into the source below. That source returns a
    // copy, so it can be asked more than once.
    const int width = pixels->width, height = pixels->height;
    engine::TextureSource::Register(name, [p = std::move(*pixels)] { return p; });
    return engine::Sprite::Whole(name, width, height, {0, 0});
}

void setActive(const engine::Ref<engine::GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

void putCoin(const engine::Ref<engine::Image>& image) {
    if (!image) return;
    // Without a coin picture the image keeps the one from its layout.
    if (auto coin = DuelCoinSprite()) image->setSprite(std::move(coin));
}

long long numberIn(const engine::Ref<engine::Text>& t) {
    if (!t) return 0;
    // stoll throws on text without a leading number, such as an empty string, and on a value out
    // of range; both count as 0.
    try {
        return std::stoll(t->text());
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

// Each call decodes the bytes again and registers another texture name.
std::shared_ptr<engine::Sprite> PlayerPictureSprite() {
    const auto& bytes = Tolvyn::Common::CommonUserData::Instance().avatarSprite;
    return bytes ? spriteFromBytes(*bytes) : nullptr;
}

// The address is taken by value so that it lives in the coroutine's frame while the download is
// suspended.
engine::Task<std::shared_ptr<engine::Sprite>> PlayerDetailsContainer::DownloadPicture(std::string url,
                                                                                      double timeoutSeconds) {
    std::string failure;
    try {
        std::string bytes = co_await engine::HttpClient::Default().downloadPicture(url, timeoutSeconds);
        // A picture that does not decode falls through to the same warning as a failed download.
        if (auto sprite = spriteFromBytes(bytes)) co_return sprite;
        failure = "the picture does not decode";
    } catch (const std::exception& e) {
        failure = e.what();
    }
    Debug::LogWarning("The picture at " + url + " could not be loaded: " + failure);
    co_return nullptr;
}

// The matchmaking screen is looked for first, and each screen passes on only the duration it
// needs. A fee box shown before this runs is hidden again on the matchmaking screen, and the prize
// box on both.
void PlayerDetailsContainer::OnEnable() {
    if (auto* matchmaking = GetComponentInParent<MatchmakingPanel>()) {
        entryFeeDecreaseDuration = matchmaking->updateRewardDuration;
        setActive(EntryFeeCotainer, false);
    } else if (auto* result = GetComponentInParent<DuelResultPanel>()) {
        rewardIncreaseDuration = result->rewardChangeDuration;
    }
    setActive(RewardAmtContainer, false);
}

void PlayerDetailsContainer::setName(const std::string& name) {
    if (playerNameText) playerNameText->setText(name);
}

void PlayerDetailsContainer::setScore(long long score) {
    // A score of 0 is shown as "0"; only a negative one, meaning no score, empties the text.
    if (playerScoreText) playerScoreText->setText(score < 0 ? std::string() : std::to_string(score));
}

void PlayerDetailsContainer::setWinner(bool won) {
    setActive(winnerFrame, won);
}

void PlayerDetailsContainer::setPicture(std::shared_ptr<engine::Sprite> sprite) {
    if (!profilePicture) return;
    // Without a picture the layout's own (the default avatar) stays.
    if (sprite) profilePicture->setSprite(std::move(sprite));
    profilePicture->gameObject()->SetActive(true);
}

void PlayerDetailsContainer::SetPlayerDetails(const std::string& _name,
                                              std::shared_ptr<engine::Sprite> avatarSprite, int entryFee,
                                              long long _score, bool won) {
    setName(_name);
    setPicture(std::move(avatarSprite));
    informationFilled = true;
    setScore(_score);
    // A fee of 0 is still shown, as "0".
    if (entryFee < 0)
        setActive(EntryFeeCotainer, false);
    else
        enableEntryFee(entryFee);
    setWinner(won);
}

void PlayerDetailsContainer::SetPlayerDetails(const std::string& _name, const std::string& url,
                                              long long _score, bool won) {
    setName(_name);
    // Cleared before the download starts, so a prize count-up requested meanwhile waits for this
    // card's picture.
    informationFilled = false;
    setScore(_score);
    // A card with a score needs no fee box; with a negative score the box is left as it is.
    if (_score >= 0) setActive(EntryFeeCotainer, false);
    setWinner(won);
    StartCoroutine(download(url));
}

engine::Routine PlayerDetailsContainer::download(std::string url) {
    Debug::Log("GetTextureRequest HIt URL : " + url);
    if (url.empty()) {
        Debug::LogWarning("url String is Empty In GetTextureRequest >>>>>>>>");
    } else {
        std::shared_ptr<engine::Sprite> sprite = co_await DownloadPicture(url, pictureTimeout);
        // A null sprite after a failed download still makes the picture visible, showing the
        // default avatar.
        setPicture(std::move(sprite));
    }
    // Set on every path, also for an empty address; otherwise IncreaseReward would wait forever.
    informationFilled = true;
}

void PlayerDetailsContainer::enableEntryFee(int entryFee) {
    if (entryFee < 0 || !EntryFeeCotainer) return;
    EntryFeeCotainer->SetActive(true);
    if (EntryFeeText) {
        EntryFeeText->setText(std::to_string(entryFee));
        // A finished count-down leaves the text almost transparent, so a reused card needs its
        // full alpha back.
        EntryFeeText->setAlpha(1);
    }
    putCoin(EntryFeeImage);
}

void PlayerDetailsContainer::ShowEntryAmount() {
    StartCoroutine(HideMoneyProperly());
}

engine::Routine PlayerDetailsContainer::HideMoneyProperly() {
    setActive(coinsPS, true);
    // The fee is not kept as a number, so it is read back from the text; enableEntryFee must have
    // written it first.
    const long long from = numberIn(EntryFeeText);
    // A zero or negative duration skips the loop, which also avoids dividing by zero.
    const float duration = std::max(entryFeeDecreaseDuration, 0.0f);
    for (float t = 0; t < duration; t += engine::Time::deltaTime()) {
        const float done = t / duration;
        if (EntryFeeText) {
            // With a fee of 100 and a duration of 1 second, the text at t = 0.25 is "75" with
            // alpha 0.75.
            EntryFeeText->setText(std::to_string(std::llround(from * (1.0 - done))));
            EntryFeeText->setAlpha(1 - done);
        }
        co_await engine::NextFrame{};
    }
    if (EntryFeeText) EntryFeeText->setText("");
    setActive(coinsPS, false);
    HideMoneyText();
}

void PlayerDetailsContainer::HideMoneyText() {
    if (EntryFeeCotainer)
        EntryFeeCotainer->SetActive(false);
    else if (playerScoreText)
        playerScoreText->gameObject()->SetActive(false);
}

void PlayerDetailsContainer::ShowScore() {
    if (!playerScoreText) return;
    // The alpha is cleared before the object is activated, so the score does not flash up at full
    // strength.
    playerScoreText->setAlpha(0);
    playerScoreText->gameObject()->SetActive(true);
    StartCoroutine(fadeInScore());
}

engine::Routine PlayerDetailsContainer::fadeInScore() {
    while (playerScoreText && playerScoreText->color().a < 1) {
        co_await engine::NextFrame{};
        // The text may have gone while the coroutine was suspended, so it is checked again before
        // use.
        if (!playerScoreText) break;
        // A rate of 0 or less would never end the loop; 1000 per second completes the fade in one
        // frame of a millisecond or longer.
        const float rate = fadeInRate > 0 ? fadeInRate : 1000;
        playerScoreText->setAlpha(
            std::min(1.0f, playerScoreText->color().a + rate * engine::Time::deltaTime()));
    }
}

void PlayerDetailsContainer::IncreaseRewards(long long _reward) {
    StartCoroutine(IncreaseReward(_reward));
}

engine::Routine PlayerDetailsContainer::IncreaseReward(long long reward) {
    putCoin(RewardAmtImage);
    // Without a prize there is nothing to count, so the box appears at once and does not wait for
    // the picture.
    if (reward <= 0) {
        setActive(RewardAmtContainer, true);
        if (RewardAmtText) RewardAmtText->setText("0");
        co_return;
    }
    co_await engine::WaitUntil{[this] { return informationFilled; }};
    setActive(RewardAmtContainer, true);
    const float duration = std::max(rewardIncreaseDuration, 0.0f);
    for (float t = 0; t < duration; t += engine::Time::deltaTime()) {
        // A reward of 300 over 1 second shows "150" at t = 0.5.
        if (RewardAmtText) RewardAmtText->setText(std::to_string(std::llround(reward * (t / duration))));
        co_await engine::NextFrame{};
    }
    // The loop stops before showing the full amount, so the exact reward is written here; with a
    // duration of 0 this is the only value shown.
    if (RewardAmtText) RewardAmtText->setText(std::to_string(reward));
}

}  // namespace Tolvyn::Tourney::Connector
