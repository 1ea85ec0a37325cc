/*
 * Builds the profile screen, its avatar items, the dialogue and the not-enough-money pop-up from
 * ScreenKit pieces, and computes the default avatar pictures pixel by pixel.
 * RegisterProfileScreens registers the pictures and then the builders of the profile screen and
 * its avatar item as prefabs, leaving anything already registered in place. The dialogue and the
 * pop-up are not registered here; their builders are called directly and return the component.
 * Each builder creates the objects and then stores them in the component's fields. Resource names
 * link the parts: the avatar groups hold picture names, and the same names lead to the sprites.
 */
#include "tournament/screens/ProfileScreens.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Transform.h"
#include "platform/render/TextureSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"
#include "tournament/screens/DialoguePanel.h"
#include "tournament/screens/NoMoneyPopUp.h"
#include "tournament/screens/ScreenKit.h"
#include "tournament/screens/UpdatePlayerDetails.h"

namespace Tolvyn::Tourney::UI {

namespace kit = ScreenKit;

namespace {

// Sizes the colour table, the built-in groups and the registration loop together. Raising it
// without adding rows to backs leaves the new entries black, and lowering it below eight stops the
// table from compiling.
constexpr int kAvatarsPerGroup = 8;
constexpr int kAvatarPixels = 128;

engine::Color danger() {
    return engine::Color{1.0f, 0x4D / 255.0f, 0x5E / 255.0f, 1};
}

// Hands the object back so that it can wrap a creating call.
engine::GameObject* anchored(engine::GameObject* go, engine::Vector2 min, engine::Vector2 max) {
    engine::UI::RectOf(go)->setAnchors(min, max);
    return go;
}

/// A dimmed backdrop over the parent that takes every touch.
engine::GameObject* backdrop(const char* name, engine::Transform* parent) {
    engine::GameObject* go = engine::UI::CreateObject(name, parent);
    auto* rt = engine::UI::RectOf(go);
    // Anchors on opposite corners with a zero size delta make the rectangle follow its parent, so
    // one backdrop fits both orientations.
    rt->setAnchors({0, 0}, {1, 1});
    rt->setSizeDelta({0, 0});
    go->AddComponent<engine::Image>()->setColor(engine::Color{0, 0, 0, 0.6f});
    return go;
}

// ---- drawn avatars ---------------------------------------------------------------------------

struct Rgb {
    float r, g, b;
};
// Blends linearly: t = 0 gives a and t = 1 gives b. t is not clamped, so callers must keep it
// within 0..1, as the coverage values from cover() are.
Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
// Turns a signed distance in pixels into an opacity with a soft edge one pixel wide: -0.5 gives 0,
// 0 on the outline gives 0.5, and 0.5 or more gives 1.
float cover(float inside) {
    return std::clamp(inside + 0.5f, 0.0f, 1.0f);
}
/// Signed distance inside a rounded box centred at (cx, cy).
float roundBox(float x, float y, float cx, float cy, float hw, float hh, float r) {
    // abs folds the four corners into one, and q is then measured from the centre of that corner's
    // circle. For a box with hw = hh = 10 and r = 2, the centre gives q = -8, outside = -8 and a
    // result of 10, the distance to the nearest side. r should not exceed hw or hh.
    const float qx = std::abs(x - cx) - hw + r, qy = std::abs(y - cy) - hh + r;
    const float outside =
        std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f);
    return r - outside;
}
// Positive inside and negative outside, like roundBox, so std::max of two distances joins the
// shapes and std::min keeps only their overlap.
float disc(float x, float y, float cx, float cy, float r) {
    return r - std::hypot(x - cx, y - cy);
}

/// A round avatar: a robot head (visor and antenna) or a person (head, hair, shoulders), each
/// index in its own colours.
engine::PixelImage drawAvatar(bool robot, int index) {
    static const Rgb backs[kAvatarsPerGroup] = {
        {0.18f, 0.77f, 0.95f}, {1.0f, 0.71f, 0.0f},   {0.23f, 0.82f, 0.44f}, {1.0f, 0.30f, 0.37f},
        {0.58f, 0.46f, 0.96f}, {0.96f, 0.55f, 0.26f}, {0.20f, 0.62f, 0.62f}, {0.86f, 0.40f, 0.76f}};
    static const Rgb skins[4] = {
        {0.98f, 0.84f, 0.70f}, {0.89f, 0.69f, 0.52f}, {0.67f, 0.47f, 0.33f}, {0.45f, 0.30f, 0.21f}};
    static const Rgb hairs[4] = {
        {0.17f, 0.12f, 0.09f}, {0.55f, 0.33f, 0.15f}, {0.93f, 0.80f, 0.45f}, {0.12f, 0.12f, 0.14f}};
    const Rgb panel{0x1F / 255.0f, 0x31 / 255.0f, 0x50 / 255.0f};
    const Rgb metal{0.85f, 0.88f, 0.92f};
    const Rgb dark{0x0E / 255.0f, 0x17 / 255.0f, 0x26 / 255.0f};
    // The modulo keeps an index beyond the table valid; the colours then repeat.
    const Rgb back = backs[index % kAvatarsPerGroup];
    const float s = kAvatarPixels, c = s / 2;
    engine::PixelImage img;
    img.width = img.height = kAvatarPixels;
    // Four bytes per pixel, 128 * 128 * 4 = 65536 in all. The cast makes the product a size_t
    // before it can grow.
    img.rgba.assign(static_cast<size_t>(kAvatarPixels) * kAvatarPixels * 4, 0);
    for (int y = 0; y < kAvatarPixels; ++y)
        for (int x = 0; x < kAvatarPixels; ++x) {
            // Samples the middle of the pixel, so that shapes centred on c come out symmetrical.
            const float px = x + 0.5f, py = y + 0.5f;
            // This becomes the alpha value below. The radius of 63 stops one pixel short of the
            // border, which leaves room for the soft edge.
            const float round = cover(disc(px, py, c, c, c - 1));
            Rgb col = mix(panel, back, 0.55f);
            if (robot) {
                const float ear =
                    cover(std::max(roundBox(px, py, c - 0.36f * s, 0.52f * s, 0.05f * s, 0.1f * s, 4),
                                   roundBox(px, py, c + 0.36f * s, 0.52f * s, 0.05f * s, 0.1f * s, 4)));
                const float antenna = cover(std::max(roundBox(px, py, c, 0.2f * s, 0.02f * s, 0.08f * s, 2),
                                                     disc(px, py, c, 0.13f * s, 0.05f * s)));
                const float head = cover(roundBox(px, py, c, 0.55f * s, 0.3f * s, 0.26f * s, 0.08f * s));
                const float visor = cover(roundBox(px, py, c, 0.52f * s, 0.22f * s, 0.08f * s, 0.07f * s));
                const float eyes = cover(std::max(disc(px, py, c - 0.1f * s, 0.52f * s, 0.045f * s),
                                                  disc(px, py, c + 0.1f * s, 0.52f * s, 0.045f * s)));
                const float mouth = cover(roundBox(px, py, c, 0.7f * s, 0.12f * s, 0.02f * s, 2));
                // The layers are painted back to front, so their order decides what stays visible:
                // the head before the visor, the visor before the eyes. Multiplying the eyes by
                // the visor, and the mouth by the head, clips them to the shape beneath.
                col = mix(col, mix(metal, back, 0.35f), std::max(ear, antenna));
                col = mix(col, metal, head);
                col = mix(col, dark, visor);
                col = mix(col, back, eyes * visor);
                col = mix(col, dark, mouth * head);
            } else {
                // The hair step differs from the skin step so that the pairs do not repeat within
                // a group: indices 0 and 4 share skin 0 but get hair 0 and (2 + 4) % 4 = 2.
                const Rgb skin = skins[index % 4], hair = hairs[(index / 2 + index) % 4];
                // The centre lies beyond the image, at 1.05 of its height, so only the arc from
                // 0.63 on is seen, as shoulders.
                const float body = cover(disc(px, py, c, 1.05f * s, 0.42f * s));
                const float neck = cover(roundBox(px, py, c, 0.66f * s, 0.08f * s, 0.08f * s, 4));
                const float head = cover(disc(px, py, c, 0.45f * s, 0.2f * s));
                // std::min cuts the disc off at 0.3 of the height, leaving a cap. Only odd indices
                // get it; it reaches 0.18 where hairCap stops at 0.21, so their hair stands about
                // 4 pixels taller.
                const float hairTop = cover(std::min(disc(px, py, c, 0.41f * s, 0.23f * s), 0.3f * s - py)) *
                                      (index % 2 ? 1.0f : 0.0f);
                const float hairCap = cover(std::min(disc(px, py, c, 0.43f * s, 0.22f * s), 0.36f * s - py));
                col = mix(col, mix(dark, back, 0.5f), body);
                // The body is painted already, so the neck is masked with 1 - body; otherwise it
                // would be drawn over the shoulders it overlaps.
                col = mix(col, skin, std::max(neck * (1 - body), head));
                col = mix(col, hair, std::max(hairCap, hairTop));
            }
            uint8_t* p = img.at(x, y);
            // The cast truncates, so 0.5 becomes 127. Colour is written without multiplying by
            // alpha: pixels outside the disc keep the background colour and are hidden by alpha 0
            // alone.
            p[0] = static_cast<uint8_t>(col.r * 255);
            p[1] = static_cast<uint8_t>(col.g * 255);
            p[2] = static_cast<uint8_t>(col.b * 255);
            p[3] = static_cast<uint8_t>(round * 255);
        }
    return img;
}

// k counts from 0 and the names from 1, so robot 0 is "avatars/robot_1". The groups and the
// registration both take their names from here, which keeps them equal.
std::string avatarName(bool robot, int k) {
    return std::string("avatars/") + (robot ? "robot_" : "human_") + std::to_string(k + 1);
}

std::vector<Tolvyn::Common::Avatars> builtInGroups() {
    // The order must match allTabButtons, where the robots' tab is also added first. The tab paths
    // start below the screen's root and must follow the object names given in BuildUpdatePlayer.
    std::vector<Tolvyn::Common::Avatars> groups(2);
    groups[0].groupId = Tolvyn::Common::AvatarType::robot;
    groups[0].tabButton = "Box/Tabs/Robots";
    groups[1].groupId = Tolvyn::Common::AvatarType::human;
    groups[1].tabButton = "Box/Tabs/Humans";
    for (int k = 0; k < kAvatarsPerGroup; ++k) {
        groups[0].avatars.push_back(avatarName(true, k));
        groups[1].avatars.push_back(avatarName(false, k));
    }
    return groups;
}

// The typed text and the placeholder share one rectangle, 48 units narrower than the face, which
// leaves 24 on each side. The caller finds the placeholder again by its object name.
engine::InputField* nameField(engine::GameObject* parent, engine::Vector2 pos, engine::Vector2 size) {
    engine::Image* face = kit::Picture("Name", parent, kit::PanelRaised(), pos, size);
    auto* field = face->gameObject()->AddComponent<engine::InputField>();
    engine::Text* text = kit::Label("Text", face->gameObject(), "", {0, 0}, {size.x - 48, size.y}, 30, true);
    engine::Text* placeholder =
        kit::Label("Placeholder", face->gameObject(), "Your name", {0, 0}, {size.x - 48, size.y}, 30);
    placeholder->setColor(kit::Muted());
    field->setTextComponent(text);
    field->setPlaceholder(placeholder);
    field->setCharacterLimit(20);
    return field;
}

}  // namespace

