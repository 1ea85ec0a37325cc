#pragma once
// A player card of the duel screens: name, picture, score, the winner's frame, the entry-fee box
// (with its count-down when the fee is taken) and the prize box (with its count-up). The picture
// is either given or downloaded from an address; a download that fails or runs out of time
// leaves the card without a picture and still counts the card as filled, so the screen goes on.

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/net/Task.h"

namespace engine {
class GameObject;
class Image;
class Text;
struct Sprite;
}  // namespace engine

namespace Tolvyn::Tourney::Connector {

/// The coin picture of the arena parameters, or none when it is not set.
std::shared_ptr<engine::Sprite> DuelCoinSprite();
/// The player's own picture (the bytes kept in CommonUserData.avatarSprite), or none.
std::shared_ptr<engine::Sprite> PlayerPictureSprite();

class PlayerDetailsContainer : public engine::Component {
public:
    // References set by the screen resource (any may be absent).
    engine::Ref<engine::Text> playerNameText;
    engine::Ref<engine::Image> profilePicture;
    engine::Ref<engine::Text> playerScoreText;
    engine::Ref<engine::GameObject> winnerFrame;
    engine::Ref<engine::GameObject> EntryFeeCotainer;
    engine::Ref<engine::Text> EntryFeeText;
    engine::Ref<engine::Image> EntryFeeImage;
    engine::Ref<engine::GameObject> RewardAmtContainer;
    engine::Ref<engine::Text> RewardAmtText;
    engine::Ref<engine::Image> RewardAmtImage;
    /// The coin shower shown while the fee counts down.
    engine::Ref<engine::GameObject> coinsPS;
    float rewardIncreaseDuration = 1;
    float entryFeeDecreaseDuration = 1;
    /// Alpha per second of the score's fade-in.
    float fadeInRate = 2;
    /// Longest wait for a downloaded picture, in seconds.
    float pictureTimeout = 10;

    /// Name and picture are in.
    bool informationFilled = false;

    /// Fills the card: a negative entryFee hides the fee box, a negative score leaves the score empty.
    void SetPlayerDetails(const std::string& _name, std::shared_ptr<engine::Sprite> avatarSprite,
                          int entryFee, long long _score, bool won);
    /// The same with the picture downloaded from url (the card is filled once the download ends).
    void SetPlayerDetails(const std::string& _name, const std::string& url, long long _score, bool won);
    /// Shows the fee box with fee (for fee >= 0).
    void enableEntryFee(int entryFee);
    /// Counts the fee down to 0 and hides its box.
    void ShowEntryAmount();
    /// Fades the score in.
    void ShowScore();
    /// Shows the prize box counting up to _reward once the card is filled ("0" at once for none).
    void IncreaseRewards(long long _reward);
    /// Hides the fee box (or, without one, the score).
    void HideMoneyText();

    void OnEnable() override;

    /// The picture downloaded from `url`, or none on any failure (logged); never throws.
    static engine::Task<std::shared_ptr<engine::Sprite>> DownloadPicture(std::string url,
                                                                         double timeoutSeconds);

private:
    void setName(const std::string& name);
    void setScore(long long score);
    void setWinner(bool won);
    void setPicture(std::shared_ptr<engine::Sprite> sprite);
    engine::Routine download(std::string url);
    engine::Routine HideMoneyProperly();
    engine::Routine fadeInScore();
    engine::Routine IncreaseReward(long long reward);
};

}  // namespace Tolvyn::Tourney::Connector
