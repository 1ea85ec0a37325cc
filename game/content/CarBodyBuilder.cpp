/*
 * Gives a car model its built-up look and animates it. One profile, derived from the car record's
 * size and body kind, feeds both the 3D meshes and the side-view icon, so a change to it alters
 * both. Dressing a model swaps the meshes of its named children, then adds wheels, lamps and a
 * motion component that turns the wheels and brightens the brake lamps from the car controller.
 * Meshes are kept per car id for the life of the program, while the materials of the added parts
 * are made anew for each model.
 */
#include "game/content/CarBodyBuilder.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "game/content/GameData.h"
#include "game/content/MeshKit.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/geometry/Mesh.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextureSource.h"
#include "platform/vehicle/ICarController.h"

namespace game::content {

using engine::Color;
using engine::Vector3;
using meshkit::Station;

namespace {

struct Shape {
    std::vector<Station> body, hood, cabin;
    float frontAxle = 1.3f, rearAxle = -1.4f, belt = 1.0f;
};

// Works in the car's own space: z runs forward from mid-length, y up from the ground, and W is
// half the width. Stations must be listed from rear to front, because the icon's profile lookup
// expects z to rise from one to the next.
Shape shapeOf(const CarRecord& c) {
    const float L = c.length, W = c.width / 2, H = c.height;
    const CarBodyKind kind = bodyKindOf(c);
    Shape s;
    // The belt is where the body ends and the glass begins; a height of 1.4 puts it at 0.26 +
    // 0.728 = 0.988.
    s.belt = 0.26f + 0.52f * H;
    const float belt = s.belt, roof = kind == CarBodyKind::Coupe ? H - 0.04f : H + 0.04f;
    const float front = L / 2, rear = -L / 2;
    s.rearAxle = c.rearAxle;
    // Only the rear axle comes from the record. The front one is measured back from the nose: a
    // length of 4.4 gives 2.2 - 0.88 = 1.32, or 1.48 for a hatchback.
    s.frontAxle = front - (kind == CarBodyKind::Hatchback ? 0.72f : 0.88f);
    // Lower body: nose and tail drawn in, the hood sloping to the nose.
    s.body = {{rear, 0.34f, belt - 0.06f, W - 0.06f, W - 0.12f},
              {rear + 0.16f, 0.24f, belt + (kind == CarBodyKind::Hatchback ? 0.0f : 0.02f), W, W - 0.04f},
              {front - 0.34f, 0.24f, belt - 0.1f, W, W - 0.05f},
              {front, 0.32f, belt - 0.26f, W - 0.08f, W - 0.16f}};
    // Shared by the hood's rear station and the cabin's last one, so the foot of the windscreen
    // stays on the hood's edge when either is reshaped.
    const float hoodBack = kind == CarBodyKind::Coupe ? L * 0.12f : L * 0.2f;
    s.hood = {{hoodBack, belt - 0.03f, belt + 0.015f, W - 0.06f, W - 0.08f},
              {front - 0.34f, belt - 0.13f, belt - 0.085f, W - 0.07f, W - 0.09f}};
    // The glasshouse.
    const float gw0 = W - 0.1f, gw1 = W - (kind == CarBodyKind::Coupe ? 0.26f : 0.2f);
    switch (kind) {
        case CarBodyKind::Sedan:
            s.cabin = {{-L * 0.33f, belt, belt + 0.01f, gw0, gw0 - 0.02f},
                       {-L * 0.2f, belt, roof, gw0, gw1},
                       {L * 0.03f, belt, roof, gw0, gw1},
                       {hoodBack, belt, belt + 0.01f, gw0, gw0 - 0.02f}};
            break;
        case CarBodyKind::Coupe:
            s.cabin = {{-L * 0.4f, belt, belt + 0.01f, gw0, gw0 - 0.02f},
                       {-L * 0.14f, belt, roof, gw0, gw1},
                       {-L * 0.02f, belt, roof, gw0, gw1},
                       {hoodBack, belt, belt + 0.01f, gw0, gw0 - 0.02f}};
            break;
        case CarBodyKind::Hatchback:
            // The tail starts 0.12 above the belt and reaches the roof within 0.16 of length,
            // which makes the steep back of a hatchback.
            s.cabin = {{rear + 0.14f, belt, belt + 0.12f, gw0, gw0 - 0.04f},
                       {rear + 0.3f, belt, roof, gw0, gw1},
                       {L * 0.06f, belt, roof, gw0, gw1},
                       {hoodBack, belt, belt + 0.01f, gw0, gw0 - 0.02f}};
            break;
    }
    return s;
}

struct Meshes {
    std::shared_ptr<engine::Mesh> body, hood, glass, front, bumper, tyre, rim, headLight, brakeLight, spoiler;
};

// Builds the meshes on the first request for a car id and returns the stored set afterwards, so a
// record changed later under the same id keeps its old shape. The returned reference stays valid
// because map entries do not move when others are added.
const Meshes& meshesOf(const CarRecord& c) {
    static std::map<int, Meshes> cache;
    auto it = cache.find(c.id);
    if (it != cache.end()) return it->second;
    const Shape s = shapeOf(c);
    const float L = c.length, W = c.width / 2;
    Meshes m;
    const std::string n = "car" + std::to_string(c.id + 1);
    m.body = meshkit::loft(n + "_body", s.body);
    m.hood = meshkit::loft(n + "_hood", s.hood);
    m.glass = meshkit::loft(n + "_glass", s.cabin);
    m.front =
        meshkit::box(n + "_front", {-W + 0.04f, 0.2f, L / 2 - 0.12f}, {W - 0.04f, 0.44f, L / 2 + 0.05f});
    m.bumper =
        meshkit::box(n + "_bumper", {-W + 0.04f, 0.22f, -L / 2 - 0.05f}, {W - 0.04f, 0.46f, -L / 2 + 0.12f});
    // The size 0.32 recurs as the hub height in dressCarModel and the wheel radius in the icon;
    // change them together, or the wheels leave the ground.
    m.tyre = meshkit::cylinderX("tyre", 0.32f, 0.24f, 14);
    m.rim = meshkit::cylinderX("rim", 0.2f, 0.26f, 10);
    m.headLight = meshkit::box("head_light", {-0.17f, -0.05f, -0.03f}, {0.17f, 0.05f, 0.03f});
    m.brakeLight = meshkit::box("brake_light", {-0.16f, -0.05f, -0.03f}, {0.16f, 0.05f, 0.03f});
    // The length check is needed because a coupe may be named just "R", where size() - 2 would
    // wrap round. For other cars the spoiler stays null, and dressCarModel skips it.
    if (bodyKindOf(c) == CarBodyKind::Coupe && c.name.size() >= 2 && c.name.substr(c.name.size() - 2) == "RS")
        m.spoiler = meshkit::box(n + "_spoiler", {-W + 0.1f, s.belt + 0.12f, -L / 2 + 0.06f},
                                 {W - 0.1f, s.belt + 0.17f, -L / 2 + 0.36f});
    return cache.emplace(c.id, std::move(m)).first->second;
}

engine::GameObject* meshObject(engine::Transform* parent, const std::string& name,
                               const std::shared_ptr<engine::Mesh>& mesh,
                               const std::shared_ptr<engine::Material>& mat, const Vector3& pos = {0, 0, 0}) {
    engine::GameObject* go = engine::GameObject::Create(name, parent);
    go->transform()->setLocalPosition(pos);
    go->AddComponent<engine::MeshFilter>()->setSharedMesh(mesh);
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->setSharedMaterial(mat);
    return go;
}

// Makes a new material on each call, so a change to one model's brake lamps does not reach another
// model's.
std::shared_ptr<engine::Material> flat(const std::string& name, const Color& c, float gloss = 0.1f) {
    auto m = std::make_shared<engine::Material>(name);
    m->setColor(c);
    m->SetFloat("_Glossiness", gloss);
    return m;
}

// Looks at direct children only and matches the exact name; a model without that part, or a part
// without a mesh filter, is passed over silently.
void setMesh(engine::GameObject& model, const std::string& part, const std::shared_ptr<engine::Mesh>& mesh) {
    for (engine::Transform* t : model.transform()->children())
        if (t->gameObject()->name() == part)
            if (auto* f = t->gameObject()->GetComponent<engine::MeshFilter>()) f->setSharedMesh(mesh);
}

/// The dirt of a rally: "dirt_light" darkens the paint in splashes rising from the sills,
/// "dirt_dark" is where mud glows in the low sun (the emission map).
void registerDirtTextures() {
    // dressCarModel calls this for every model, but the generators need registering only once.
    static bool done = false;
    if (done) return;
    done = true;
    for (const bool light : {true, false}) {
        // `light` is captured by value because the generator is kept beyond this loop pass.
        engine::TextureSource::Register(light ? "dirt_light" : "dirt_dark", [light] {
            engine::PixelImage img;
            img.width = img.height = 128;
            img.rgba.resize(128 * 128 * 4);
            // Fixed seeds make the same picture each time it is generated, with different grain
            // for the two textures.
            uint32_t seed = light ? 17u : 29u;
            for (int y = 0; y < 128; ++y)
                for (int x = 0; x < 128; ++x) {
                    seed = seed * 1664525u + 1013904223u;
                    // Takes the top eight bits, since the low bits of this kind of generator
                    // repeat in short cycles.
                    const float grain = static_cast<float>(seed >> 24) / 255.0f;
                    // The inner sine shifts the bands from row to row, so the splashes wander
                    // instead of standing as straight stripes; the result stays within 0..1.
                    const float splash =
                        0.5f + 0.5f * std::sin(static_cast<float>(x) * 0.21f +
                                               std::sin(static_cast<float>(y) * 0.13f) * 3.0f);
                    const float low =
                        static_cast<float>(y) / 127.0f;  // row 0 at the top: more mud lower down
                    // The top row gets grain alone, at most 0.25; in the bottom row a full splash
                    // with grain 0.5 reaches 1.025 and is held at 1.
                    const float mud = std::clamp(low * 0.9f * splash + grain * 0.25f, 0.0f, 1.0f);
                    uint8_t* p = img.at(x, y);
                    if (light) {
                        // Multiplies the paint: white is clean, brown is mud.
                        p[0] = static_cast<uint8_t>(255 - mud * 120);
                        // Full mud leaves 135, 115 and 90 of the three channels; blue drops the
                        // most, which gives the brown tint.
                        p[1] = static_cast<uint8_t>(255 - mud * 140);
                        p[2] = static_cast<uint8_t>(255 - mud * 165);
                    } else {
                        p[0] = p[1] = p[2] = static_cast<uint8_t>(mud * 255);
                    }
                    p[3] = 255;
                }
            return img;
        });
    }
}

}  // namespace

// The hatchback flag wins over the name. Otherwise the last word decides, or the whole name if it
// has no space, and it must match exactly: "GT" makes a coupe, "GTR" a sedan.
CarBodyKind bodyKindOf(const CarRecord& car) {
    if (car.hatchback) return CarBodyKind::Hatchback;
    const auto space = car.name.rfind(' ');
    const std::string last = space == std::string::npos ? car.name : car.name.substr(space + 1);
    return last == "GT" || last == "RS" || last == "R" ? CarBodyKind::Coupe : CarBodyKind::Sedan;
}

// Expects a model that already has its named body parts as direct children. Call it once per
// model: wheels, lamps and the motion component are added on each call without looking for earlier
// ones.
void dressCarModel(engine::GameObject& model, const CarRecord& c) {
    registerDirtTextures();
    const Meshes& m = meshesOf(c);
    // The cache holds meshes only, so the axle and belt positions are worked out again here.
    const Shape s = shapeOf(c);
    setMesh(model, "Body", m.body);
    setMesh(model, "Hood", m.hood);
    setMesh(model, "Glass", m.glass);
    setMesh(model, "Front", m.front);
    setMesh(model, "Bumper", m.bumper);
    // Car paint shines; the glass is dark and glossy.
    for (engine::Transform* t : model.transform()->children())
        if (auto* r = t->gameObject()->GetComponent<engine::MeshRenderer>())
            for (const auto& mat : r->sharedMaterials())
                if (mat)
                    mat->SetFloat("_Glossiness",
                                  mat->name.find("_glass") != std::string::npos ? 0.9f : 0.65f);
    // Parts are added only after the gloss loop above, so they keep the glossiness passed to
    // flat().
    engine::Transform* root = model.transform();
    if (m.spoiler) meshObject(root, "Spoiler", m.spoiler, flat("spoiler", Color(0.08f, 0.08f, 0.09f), 0.3f));

    auto* motion = model.AddComponent<CarBodyMotion>();
    const auto tyre = flat("tyre", Color(0.06f, 0.06f, 0.065f), 0.05f);
    const auto rim = flat("rim", Color(0.62f, 0.63f, 0.66f), 0.8f);
    const float x = c.width / 2 - 0.14f;
    // Front pair first: CarBodyMotion steers indices 0 and 1 and only rolls the other two.
    const Vector3 at[4] = {
        {-x, 0.32f, s.frontAxle}, {x, 0.32f, s.frontAxle}, {-x, 0.32f, s.rearAxle}, {x, 0.32f, s.rearAxle}};
    const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    for (int i = 0; i < 4; ++i) {
        engine::GameObject* w = meshObject(root, names[i], m.tyre, tyre, at[i]);
        // Hung on the tyre's object, so the rim turns and steers with it and needs no handling of
        // its own.
        meshObject(w->transform(), "Rim", m.rim, rim);
        motion->wheels[i] = w->transform();
    }
    // Head lights and brake lights.
    auto head = flat("head_light", Color(1, 0.97f, 0.85f), 0.9f);
    head->EnableKeyword("_EMISSION");
    head->setEmissionColor(Color(0.9f, 0.88f, 0.75f));
    auto brake = flat("brake_light", Color(0.5f, 0.02f, 0.02f), 0.9f);
    brake->EnableKeyword("_EMISSION");
    // The same dim red that CarBodyMotion sets when the brakes are released; keep the two equal,
    // or the lamps change shade after the first braking.
    brake->setEmissionColor(Color(0.35f, 0.0f, 0.0f));
    // Both lamps below share this one material, so a single colour change lights the pair.
    motion->brakeMaterial = brake;
    const float lx = c.width / 2 - 0.3f, ly = s.belt - 0.2f;
    for (float side : {-1.0f, 1.0f}) {
        meshObject(root, "HeadLight", m.headLight, head, {side * lx, ly, c.length / 2 - 0.06f});
        meshObject(root, "BrakeLight", m.brakeLight, brake, {side * lx, ly + 0.04f, -c.length / 2 + 0.05f});
    }
}

// Does nothing until a controller is found on this object or a parent, so a model may be dressed
// before it is attached to its rig.
void CarBodyMotion::LateUpdate() {
    engine::vehicle::ICarController* car = car_.get();
    if (!car) {  // found once, again only if it goes away
        car = gameObject()->GetComponentInParent<engine::vehicle::ICarController>();
        if (!car) return;
        car_ = car;
    }
    const float dt = engine::Time::deltaTime();
    // Turns km/h into m/s, signed by the driving direction: 36 km/h is 10 m/s, which with a radius
    // of 0.32 and a 0.02 s frame turns the wheel by about 36 degrees.
    const float metresPerSecond = car->speed() / 3.6f * static_cast<float>(car->direction());
    // Wrapping at a full turn looks the same and keeps the angle small, so a long drive does not
    // wear away float precision.
    spin_ = std::fmod(spin_ + metresPerSecond / wheelRadius * dt * engine::math::Rad2Deg, 360.0f);
    const float steer = std::clamp(car->steerInput, -1.0f, 1.0f) * 28.0f;
    const engine::Quaternion rolling = engine::math::Euler(Vector3(spin_, 0, 0));
    // With the wheel straight both rotations are equal, so the second conversion is spared.
    const engine::Quaternion steered =
        steer == 0.0f ? rolling : engine::math::Euler(Vector3(spin_, steer, 0));
    for (int i = 0; i < 4; ++i)
        if (engine::Transform* w = wheels[i].get()) w->setLocalRotation(i < 2 ? steered : rolling);
    if (brakeMaterial) {
        const signed char braking = car->brakeInput > 0.1f || car->handbrakeInput > 0.1f ? 1 : 0;
        // The colour is written only when the braking state changes or another material has been
        // assigned, not every frame.
        if (braking != brakeShown_ || brakeMaterial.get() != brakeOf_) {
            brakeShown_ = braking;
            brakeOf_ = brakeMaterial.get();
            brakeMaterial->setEmissionColor(braking ? Color(1.0f, 0.05f, 0.03f) : Color(0.35f, 0.0f, 0.0f));
        }
    }
}

void registerCarIcon(const std::string& iconName, const CarRecord& car, const Color& paint) {
    // The record and paint are captured by value, as the generator may run after the caller's
    // objects are gone.
    engine::TextureSource::Register(iconName, [car, paint] {
        // The side view: body and glasshouse profiles from the same shape, wheels as discs.
        const Shape s = shapeOf(car);
        engine::PixelImage img;
        img.width = 256;
        img.height = 128;
        // All zero means a transparent background; `put` makes opaque just the pixels it draws.
        img.rgba.assign(static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4, 0);
        // Cars up to 4.6 long share one scale, about 50 pixels per unit, so a shorter car also
        // looks shorter; longer ones shrink to fit 232 pixels. Row 110 is the ground, and heights
        // are subtracted from it because rows count downwards.
        const float scale = 232.0f / std::max(4.6f, car.length), baseY = 110.0f;
        auto toX = [&](float z) { return 128.0f + z * scale; };
        // Finds the two stations around z and blends their lower and upper edges linearly; returns
        // false beyond either end, where that column has nothing to draw. The 1e-4 floor prevents
        // a division by zero when two stations share a z.
        auto profile = [](const std::vector<Station>& st, float z, float& lo, float& hi) {
            for (size_t i = 0; i + 1 < st.size(); ++i)
                if (z >= st[i].z && z <= st[i + 1].z) {
                    const float t = (z - st[i].z) / std::max(1e-4f, st[i + 1].z - st[i].z);
                    lo = st[i].y0 + (st[i + 1].y0 - st[i].y0) * t;
                    hi = st[i].y1 + (st[i + 1].y1 - st[i].y1) * t;
                    return true;
                }
            return false;
        };
        auto put = [&](int x, int y, const Color& c) {
            if (x < 0 || y < 0 || x >= img.width || y >= img.height) return;
            uint8_t* p = img.at(x, y);
            // The shading below can lift a channel above 1, for example 0.9 * 1.15 = 1.035, which
            // would not fit a byte without the clamp.
            p[0] = static_cast<uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255);
            p[1] = static_cast<uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255);
            p[2] = static_cast<uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255);
            p[3] = 255;
        };
        for (int x = 0; x < img.width; ++x) {
            const float z = (static_cast<float>(x) - 128.0f) / scale;
            float lo = 0, hi = 0;
            if (profile(s.cabin, z, lo, hi))
                for (int y = static_cast<int>(baseY - hi * scale); y <= static_cast<int>(baseY - lo * scale);
                     ++y)
                    put(x, y, Color(0.12f, 0.16f, 0.22f));
            // Painted after the cabin so that the body covers the glass where the two overlap at
            // the belt.
            if (profile(s.body, z, lo, hi)) {
                const int top = static_cast<int>(baseY - hi * scale),
                          bottom = static_cast<int>(baseY - lo * scale);
                for (int y = top; y <= bottom; ++y) {
                    // Runs from 1.15 at the top edge to 0.8 at the bottom; the floor of 1 covers a
                    // column one pixel high.
                    const float shade =
                        1.15f - 0.35f * static_cast<float>(y - top) / std::max(1, bottom - top);
                    put(x, y, Color(paint.r * shade, paint.g * shade, paint.b * shade));
                }
            }
        }
        // Drawn last so the wheels lie over the body. Each centre is one radius above the ground
        // row, so the tyre just touches it.
        for (float axle : {s.frontAxle, s.rearAxle}) {
            const float cx = toX(axle), cy = baseY - 0.32f * scale, r = 0.32f * scale;
            for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r); ++y)
                for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r); ++x) {
                    const float d = std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy);
                    // The inner 60% is drawn as the pale rim, about 0.19 in car units and close to
                    // the 0.2 of the rim mesh.
                    if (d <= r)
                        put(x, y, d < r * 0.6f ? Color(0.65f, 0.66f, 0.7f) : Color(0.07f, 0.07f, 0.08f));
                }
        }
        return img;
    });
}

}  // namespace game::content