void RegisterAvatarPictures() {
    for (int robot = 0; robot < 2; ++robot)
        for (int k = 0; k < kAvatarsPerGroup; ++k) {
            const std::string name = avatarName(robot == 1, k);
            // A sprite registered earlier under this name wins, for instance one from a layout,
            // and a repeated call changes nothing.
            if (engine::Resources::Load<engine::Sprite>(name)) continue;
            const std::string texture = "ui/" + name;
            // The texture has its own registry and is tested separately, so an existing texture is
            // reused. The loop variables are captured by value because the drawing function can
            // outlive the loop.
            if (!engine::TextureSource::Has(texture))
                engine::TextureSource::Register(texture, [robot, k] { return drawAvatar(robot == 1, k); });
            engine::Resources::RegisterAsset<engine::Sprite>(
                name, engine::Sprite::Whole(texture, kAvatarPixels, kAvatarPixels));
        }
}

engine::GameObject* BuildAvatarItem(engine::Transform* parent) {
    engine::GameObject* root = engine::UI::CreateObject("Avatar", parent);
    engine::UI::RectOf(root)->setSizeDelta({176, 176});
    root->AddComponent<engine::Image>()->setColor(kit::Panel());
    auto* item = root->AddComponent<AvatarPrefab>();
    root->AddComponent<engine::Button>();
    // Created before the picture so that it lies behind it: 176 against 152 leaves a border of 12
    // units on each side. Neither image takes touches, so a press reaches the root with the
    // button.
    engine::Image* frame = kit::Picture("Frame", root, kit::Live(), {0, 0}, {176, 176});
    frame->setRaycastTarget(false);
    engine::Image* picture = kit::Picture("Picture", root, engine::Color{1, 1, 1, 1}, {0, 0}, {152, 152});
    picture->setPreserveAspect(true);
    picture->setRaycastTarget(false);
    item->avatarImage = picture;
    item->HighlightedImage = frame->gameObject();
    // An item starts unselected; HighlightedImage is the object to activate when it is chosen.
    frame->gameObject()->SetActive(false);
    return root;
}

