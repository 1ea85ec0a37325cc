/*
 * Builds the player's car on its rig from the stored car and skin, in the garage and in map
 * scenes. openSelectedCar() reuses a live model of the right name or instantiates its prefab, then
 * fits sound, lights, wheels, body parts and shadow to it. When a scene is left,
 * carrySelectedModel() detaches the model so that the next scene's rig can find it by name. In
 * races, Update adds dirt to the paint once; the garage cleans it off.
 */
#include "game/frontend/selectedCarOpen.h"

#include "game/common/PrefKeys.h"
#include "game/common/RaceCarParts.h"
#include "game/common/RaceEvents.h"
#include "game/common/RaceMode.h"
#include "game/common/StoredValues.h"
#include "game/frontend/carFirstPos.h"
#include "game/frontend/newSkinControl.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/vehicle/ICarController.h"

namespace game {

using engine::PlayerPrefs;

engine::Ref<selectedCarOpen> selectedCarOpen::instance;
int selectedCarOpen::selectedCarNo = 0;
int selectedCarOpen::selectedSkinNo = 0;

// Stored indices start at 0 and model names at 1: car 14, skin 0 becomes "c15v1". Prefab loading,
// the live search and the icons all depend on this form.
std::string selectedCarOpen::modelName(int carNo, int skinNo) {
    return "c" + std::to_string(carNo + 1) + "v" + std::to_string(skinNo + 1);
}

std::string selectedCarOpen::iconName(int carNo, int skinNo) {
    return "carIcons/" + modelName(carNo, skinNo);
}

namespace {

// Accepts only root objects that are not about to be destroyed. A carried model is a root; the car
// just discarded by openSelectedCar() is still listed for a while but must not be picked up again.
engine::GameObject* findLiveModel(const std::string& name) {
    for (const auto& o : engine::Engine::current()->objects())
        if (o->name() == name && !o->destroyPending() && !o->transform()->parent()) return o.get();
    return nullptr;
}

// Applies fn to the materials whose name contains "body", in that exact case, across all of the
// model's mesh renderers. A null model is ignored.
template <class Fn>
void forEachBodyMaterial(engine::GameObject* model, Fn fn) {
    if (!model) return;
    for (auto* r : model->GetComponentsInChildren<engine::MeshRenderer>(true))
        for (const auto& m : r->materials())
            if (m && m->name.find("body") != std::string::npos) fn(*m);
}

}  // namespace

void selectedCarOpen::Awake() {
    if (!instance) instance = this;
    selectedCarNo = Stored::GetInt(PrefKeys::kCar);
    selectedSkinNo = Stored::GetInt(PrefKeys::kSkin);
    // Has to be set before inMapScene() is asked, since that test compares this name.
    sceneName = engine::SceneManager::GetActiveScene().name;
    if (!inMapScene()) return;
    // Leaving the finished race for a level carries the driven model along, unless the skin
    // offer changed the selection.
    engine::Ref<selectedCarOpen> self(this);
    leavingToken_ = RaceEvents::LeavingForLevel().Subscribe([self] {
        if (self && instance.get() == self.get() && !newSkinControl::selectionChanged()) carrySelectedModel();
    });
    openSelectedCar();
}

void selectedCarOpen::Start() {
    // The garage opens the car 0.1 s after Start, whereas a map scene has already done so in
    // Awake.
    if (!inMapScene())
        Invoke(
            "openSelectedCar", [this] { openSelectedCar(); }, 0.1);
}

void selectedCarOpen::OnDestroy() {
    if (instance.get() == this) instance.reset();
    // A zero token means Awake never subscribed, as in the garage.
    if (leavingToken_) RaceEvents::LeavingForLevel().Unsubscribe(leavingToken_);
    leavingToken_ = 0;
}

bool selectedCarOpen::inMapScene() const {
    return sceneName != "garage";
}

void selectedCarOpen::openSelectedCar() {
    selectedCarNo = Stored::GetInt(PrefKeys::kCar);
    selectedSkinNo = Stored::GetInt(PrefKeys::kSkin);
    const int N = selectedCarNo;
    const std::string name = modelName(N, selectedSkinNo);

    // The old car is marked for destruction before the search below, so choosing the same car
    // again gives a fresh model. The lights go off here too, because their references are replaced
    // later.
    if (car) engine::Destroy(car.get());
    car.reset();
    if (lightOn) lightOn->SetActive(false);
    if (lightArka) lightArka->SetActive(false);

    engine::GameObject* model = findLiveModel(name);
    if (!model) {
        const engine::Prefab* prefab = engine::Resources::Load(name);
        if (!prefab) return;  // no such model: nothing is shown
        model = engine::Instantiate(prefab);
        if (!model) return;
        model->setName(name);
        engine::DontDestroyOnLoad(model);
    }
    car = model;
    engine::Vector3 firstPos{0, 0, 0};
    if (auto* fp = model->GetComponent<carFirstPos>()) firstPos = fp->firstPos;
    // A carried model arrives with the pose it had when detached, so its position and rotation are
    // set anew relative to the rig. A model without carFirstPos sits at the rig's origin.
    model->transform()->SetParent(transform(), false);
    model->transform()->setLocalPosition(firstPos);
    model->transform()->setLocalRotation(engine::Quaternion(1, 0, 0, 0));

    if (inMapScene()) {
        if (N >= 0 && N < static_cast<int>(carSound.size()) && carSound[static_cast<size_t>(N)]) {
            engine::GameObject* sound = carSound[static_cast<size_t>(N)].get();
            sound->SetActive(true);
            soundTemp = sound;
            RaceCarParts* race =
                raceController ? raceController.get() : engine::FindObjectOfType<RaceCarParts>(true);
            // The race takes the chosen engine sound first; then its siblings, the sounds of the
            // other cars, are destroyed.
            if (race) race->takeEngineSound(sound);
            if (engine::Transform* parent = sound->transform()->parent())
                for (engine::Transform* sib : parent->children())
                    if (sib != sound->transform()) engine::Destroy(sib->gameObject());
        }
    } else {
        // The model may come straight from a race with dirt on its materials.
        cleanPaint();
    }

    // Child 0 holds the front lights and child 1 the rear ones, each with one child per car index.
    // A car index past the end leaves that light off.
    if (lights && lights->transform()->childCount() >= 2) {
        engine::Transform* front = lights->transform()->GetChild(0);
        engine::Transform* rear = lights->transform()->GetChild(1);
        if (N >= 0 && N < front->childCount()) {
            lightOn = front->GetChild(N)->gameObject();
            lightOn->SetActive(true);
        }
        if (N >= 0 && N < rear->childCount()) {
            lightArka = rear->GetChild(N)->gameObject();
            lightArka->SetActive(true);
        }
    }

    if (N >= 0 && N < static_cast<int>(arkaTekerZPos.size())) {
        const float z = arkaTekerZPos[static_cast<size_t>(N)];
        for (engine::Transform* w : {wheelCol1.get(), wheelCol2.get(), wheelMesh1.get(), wheelMesh2.get()}) {
            if (!w) continue;
            engine::Vector3 p = w->localPosition();
            // Only the z position differs from car to car; x and y stay as the rig has them.
            p.z = z;
            w->setLocalPosition(p);
        }
    }

    engine::Transform *frontPart = nullptr, *rearPart = nullptr, *hoodPart = nullptr;
    // Finds the removable parts by name: "Bumper" is taken as the rear, "Front" as the front and
    // "Hood" as the hood. If several children match one slot, the last is kept; an unmatched slot
    // is passed on as null. Each match is shown again at its original place, so a carried model
    // starts with its parts attached.
    for (engine::Transform* part : model->transform()->children()) {
        const std::string& pn = part->gameObject()->name();
        const bool bumper = pn.find("Bumper") != std::string::npos;
        const bool front = pn.find("Front") != std::string::npos;
        const bool hood = pn.find("Hood") != std::string::npos;
        if (!bumper && !front && !hood) continue;
        if (bumper) rearPart = part;
        if (front) frontPart = part;
        if (hood) hoodPart = part;
        part->gameObject()->SetActive(true);
        part->setLocalPosition({0, 0, 0});
        part->setLocalRotation(engine::Quaternion(1, 0, 0, 0));
    }
    if (RaceCarParts* race = raceController.get()) race->takeCarParts(frontPart, rearPart, hoodPart);

    const bool hb = isHatchback(N);
    if (shadowHb) shadowHb->SetActive(hb);
    if (shadowSedan) shadowSedan->SetActive(!hb);
}

void selectedCarOpen::carrySelectedModel() {
    if (!instance || !instance->car) return;
    engine::GameObject* model = instance->car.get();
    // Detaching comes first: under the rig the model would go with the old scene, and
    // findLiveModel() accepts only roots.
    model->transform()->SetParent(nullptr, true);
    engine::DontDestroyOnLoad(model);
}

void selectedCarOpen::startScene(int sceneIndex) {
    carrySelectedModel();
    engine::SceneManager::LoadScene(sceneIndex);
}

// Resets the same five material settings that applyDirt() changes; a setting added to one belongs
// in the other.
void selectedCarOpen::cleanPaint() {
    forEachBodyMaterial(car.get(), [](engine::Material& m) {
        m.SetTexture("_MetallicGlossMap", nullptr);
        m.SetTexture("_OcclusionMap", nullptr);
        m.DisableKeyword("_EMISSION");
        m.SetColor("_EmissionColor", engine::Color(0, 0, 0, 1));
        m.SetTexture("_EmissionMap", nullptr);
    });
}

void selectedCarOpen::applyDirt() {
    if (kirOpen) return;
    kirOpen = true;
    forEachBodyMaterial(car.get(), [this](engine::Material& m) {
        m.SetTexture("_MetallicGlossMap", kirSiyah);
        m.SetTexture("_OcclusionMap", kirBeyaz);
        m.EnableKeyword("_EMISSION");
        m.SetColor("_EmissionColor", emisCol);
        m.SetTexture("_EmissionMap", kirSiyah);
    });
}

void selectedCarOpen::Update() {
    // dirtPending_ covers the second between scheduling and applying, and kirOpen the time after,
    // so the timer is started once and not every frame.
    if (!inMapScene() || kirOpen || dirtPending_ || RaceMode::isDriftMode) return;
    RaceCarParts* race = raceController.get();
    engine::vehicle::ICarController* car = race ? race->carController() : nullptr;
    // Dirt waits for a started race and full throttle: an input of 0.99 does not trigger it.
    if (!car || !car->gameStarted || car->gasInput != 1.0f) return;
    dirtPending_ = true;
    Invoke(
        "dirt", [this] { applyDirt(); }, 1.0);
}

}  // namespace game
