/*
 * Runs the profile screen, where a player types a name and picks a picture from grouped avatars,
 * plus a plain name entry and a bonus notice. OnEnable locks the controls and starts waiting for a
 * picture; SetMetaData then fills in name and picture, unlocks the screen and opens the saved
 * group's tab. ChangeTab refills one shared set of avatar items for the chosen group, and a
 * clicked item reports to ImageSelected, which records its group and id. OnUpdateClick hands these
 * and the name to a coroutine that destroys the screen if there is a session afterwards.
 */
#include "tournament/screens/UpdatePlayerDetails.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"
#include "tournament/client/CommonUserData.h"
#include "tournament/client/Debug.h"
#include "tournament/client/TolvynController.h"
#include "tournament/client/TolvynSDKParams.h"
#include "tournament/screens/AvatarPicture.h"
#include "tournament/screens/DialoguePanel.h"
#include "ui/toolkit/CanvasScaleChange.h"
#include "ui/toolkit/TabletDetect.h"

namespace Tolvyn::Tourney::UI {

using Tolvyn::Common::CommonUserData;
using Tolvyn::Common::Debug;
using Tolvyn::Common::TolvynController;

// An empty name counts as blank because all_of is true for an empty range. The cast is needed:
// std::isspace is undefined for negative values, which a plain char can hold for non-ASCII bytes.
bool IsBlankName(const std::string& name) {
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

// ---- AvatarPrefab ------------------------------------------------------------------------------

void AvatarPrefab::SetData(std::shared_ptr<engine::Sprite> sprite, int id, UpdatePlayerDetails* owner) {
    if (avatarImage) avatarImage->setSprite(std::move(sprite));
    avatarId = id;
    playerDetails = owner;
    engine::Button* button = GetComponent<engine::Button>();
    // ChangeTab calls SetData on the same item at each tab switch, so the button is remembered and
    // subscribed once; otherwise one click would run Selected several times.
    if (button && bound_.get() != button) {
        bound_ = button;
        engine::Ref<AvatarPrefab> self(this);
        button->onClick().Subscribe([self] {
            if (self) self->Selected();
        });
    }
}

void AvatarPrefab::Selected() {
    // The screen must be told first: ImageSelected takes the frame off the last picked item, which
    // may be this very one. Showing the frame afterwards keeps it visible when the same avatar is
    // clicked twice.
    if (playerDetails) playerDetails->ImageSelected(this);
    EnableHightlight();
}

void AvatarPrefab::Deselect() {
    ShowIfPresent(HighlightedImage, false);
}

void AvatarPrefab::EnableHightlight() {
    ShowIfPresent(HighlightedImage, true);
}

void AvatarPrefab::OnEnable() {
    // An item comes up without a frame; ChangeTab restores it at its end if the picked avatar
    // belongs to the open tab.
    Deselect();
}

// ---- UpdatePlayerDetails ---------------------------------------------------------------------

void UpdatePlayerDetails::OnEnable() {
    // The screen starts locked, so this has to run before SetMetaData; running it later would hide
    // the tabs and disable the name field again.
    ShowIfPresent(closeButton, false);
    ShowIfPresent(tabsContainer, false);
    if (updateButton) updateButton->setInteractable(false);
    if (nameInput) nameInput->setInteractable(false);
    BindControls();
    StartCoroutine(waitForAvatar());
}

void UpdatePlayerDetails::OnDisable() {
    if (auto* scale = GetComponentInParent<Tolvyn::UI::CanvasScaleChange>())
        if (scale->scaler)
            scale->scaler->setUiScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
}

// Shows the loading objects in place of the picture and polls once per frame until the picture has
// a sprite, which SetMetaData supplies. Without a selectedAvatar, or with a sprite already set,
// the loop ends at once.
engine::Routine UpdatePlayerDetails::waitForAvatar() {
    if (selectedAvatar) selectedAvatar->gameObject()->SetActive(false);
    for (auto& go : loadingObjects) ShowIfPresent(go, true);
    while (selectedAvatar && !selectedAvatar->sprite()) co_await engine::NextFrame{};
    if (selectedAvatar) selectedAvatar->gameObject()->SetActive(true);
    for (auto& go : loadingObjects) ShowIfPresent(go, false);
}

void UpdatePlayerDetails::BindControls() {
    engine::Ref<UpdatePlayerDetails> self(this);
    auto bind = [&](engine::Button* button, std::function<void()> handler) {
        if (!button) return;
        // A button already in the list is skipped, so calling BindControls again adds no second
        // handler.
        for (const auto& [b, token] : boundButtons_)
            if (b.get() == button) return;
        boundButtons_.emplace_back(button, button->onClick().Subscribe(std::move(handler)));
    };
    bind(updateButton.get(), [self] {
        if (self) self->OnUpdateClick();
    });
    bind(closeButton.get(), [self] {
        if (self) self->CloseUpdatePanel();
    });
    // The index is captured by value, so each tab button keeps opening its own position in
    // avatarDetails.
    for (size_t i = 0; i < avatarDetails.size(); ++i)
        bind(tabButtonOf(avatarDetails[i]), [self, i] {
            if (self) self->ChangeTab(static_cast<int>(i));
        });
    // The token belongs to boundInput_, so a replaced field is unsubscribed with it before the new
    // field and token are stored.
    if (nameInput && boundInput_.get() != nameInput.get()) {
        if (boundInput_) boundInput_->onValueChanged().Unsubscribe(inputToken_);
        boundInput_ = nameInput;
        inputToken_ = nameInput->onValueChanged().Subscribe([self](const std::string&) {
            if (self) self->CheckNameInput();
        });
    }
}

engine::Button* UpdatePlayerDetails::tabButtonOf(const Tolvyn::Common::Avatars& entry) const {
    if (entry.tabButton.empty()) return nullptr;
    engine::Transform* t = transform()->Find(entry.tabButton);
    return t ? engine::detail::objectOf(t)->GetComponent<engine::Button>() : nullptr;
}

void UpdatePlayerDetails::SetMetaData(const std::string& name,
                                      const std::shared_ptr<engine::Sprite>& avatar) {
    CheckNameInput();
    const CommonUserData& me = CommonUserData::Instance();
    // The test uses the stored user name, not the name passed in.
    ShowIfPresent(closeButton, !me.userName.empty());
    selectedAvatarId = me.AvatarIndex;
    // currenTab is the group on view and currentAvatarGroup the group of the picked avatar; they
    // start equal and part when the player browses another tab.
    currenTab = currentAvatarGroup = me.AvatarGroup;
    ShowIfPresent(tabsContainer, true);
    if (nameInput) {
        nameInput->setInteractable(true);
        nameInput->setText(name);
    }
    // Checked again now that the field holds the new name, so the update button matches it.
    CheckNameInput();
    if (selectedAvatar) {
        // No picture yet (the download failed or never started): the default one, so the
        // screen does not wait for ever.
        std::shared_ptr<engine::Sprite> shown =
            avatar ? engine::Sprite::Whole(avatar->textureName, avatar->textureWidth, avatar->textureHeight,
                                           {0, 0})
                   : DefaultAvatarSprite();
        selectedAvatar->setSprite(std::move(shown));
    }
    // The group number serves as the position in avatarDetails, so the entries must be in group
    // order: human, 1, opens avatarDetails[1].
    ChangeTab(static_cast<int>(currenTab));
}

std::vector<AvatarPrefab*> UpdatePlayerDetails::items() const {
    std::vector<AvatarPrefab*> out;
    if (!scrollContent) return out;
    for (engine::Transform* t : scrollContent->transform()->children())
        if (auto* item = engine::detail::objectOf(t)->GetComponent<AvatarPrefab>()) out.push_back(item);
    return out;
}

// Shows one group by reusing the items under scrollContent and adding only those lacking. With 5
// items and a group of 8, three are created; going back to a group of 5 hides items 5 to 7 without
// destroying them. An index out of range is logged and leaves the current tab as it is.
void UpdatePlayerDetails::ChangeTab(int index) {
    if (index < 0 || index >= static_cast<int>(avatarDetails.size())) {
        Debug::LogError("There is no avatar group at position " + std::to_string(index));
        return;
    }
    const Tolvyn::Common::Avatars& entry = avatarDetails[static_cast<size_t>(index)];
    std::vector<AvatarPrefab*> list = items();
    // Items hidden for a shorter group are needed again, so all are activated before the surplus
    // is hidden below.
    for (AvatarPrefab* item : list) item->gameObject()->SetActive(true);
    const size_t wanted = entry.avatars.size();
    if (list.size() < wanted && scrollContent) {
        const engine::Prefab* prefab = engine::Resources::Load(avatarPrefab);
        if (!prefab) Debug::LogError("The avatar item resource \"" + avatarPrefab + "\" is missing");
        while (prefab && list.size() < wanted) {
            engine::GameObject* go = engine::Instantiate(prefab, scrollContent->transform());
            AvatarPrefab* item = go ? go->GetComponentInChildren<AvatarPrefab>(true) : nullptr;
            // Another copy of the same resource would lack the component too, so the loop stops
            // here instead of creating objects without end.
            if (!item) {
                Debug::LogError("The avatar item resource \"" + avatarPrefab + "\" has no AvatarPrefab");
                if (go) engine::Destroy(go);
                break;
            }
            go->SetActive(true);
            list.push_back(item);
        }
    }
    for (size_t k = wanted; k < list.size(); ++k) list[k]->gameObject()->SetActive(false);
    // Ids count from 1 within the group: avatars[0] gets id 1. The second bound matters when the
    // resource failed to load and there are fewer items than pictures.
    for (size_t k = 0; k < wanted && k < list.size(); ++k)
        list[k]->SetData(engine::Resources::Load<engine::Sprite>(entry.avatars[k]), static_cast<int>(k) + 1,
                         this);
    // All tabs are made clickable first, then the open group's own button is disabled.
    for (auto& b : allTabButtons)
        if (b) b->setInteractable(true);
    if (engine::Button* own = tabButtonOf(entry)) own->setInteractable(false);
    // A tab's "Selected" underline, where it has one, marks the open group.
    for (const auto& other : avatarDetails)
        if (engine::Button* b = tabButtonOf(other))
            if (engine::Transform* mark = b->transform()->Find("Selected"))
                engine::detail::objectOf(mark)->SetActive(&other == &entry);
    currenTab = entry.groupId;
    // The items are shared between groups, so the picked one now shows another group's picture. If
    // the third robot is picked, the human tab shows its third picture in that item without a
    // frame; returning to the robots brings the frame back.
    if (lastSelectedImage) {
        if (currenTab == currentAvatarGroup)
            lastSelectedImage->EnableHightlight();
        else
            lastSelectedImage->Deselect();
    }
}

void UpdatePlayerDetails::ImageSelected(AvatarPrefab* item) {
    if (lastSelectedImage) lastSelectedImage->Deselect();
    lastSelectedImage = item;
    if (selectedAvatar && item && item->avatarImage) selectedAvatar->setSprite(item->avatarImage->sprite());
    // An id is only a position within a group, so the open tab is stored with it; id 3 alone would
    // fit a robot and a human.
    currentAvatarGroup = currenTab;
    if (item) selectedAvatarId = item->avatarId;
}

void UpdatePlayerDetails::CheckNameInput() {
    if (updateButton) updateButton->setInteractable(nameInput && !IsBlankName(nameInput->text()));
}

void UpdatePlayerDetails::OnUpdateClick() {
    const std::string name = nameInput ? nameInput->text() : std::string();
    if (IsBlankName(name)) {
        // The field is emptied so that the placeholder, which carries the message, can be seen.
        if (nameInput) nameInput->setText("");
        SetIfPresent(namePlaceholder, kEnterValidName);
        Debug::LogInfo("Enter Valid Name >>>> ");
        return;
    }
    Debug::LogInfo("Updated Name : " + name);
    ShowIfPresent(loadingPanel, true);
    StartCoroutine(sendProfile(name));
}

// The name is taken by value because the coroutine can outlive OnUpdateClick, whose local string a
// reference would leave dangling.
engine::Routine UpdatePlayerDetails::sendProfile(std::string name) {
    TolvynController& controller = TolvynController::Instance();
    co_await controller.UpdateUserDetails(name, selectedAvatarId,
                                          Tolvyn::Common::AvatarTypeName(currentAvatarGroup));
    if (!TolvynController::ChechkForSession()) {
        // No session could be made, so nothing was sent: the player may try again.
        Debug::LogError("The profile could not be sent: there is no session");
        co_return;
    }
    engine::Destroy(gameObject());
}

// Leaves without sending anything; a picked avatar or typed name is dropped with the screen.
void UpdatePlayerDetails::CloseUpdatePanel() {
    if (lastSelectedImage) lastSelectedImage->Deselect();
    lastSelectedImage.reset();
    engine::Destroy(gameObject());
}

void UpdatePlayerDetails::UpdateBG(bool isRewardSDK) {
    // The scaling is set even when there is no background to change. After that, missing
    // parameters, an empty path or a sprite that fails to load leave the present background in
    // place.
    TabletCheck();
    const Tolvyn::Common::TolvynSDKParams* params = Tolvyn::Common::TolvynSDKParams::Instance();
    if (!params || !BG) return;
    const std::string& path =
        isRewardSDK ? params->RewardParameters.rewardBG : params->ArenaParameters.bgSprite;
    if (path.empty()) return;
    if (auto sprite = engine::Resources::Load<engine::Sprite>(path)) {
        BG->setSprite(sprite);
        BG->setColor(engine::Color{1, 1, 1, 1});
    }
}

void UpdatePlayerDetails::TabletCheck() {
    if (Tolvyn::UI::TabletDetect::IsTablet()) {
        if (auto* scale = GetComponentInParent<Tolvyn::UI::CanvasScaleChange>()) {
            if (IsLandScape())
                scale->SetToTabletView(1.6f);
            else
                scale->SetToTabletView();
        }
        return;
    }
    if (auto* scaler = GetComponentInParent<engine::CanvasScaler>())
        scaler->setUiScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
}

// Both landscape orientations count here, whereas UIPanelController::IsLandScape is documented as
// accepting landscape-left only, so the two are not interchangeable.
bool UpdatePlayerDetails::IsLandScape() {
    const engine::ScreenOrientation o = engine::Screen::orientation();
    return o == engine::ScreenOrientation::LandscapeLeft || o == engine::ScreenOrientation::LandscapeRight;
}

engine::RectTransform* UpdatePlayerDetails::rectTransform() {
    // Looked up on first use and kept; an empty reference triggers a new lookup.
    if (!rect_) rect_ = engine::UI::RectOf(gameObject());
    return rect_.get();
}

// ---- UpdateNameUI ------------------------------------------------------------------------------

void UpdateNameUI::SetMetaData(Panels prevPanelDet, Panels Currentpanel, const PanelMetadata& metaData) {
    _prevPanelDet = prevPanelDet;
    _currentpanel = Currentpanel;
    _metaData = metaData;
}

void UpdateNameUI::OnUpdateClick() {
    const std::string name = nameInput ? nameInput->text() : std::string();
    // The message is written into the field itself here, not into a placeholder, so a second press
    // would submit "Enter Valid Name" as the name if it were not rejected. "Your name" is refused
    // in the same way.
    if (IsBlankName(name) || name == "Your name" || name == UpdatePlayerDetails::kEnterValidName) {
        if (nameInput) nameInput->setText(UpdatePlayerDetails::kEnterValidName);
        Debug::LogInfo("Enter Valid Name >>>> ");
        return;
    }
    Debug::LogInfo("Updated Name : " + name);
    // An accepted name only hides the screen; it stays in nameInput.
    gameObject()->SetActive(false);
}

// ---- WelcomeBonusScript ----------------------------------------------------------------------

void WelcomeBonusScript::UpdateWelcomeText(const std::string& Message, const std::string& Buttontex,
                                           std::function<void(int)> OnCollected, int welcomeMoney) {
    // Replaces the handler and amount of an earlier call, so a later press of the button uses the
    // latest pair.
    OnButtonClick = std::move(OnCollected);
    WelcomeMoney = welcomeMoney;
    SetIfPresent(WelcomeText, Message);
    SetIfPresent(ButtonText, Buttontex);
}

void WelcomeBonusScript::OnCollectBtnClick() {
    ShowIfPresent(StartInst, true);
    // Handler and amount are copied to locals before the notice is hidden, so the call still works
    // if the handler destroys the notice or sets a new handler through UpdateWelcomeText. An empty
    // handler is skipped.
    const auto handler = OnButtonClick;
    const int amount = WelcomeMoney;
    gameObject()->SetActive(false);
    if (handler) handler(amount);
}

}  // namespace Tolvyn::Tourney::UI