engine::GameObject* BuildUpdatePlayer(engine::Transform* parent, bool landscape) {
    engine::GameObject* root = engine::UI::CreateObject("UpdatePlayer", parent);
    auto* rt = engine::UI::RectOf(root);
    rt->setAnchors({0, 0}, {1, 1});
    rt->setSizeDelta({0, 0});
    engine::Image* bg = root->AddComponent<engine::Image>();
    bg->setColor(kit::Background());
    // Off while it is put together: the screen opens (and starts waiting for its picture) when
    // the lobby activates it.
    root->SetActive(false);
    auto* screen = root->AddComponent<UpdatePlayerDetails>();
    screen->BG = bg;
    screen->avatarPrefab = kAvatarItemResource;
    // Default groups, which a layout's "avatarDetails" replaces as a whole.
    screen->avatarDetails = builtInGroups();

    // Portrait: one column. Landscape: the picture and the name on the left, the grid right.
    const engine::Vector2 boxSize = landscape ? engine::Vector2{1680, 920} : engine::Vector2{960, 1640};
    engine::GameObject* box = kit::Picture("Box", root, kit::Panel(), {0, 0}, boxSize)->gameObject();
    // Positions are measured from the middle of the box: top is 820 and left -480 in portrait, 460
    // and -840 in landscape.
    const float top = boxSize.y / 2, left = -boxSize.x / 2;
    const float colX = landscape ? left + 400 : 0;
    kit::Label("Title", box, "PROFILE", {colX, top - 80}, {640, 72}, 56, true);

    const float avatarY = landscape ? top - 330 : top - 310;
    // The ring shows as a border of 8 units, because the picture inside it is 256 wide and the
    // ring 272.
    engine::Image* ring = kit::Picture("Avatar", box, kit::Accent(), {colX, avatarY}, {272, 272});
    engine::Image* picture =
        kit::Picture("Picture", ring->gameObject(), engine::Color{1, 1, 1, 1}, {0, 0}, {256, 256});
    picture->setPreserveAspect(true);
    screen->selectedAvatar = picture;
    engine::Text* loading = kit::Label("Loading", ring->gameObject(), "Loading", {0, 0}, {256, 48}, 24);
    loading->setColor(kit::Muted());
    screen->loadingObjects.emplace_back(loading->gameObject());

    const float nameY = avatarY - 230;
    engine::InputField* field = nameField(box, {colX, nameY}, {landscape ? 640.0f : 800.0f, 96});
    screen->nameInput = field;
    // nameField returns only the input field, so the placeholder is looked up by name. Renaming
    // that object would leave namePlaceholder unset.
    for (engine::Transform* t : field->transform()->children())
        if (engine::detail::objectOf(t)->name() == "Placeholder")
            screen->namePlaceholder = engine::detail::objectOf(t)->GetComponent<engine::Text>();

    const engine::Vector2 updatePos =
        landscape ? engine::Vector2{colX, -top + 110} : engine::Vector2{0, -top + 110};
    screen->updateButton = kit::PillButton("Update", box, "UPDATE", updatePos, {400, 96});
    screen->closeButton = kit::PillButton("Close", box, "X", {boxSize.x / 2 - 72, top - 72}, {96, 96}, false);

    // In landscape this is -840 + 1240 = 400. A grid 800 wide then spans 0 to 800, clear of the
    // left column and 40 short of the box edge.
    const float gridX = landscape ? left + 800 + 440 : 0;
    const float tabsY = landscape ? top - 160 : nameY - 150;
    engine::GameObject* tabs = kit::Box("Tabs", box, {gridX, tabsY}, {720, 96});
    screen->tabsContainer = tabs;
    const char* tabNames[2][2] = {{"Robots", "ROBOTS"}, {"Humans", "HUMANS"}};
    for (int i = 0; i < 2; ++i) {
        engine::Button* b = kit::PillButton(tabNames[i][0], tabs, tabNames[i][1],
                                            {i == 0 ? -180.0f : 180.0f, 0}, {340, 96}, false);
        // The open tab is the unusable one: its underline shows while it cannot be pressed.
        kit::Picture("Selected", b->gameObject(), kit::Live(), {0, -45}, {280, 6})->setRaycastTarget(false);
        // The index in this list is the group's number, robots 0 and humans 1, so the loop order
        // matters.
        screen->allTabButtons.emplace_back(b);
    }

    const float gridTop = tabsY - 72;
    // Portrait keeps 200 units free because the update button sits below the grid, with its upper
    // edge 158 above the box's lower edge. In landscape the button is in the left column, so 48 is
    // enough.
    const float gridBottom = -top + (landscape ? 48 : 200);
    const float gridWidth = landscape ? 800 : 848;
    engine::GameObject* grid =
        kit::Box("Avatars", box, {gridX, (gridTop + gridBottom) / 2}, {gridWidth, gridTop - gridBottom});
    // Stretched anchors with a zero size make the content as large as the grid area.
    engine::GameObject* content = anchored(kit::Box("Content", grid, {0, 0}, {0, 0}), {0, 0}, {1, 1});
    auto* layout = content->AddComponent<engine::GridLayoutGroup>();
    layout->cellSize = {176, 176};
    layout->gridSpacing = {24, 24};
    layout->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    // Eight pictures make two rows, 2 * 176 + 24 + 32 = 408 units high, which fits the 640 of
    // landscape and the 678 of portrait.
    layout->constraintCount = 4;
    layout->padding = {16, 16, 16, 16};
    layout->childAlignment = engine::TextAnchor::UpperCenter;
    screen->scrollContent = content;

    // Added after the box so that it covers it and blocks its buttons while shown. The avatar ring
    // has a child called "Loading" too; only the path tells them apart.
    engine::GameObject* sending = backdrop("Loading", root->transform());
    kit::Label("Text", sending, "Updating", {0, 0}, {600, 64}, 40, true);
    sending->SetActive(false);
    screen->loadingPanel = sending;
    return root;
}

