/*
 * Provides avatar sprites for the screens, from a download or from a chain of defaults. Both
 * loaders go through download, which hands back the bytes and sprite together or neither, and they
 * fall back to DefaultAvatarSprite when there is no sprite. Decoded pictures become sprites by
 * registering their pixels as a texture under a name that the sprite then refers to.
 */
#include "tournament/screens/AvatarPicture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>

#include "platform/core/Resources.h"
#include "platform/net/HttpClient.h"
#include "platform/render/TextureSource.h"
#include "platform/ui/Sprite.h"
#include "tournament/client/CommonUserData.h"
#include "tournament/client/Debug.h"

namespace Tolvyn::Tourney::UI {

using Tolvyn::Common::Debug;

namespace {

// Side of the drawn avatar in pixels. The figure's centres scale with it, but the radii 44 and 84
// are fixed pixel counts and would have to be changed along with it.
constexpr int kDefaultSize = 256;

bool startsWithNoCase(const std::string& s, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) !=
                                 std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return s.size() > i;
}

/// Head and shoulders in the muted colour on a raised-panel disc, edges smoothed over a pixel.
engine::PixelImage drawDefaultAvatar() {
    engine::PixelImage img;
    img.width = img.height = kDefaultSize;
    img.rgba.assign(static_cast<size_t>(kDefaultSize) * kDefaultSize * 4, 0);
    const float c = kDefaultSize / 2.0f;
    // Turns a signed distance from an edge into coverage: 0.5 on the edge itself, full from half a
    // pixel inside, none from half a pixel outside. At 0.25 pixels outside it gives 0.25.
    auto cover = [](float distanceInside) { return std::clamp(distanceInside + 0.5f, 0.0f, 1.0f); };
    for (int y = 0; y < kDefaultSize; ++y)
        for (int x = 0; x < kDefaultSize; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float disc = cover(c - 2 - std::hypot(px - c, py - c));
            const float head = cover(44 - std::hypot(px - c, py - 0.40f * kDefaultSize));
            // Scaling x by 0.9 widens the circle to a half-width of about 93 pixels against a
            // height of 84. Multiplying by the disc cuts the shoulders off at its rim; the head
            // lies wholly inside and needs no cut.
            const float body = cover(84 - std::hypot((px - c) * 0.9f, py - 0.95f * kDefaultSize)) * disc;
            const float figure = std::max(head, body);
            // raised panel #1F3150 under muted #9AA7B8
            const float r = 0x1F + (0x9A - 0x1F) * figure, g = 0x31 + (0xA7 - 0x31) * figure,
                        b = 0x50 + (0xB8 - 0x50) * figure;
            uint8_t* p = img.at(x, y);
            p[0] = static_cast<uint8_t>(r);
            p[1] = static_cast<uint8_t>(g);
            p[2] = static_cast<uint8_t>(b);
            // Only alpha carries the disc's soft rim; the colours are not multiplied by it.
            p[3] = static_cast<uint8_t>(255 * disc);
        }
    return img;
}

}  // namespace

bool IsPictureAddress(const std::string& address) {
    return startsWithNoCase(address, "http://") || startsWithNoCase(address, "https://");
}

// The registered theme sprite is looked up on every call, so one registered later still takes
// over. The two fallbacks share a single cached sprite, and whichever is found first stays for the
// rest of the run.
std::shared_ptr<engine::Sprite> DefaultAvatarSprite() {
    if (auto themed = engine::Resources::Load<engine::Sprite>(kDefaultAvatarResource)) return themed;
    static std::shared_ptr<engine::Sprite> builtIn;
    if (builtIn) return builtIn;
    if (auto pixels = engine::TextureSource::Pixels(kThemeDefaultAvatarTexture)) {
        builtIn = engine::Sprite::Whole(kThemeDefaultAvatarTexture, pixels->width, pixels->height, {0, 0});
        return builtIn;
    }
    // Guards against registering the same texture name twice.
    if (!engine::TextureSource::Has(kDefaultAvatarTexture))
        engine::TextureSource::Register(kDefaultAvatarTexture, &drawDefaultAvatar);
    if (!builtIn) builtIn = engine::Sprite::Whole(kDefaultAvatarTexture, kDefaultSize, kDefaultSize, {0, 0});
    return builtIn;
}

std::shared_ptr<engine::Sprite> SpriteFromPixels(const engine::PixelImage& pixels) {
    // A new name per picture: the renderer keeps a texture's pixels once it has them.
    static int made = 0;
    const std::string name = "avatar-download/" + std::to_string(++made);
    // The lambda holds its own copy of the pixels, so the caller's image may be gone by the time
    // the texture is read.
    engine::TextureSource::Register(name, [pixels] { return pixels; });
    return engine::Sprite::Whole(name, pixels.width, pixels.height, {0, 0});
}

namespace {

/// The downloaded bytes and their sprite; no sprite on failure.
struct Downloaded {
    std::shared_ptr<std::string> bytes;
    std::shared_ptr<engine::Sprite> sprite;
};

// The address is taken by value because the coroutine may still need it after the caller's string
// is gone. An address that is not http(s) returns empty at once, with no request and no warning; a
// failed request or undecodable bytes are logged at the end.
engine::Task<Downloaded> download(std::string address, double timeoutSeconds) {
    if (!IsPictureAddress(address)) co_return Downloaded{};
    std::string failure;
    try {
        std::string bytes = co_await engine::HttpClient::Default().downloadPicture(address, timeoutSeconds);
        if (auto pixels = engine::DecodeImage(bytes))
            co_return Downloaded{std::make_shared<std::string>(std::move(bytes)), SpriteFromPixels(*pixels)};
        failure = "the picture does not decode";
    } catch (const std::exception& e) {
        failure = e.what();
    }
    Debug::LogWarning("The avatar picture could not be loaded, the default one is shown: " + failure);
    co_return Downloaded{};
}

}  // namespace

engine::Task<std::shared_ptr<engine::Sprite>> LoadAvatarPicture(std::string address, double timeoutSeconds) {
    Downloaded d = co_await download(std::move(address), timeoutSeconds);
    co_return d.sprite ? d.sprite : DefaultAvatarSprite();
}

// The raw bytes are stored only after they have decoded, so a failed load leaves avatarSprite as
// it was.
engine::Task<std::shared_ptr<engine::Sprite>> LoadPlayerAvatar(double timeoutSeconds) {
    Downloaded d = co_await download(Tolvyn::Common::CommonUserData::Instance().MyAvatarURL, timeoutSeconds);
    if (!d.sprite) co_return DefaultAvatarSprite();
    Tolvyn::Common::CommonUserData::Instance().avatarSprite = d.bytes;
    co_return d.sprite;
}

}  // namespace Tolvyn::Tourney::UI
