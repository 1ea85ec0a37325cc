#pragma once
// The holder of the selected car model: one in the garage (turntable) and one on the player's
// car rig in each map scene. It builds the model of the stored selection ("car", "skin") from
// the resource "c{N+1}v{M+1}" (or takes the model carried over from the previous scene, found
// by that name), places it, shows the car's lights and engine sound, moves the rear wheels to
// the car's axle and hands the damageable parts to the race controller.
//
// Static mirror of the selection: `selectedCarNo`, `selectedSkinNo`. Single instance
// `instance`, registered only while no live one exists.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
class Transform;
class Texture;
}  // namespace engine

namespace game {

class RaceCarParts;

class selectedCarOpen : public engine::Component {
public:
    static engine::Ref<selectedCarOpen> instance;
    static int selectedCarNo;
    static int selectedSkinNo;

    engine::Ref<engine::GameObject> car;                 // the built model
    engine::Ref<engine::GameObject> lights;              // child 0 front group, child 1 rear group
    engine::Ref<engine::GameObject> lightOn, lightArka;  // the shown front and rear lights
    engine::Ref<engine::Transform> wheelCol1, wheelCol2, wheelMesh1, wheelMesh2;  // rear wheels
    std::vector<float> arkaTekerZPos;                       // per car: rear axle local forward position
    std::vector<engine::Ref<engine::GameObject>> carSound;  // per car: engine sound object
    engine::Ref<engine::GameObject> soundTemp;
    engine::Ref<RaceCarParts> raceController;  // the race on the rig; null in the garage
    std::shared_ptr<engine::Texture> kirSiyah, kirBeyaz;
    engine::Color emisCol{0.25f, 0.2f, 0.15f, 1.0f};
    bool kirOpen = false;
    engine::Ref<engine::GameObject> shadowSedan, shadowHb;
    std::string sceneName;

    /// "c{N+1}v{M+1}": name of the model resource and of the built model object.
    static std::string modelName(int carNo, int skinNo);
    /// "carIcons/c{N+1}v{M+1}".
    static std::string iconName(int carNo, int skinNo);
    /// Cars that use the hatchback shadow (14..17).
    static bool isHatchback(int carNo) { return carNo >= 14 && carNo <= 17; }

    /// Rebuilds the model of the stored selection.
    void openSelectedCar();
    /// Loads build index `sceneIndex`, carrying the model into it.
    void startScene(int sceneIndex);
    /// Detaches the built model of the registered holder and keeps it across the next scene
    /// load (no-op without a holder or model).
    static void carrySelectedModel();

    /// Clears the dirt of every "body" material of the model.
    void cleanPaint();
    /// Applies the dirt to every "body" material of the model (once).
    void applyDirt();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool inMapScene() const;
    engine::EventToken leavingToken_ = 0;
    bool dirtPending_ = false;
};

}  // namespace game