DialoguePanel* BuildDialoguePanel(engine::Transform* parent, bool landscape) {
    engine::GameObject* root = backdrop("Dialogue", parent);
    // Made inactive before the component is added, so the dialogue stays hidden while its fields
    // are still empty.
    root->SetActive(false);
    auto* d = root->AddComponent<DialoguePanel>();
    const engine::Vector2 size = landscape ? engine::Vector2{1040, 600} : engine::Vector2{920, 720};
    engine::GameObject* box = kit::Picture("Box", root, kit::Panel(), {0, 0}, size)->gameObject();
    const float top = size.y / 2;
    d->Header = kit::Label("Header", box, "", {0, top - 80}, {size.x - 240, 64}, 40, true);
    d->HeaderParent = box;
    d->Description = kit::Label("Body", box, "", {0, 24}, {size.x - 96, size.y - 360}, 30);
    const float buttonsY = -top + 96;
    d->ButtonOne = kit::PillButton("ButtonOne", box, "", {-size.x / 4 + 8, buttonsY}, {size.x / 2 - 64, 96});
    d->ButtonTwo =
        kit::PillButton("ButtonTwo", box, "", {size.x / 4 - 8, buttonsY}, {size.x / 2 - 64, 96}, false);
    // Overlaps the other two: in landscape it spans -200 to 200, while they span -480 to -24 and
    // 24 to 480. Show either this one or the pair.
    d->CentreButton = kit::PillButton("Centre", box, "", {0, buttonsY}, {400, 96});
    d->closeButton = kit::PillButton("Close", box, "X", {size.x / 2 - 72, top - 72}, {96, 96}, false);
    d->ButtonOneName = kit::CaptionOf(d->ButtonOne->gameObject());
    d->ButtonTwoName = kit::CaptionOf(d->ButtonTwo->gameObject());
    d->CentreButtonName = kit::CaptionOf(d->CentreButton->gameObject());
    // Comes last, once all four button fields are set.
    d->BindButtons();
    return d;
}

