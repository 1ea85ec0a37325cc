#pragma once
// The player's profile screen: a name and an avatar out of groups of pictures (robots and
// humans, one tab each), sent to the service through the session controller. A player without
// a name cannot leave it without setting one. Also the plain name entry and the welcome-bonus
// notice of the same family.
//
// Layout references of UpdatePlayerDetails: BG, nameInput, namePlaceholder, selectedAvatar,
// updateButton, closeButton, loadingObjects, scrollContent, tabsContainer, allTabButtons,
// loadingPanel; `avatarDetails` holds one entry per group at the group's number (robot 0,
// human 1) with its pictures (sprite resources, in display order) and its tab button (a path
// below the screen); `avatarPrefab` is the resource of one avatar item (an AvatarPrefab).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "tournament/client/Avatars.h"
#include "tournament/connector/Panels.h"

namespace engine {
class Button;
class GameObject;
class Image;
class InputField;
class RectTransform;
class Text;
struct Sprite;
}  // namespace engine

namespace Tolvyn::Tourney::UI {

using Tolvyn::Common::AvatarType;
using Tolvyn::Tourney::Connector::PanelMetadata;
using Tolvyn::Tourney::Connector::Panels;

class UpdatePlayerDetails;

/// One avatar item of the profile screen; its frame marks the picked one.
class AvatarPrefab : public engine::Component {
public:
    engine::Ref<engine::Image> avatarImage;
    engine::Ref<engine::GameObject> HighlightedImage;
    int avatarId = 0;
    engine::Ref<UpdatePlayerDetails> playerDetails;

    void SetData(std::shared_ptr<engine::Sprite> _sprite, int _id, UpdatePlayerDetails* _ref);
    /// Picked (the item's button): tells the screen and shows the frame.
    void Selected();
    void Deselect();
    void EnableHightlight();
    void OnEnable() override;

private:
    engine::Ref<engine::Button> bound_;
};

class UpdatePlayerDetails : public engine::Component {
public:
    static constexpr const char* kResource = "UpdatePlayer";
    static constexpr const char* kLandscapeResource = "UpdatePlayer_Landscape";
    static inline const std::string kEnterValidName = "Enter Valid Name";

    engine::Ref<engine::Image> BG;
    engine::Ref<engine::InputField> nameInput;
    engine::Ref<engine::Text> namePlaceholder;
    engine::Ref<engine::Image> selectedAvatar;
    engine::Ref<engine::Button> updateButton, closeButton;
    std::vector<engine::Ref<engine::GameObject>> loadingObjects;
    std::vector<Tolvyn::Common::Avatars> avatarDetails;
    std::string avatarPrefab;
    engine::Ref<engine::GameObject> scrollContent, tabsContainer;
    std::vector<engine::Ref<engine::Button>> allTabButtons;
    engine::Ref<engine::GameObject> loadingPanel;
    AvatarType currenTab = AvatarType::robot;
    AvatarType currentAvatarGroup = AvatarType::robot;
    int selectedAvatarId = 1;
    engine::Ref<AvatarPrefab> lastSelectedImage;

    /// Fills the screen with the player's name and current picture.
    void SetMetaData(const std::string& _name, const std::shared_ptr<engine::Sprite>& _avatar);
    void UpdateBG(bool isRewardSDK);
    void ChangeTab(int _index);
    void ImageSelected(AvatarPrefab* _lastSelected);
    void OnUpdateClick();
    void CloseUpdatePanel();
    /// The update button is usable exactly while the name holds more than white space.
    void CheckNameInput();
    void TabletCheck();
    static bool IsLandScape();
    engine::RectTransform* rectTransform();

    /// The avatar items under scrollContent, in order (active or not).
    std::vector<AvatarPrefab*> items() const;
    /// The tab button of a group entry (its path below the screen), or null.
    engine::Button* tabButtonOf(const Tolvyn::Common::Avatars& entry) const;
    /// Ties the buttons and the name field to the screen (again after a reference changed).
    void BindControls();

    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine waitForAvatar();
    engine::Routine sendProfile(std::string name);
    std::vector<std::pair<engine::Ref<engine::Button>, engine::EventToken>> boundButtons_;
    engine::Ref<engine::InputField> boundInput_;
    engine::EventToken inputToken_ = 0;
    engine::Ref<engine::RectTransform> rect_;
};

/// Whether a name is blank: empty or white space only.
bool IsBlankName(const std::string& name);

/// The plain name entry screen (nothing sent to the service).
class UpdateNameUI : public engine::Component {
public:
    engine::Ref<engine::InputField> nameInput;
    engine::Ref<engine::GameObject> tourneyPanel;
    Panels _prevPanelDet = Panels::None;
    Panels _currentpanel = Panels::None;
    PanelMetadata _metaData;

    void SetMetaData(Panels prevPanelDet, Panels Currentpanel, const PanelMetadata& metaData);
    void OnUpdateClick();
};

/// The welcome-bonus notice.
class WelcomeBonusScript : public engine::Component {
public:
    engine::Ref<engine::Text> WelcomeText;
    engine::Ref<engine::Button> CollectBtn;
    engine::Ref<engine::Text> ButtonText;
    engine::Ref<engine::GameObject> StartInst;
    std::function<void(int)> OnButtonClick;
    int WelcomeMoney = 0;

    void UpdateWelcomeText(const std::string& Message, const std::string& Buttontex,
                           std::function<void(int)> OnCollected, int welcomeMoney);
    void OnCollectBtnClick();
};

}  // namespace Tolvyn::Tourney::UI