NoMoneyPopUp* BuildNoMoneyPopUp(engine::Transform* parent, bool landscape) {
    engine::GameObject* root = backdrop("NoMoney", parent);
    root->SetActive(false);
    auto* p = root->AddComponent<NoMoneyPopUp>();
    const engine::Vector2 size = landscape ? engine::Vector2{1040, 680} : engine::Vector2{920, 820};
    engine::GameObject* box = kit::Picture("Box", root, kit::Panel(), {0, 0}, size)->gameObject();
    const float top = size.y / 2;
    engine::Image* coin = kit::Picture("Coin", box, kit::Accent(), {0, top - 96}, {96, 96});
    // The accent-coloured square is the fallback. With a sprite the colour turns white, as the
    // accent would tint the picture.
    if (auto sprite = engine::Resources::Load<engine::Sprite>("coin")) {
        coin->setSprite(sprite);
        coin->setColor(engine::Color{1, 1, 1, 1});
    }
    coin->setPreserveAspect(true);
    p->HeaderText = kit::Label("Header", box, "", {0, top - 200}, {size.x - 96, 64}, 40, true);
    p->HeaderText->setColor(danger());
    p->NoMoneyText = kit::Label("Body", box, "", {0, -24}, {size.x - 120, size.y - 460}, 30);
    p->BuyBtn = kit::PillButton("Buy", box, "", {0, -top + 96}, {440, 96});
    p->BuyText = kit::CaptionOf(p->BuyBtn->gameObject());
    p->CloseBtn = kit::PillButton("Close", box, "X", {size.x / 2 - 72, top - 72}, {96, 96}, false);
    return p;
}

void RegisterProfileScreens() {
    RegisterAvatarPictures();
    // Registers a builder only where the path loads nothing, so a prefab registered earlier is
    // kept and a second call has no effect.
    auto once = [](const std::string& path, std::function<engine::GameObject*(engine::Transform*)> build) {
        if (!engine::Resources::Load(path)) engine::Resources::RegisterPrefab(path, std::move(build));
    };
    // A prefab builder receives only the parent, so each path fixes its orientation in its own
    // lambda.
    once(UpdatePlayerDetails::kResource,
         [](engine::Transform* parent) { return BuildUpdatePlayer(parent, false); });
    once(UpdatePlayerDetails::kLandscapeResource,
         [](engine::Transform* parent) { return BuildUpdatePlayer(parent, true); });
    once(kAvatarItemResource, &BuildAvatarItem);
}

}  // namespace Tolvyn::Tourney::UI
