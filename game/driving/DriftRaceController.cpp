/*
 * Runs the game rules around the player's car: off-road and wrong-way recovery, drift scoring,
 * driving assists, crash damage, the automatic brake and their displays. Awake and Start find the
 * car controller and lend it groundControls and a reset callback, which OnDestroy takes back.
 * Update refreshes speed and the recovery timer and passes drift frames to scoreDrift, FixedUpdate
 * adds a corner push from that speed, and LateUpdate may then override the driver's pedals. The
 * flag timerCheck decides whether Update or LateUpdate sets the brake light. In a tournament run,
 * a crash that loses a drift submits the score through TolvynSubmitScore instead of just clearing
 * it.
 */
#include "game/driving/DriftRaceController.h"

#include <algorithm>
#include <cmath>

#include "game/common/GameLog.h"
#include "game/common/GamePause.h"
#include "game/common/PrefKeys.h"
#include "game/common/StoredValues.h"
#include "game/common/TournamentLink.h"
#include "game/driving/RaceFormat.h"
#include "game/driving/RallyProgress.h"
#include "game/driving/SceneRefs.h"
#include "game/driving/navigatorColliderControl.h"
#include "game/driving/waypointPath.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Animator.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace game {

using engine::GameObject;
using engine::math::Clamp01;
using engine::vehicle::CarSettings;
using engine::vehicle::ICarController;
using engine::vehicle::MobileControllerType;
using engine::vehicle::WheelRole;

namespace {

bool tournamentRun() {
    return TournamentLink::inTournamentRun();
}

// Does nothing when there is no current link, so callers need no check of their own.
void lbScore(long long score) {
    if (TournamentLink* link = TournamentLink::current()) link->UpdateLbScore(score, "");
}

void submit(long long score) {
    if (TournamentLink* link = TournamentLink::current()) link->SubmitScore(score, "");
}

}  // namespace

// Gears count from zero, so gear 0 shows "1" and gear 3 shows "4". A negative direction shows "R"
// whatever the gear.
std::string DriftRaceController::gearLabel(int direction, int gear) {
    return direction < 0 ? std::string("R") : std::to_string(gear + 1);
}

// Without a RallyProgress the race counts as still running, so recovery and drift loss stay
// active.
bool DriftRaceController::raceEnded() const {
    const RallyProgress* rp = RProgres.get();
    return rp && rp->finish;
}

// ---- creation -------------------------------------------------------------------------------

void DriftRaceController::attachCar() {
    // Awake calls this first and Start again if no car was found, so a car that is already known
    // is kept.
    if (!carCntrl) carCntrl = GetComponent<ICarController>();
    ICarController* car = carCntrl.get();
    if (!car) return;
    setActive(gearButtons, !CarSettings::Instance().useAutomaticGear);
    // The car gets a raw pointer into this component, which is why OnDestroy has to clear it.
    car->groundControls = &groundControls;
    engine::Ref<DriftRaceController> self(this);
    // The callback holds a Ref instead of a bare this, so a reset that arrives after this
    // component is gone finds null and does nothing.
    car->onAutoReset = [self] {
        if (DriftRaceController* rc = self.get(); rc && !rc->raceEnded()) rc->recoButton();
    };
}

void DriftRaceController::Awake() {
    // Live leaderboard of tournament and friendly matches that carry one.
    if (TournamentLink* link = TournamentLink::current()) {
        const TourneyMatch& m = link->runningMatch();
        if (link->tournamentRun() &&
            (m.matchType == EMatchType::Tournament || m.matchType == EMatchType::Friendly) &&
            m.hasLeaderboard)
            link->InitializeRealtimeLeaderboard(false, 4, false, true, m.sortOrder);
    }
    engine::Application::SetTargetFrameRate(frameRate);

    // Has to come before the camera lookup below, which reads the rig from the car found here.
    attachCar();
    if (ICarController* car = carCntrl.get())
        if (!rigCam) rigCam = car->cameraRig;
    // A hideInFirstPerson already set on the camera wins; allLight only fills an empty one.
    if (engine::vehicle::CarCamera* cam = rigCam.get())
        if (!cam->hideInFirstPerson) cam->hideInFirstPerson = allLight;

    if (!RProgres) RProgres = GetComponent<RallyProgress>();
    isFreeRide = Stored::GetInt(PrefKeys::kIsFreeRide) == 1;
}

void DriftRaceController::Start() {
    // Parts added to the car after this component (outside a scene build) are taken now.
    if (!carCntrl) attachCar();
    if (!RProgres) RProgres = GetComponent<RallyProgress>();
}

void DriftRaceController::OnDestroy() {
    if (ICarController* car = carCntrl.get()) {
        // Only the pointer to this component's own array is cleared; another owner's array stays
        // in place.
        if (car->groundControls == &groundControls) car->groundControls = nullptr;
        car->onAutoReset = nullptr;
    }
}

// ---- every frame ------------------------------------------------------------------------------

void DriftRaceController::Update() {
    ICarController* car = carCntrl.get();
    if (!car) return;
    const float dt = engine::Time::deltaTime();
    engine::Rigidbody* body = car->rigid();

    // 1. Interior hand.
    if (engine::vehicle::CarCamera* cam = rigCam.get(); cam && cam->isFirstPerson()) {
        engine::Transform* hand = driverHand.get();
        // The hand goes to the gear lever during a gear change and back to the wheel afterwards.
        engine::Transform* pivot = car->changingGear() ? gearPivot.get() : wheelPivot.get();
        if (hand && pivot) {
            const engine::Vector3 from = hand->position();
            // Covers a share of the remaining distance each frame: 0.2 of it at 60 frames per
            // second. The clamp stops the hand overshooting its target when a frame lasts longer
            // than 1/12 s.
            hand->setPosition(from + (pivot->position() - from) * Clamp01(12.0f * dt));
        }
    }

    // 2. Constant push along the world forward axis.
    if (body && siddet != 0.0f)
        body->AddForce(engine::Vector3(0, 0, 1) * (1.0f / siddet), engine::ForceMode::VelocityChange);

    // 3. Scenery that follows the car.
    if (GameObject* m = mountain.get()) m->transform()->setPosition(transform()->position());

    // 4. Off-road and wrong-way recovery (rally levels), until the race has ended.
    const bool ended = raceEnded();
    if (ended) {
        // A zero timer also makes the recovery prompt step below hide its button once the race has
        // ended.
        recoTime = 0.0f;
        setActive(wrongWayObj, false);
    } else if (!isDriftMode) {
        // All four wheels must report off-road. One wheel back on the road drops to the next
        // branches, which clear the timer unless the car is also far from the route.
        if (groundControls[0] && groundControls[1] && groundControls[2] && groundControls[3]) {
            recoTime += dt;
        } else if (waypoints && waypoints->distance > 40.0f && !isFreeRide) {
            // Being more than 40 units from the waypoint feeds the same timer as being off-road,
            // but also shows the wrong-way sign. Free ride has no set direction, so it is left
            // out.
            recoTime += dt;
            setActive(wrongWayObj, true);
        } else {
            recoTime = 0.0f;
            setActive(wrongWayObj, false);
        }
    }
    // Uses the speed of the previous frame, because speed is refreshed only in step 7.
    if (!isDriftMode && driftScore == 0.0f && speed < 14.0f) cameraTrigger("idle");

    // 5. Recovery prompt.
    if (recoTime > 1.6f && recoTime < 4.0f) {
        // The slider shows the seconds gathered so far, so its range has to fit the 1.6 to 4 s
        // window of this branch.
        if (engine::Slider* s = recoSlider.get()) s->setValue(recoTime);
        setActive(recoverButton, true);
    } else if (recoTime >= 4.0f) {
        // After 4 s the car is put back without a press. recoButton zeroes recoTime, so the next
        // frame takes the last branch and hides the button.
        recoButton();
    } else {
        setActive(recoverButton, false);
    }

    // 6. Brake lights.
    if (timerCheck) setActive(backLight, car->brakeInput != 0.0f);

    // 7. Speed, a magnitude (the travel direction carries the sign).
    speed = std::abs(car->speed());
    if (!isInterior) setText(kmText, RaceFormat::RoundedText(speed));

    // 8. Airborne phases.
    if (speed > 20.0f) {
        // One wheel of this diagonal pair on the ground is enough to count as grounded. At a speed
        // of 20 or less the whole step is skipped and carGrounded keeps its last value.
        if (car->wheelGrounded(WheelRole::RearLeft) || car->wheelGrounded(WheelRole::FrontRight)) {
            carGrounded = true;
            // jumpEffect was set while airborne, so the camera shake plays once on landing and not
            // on each grounded frame.
            if (jumpEffect) {
                cameraTrigger("jump");
                jumpEffect = false;
            }
        } else {
            carGrounded = false;
            jumpEffect = true;
            // The corner push divides by level, so 1000 makes it start weak again after a jump.
            level = 1000.0f;
        }
    }

    // 9. Assists.
    if (torqueHelper) car->engineTorque = 12000.0f / (speed + 1.0f) + 1400.0f;
    // Both strengths grow with speed: at speed 69 they are 70 / 700 = 0.1.
    if (steerAssistHelper) {
        car->steerHelperLinearVelStrength = (speed + 1.0f) / 700.0f;
        car->steerHelperAngularVelStrength = (speed + 1.0f) / 700.0f;
    }
    // The steering angle narrows with speed: 34 - 50 / 5 = 24 at speed 49, and about 12.4 at 107.
    // From 108 on the angle keeps its last value and lineAssist is set instead, as it also is in
    // drift mode or with the helper off.
    if (steersemsvityHelper && !isDriftMode && speed < 108.0f)
        car->highspeedsteerAngle = 34.0f - (speed + 1.0f) / 5.0f;
    else
        car->lineAssist = 4.0f;

    // 10. Gear display and the drift surface's grip (both left alone in the interior view).
    if (!isInterior) {
        setText(gearText, gearLabel(car->direction(), car->currentGear()));
        if (isDriftMode) {
            auto& table = CarSettings::Instance().groundMaterials;
            // Writes into the shared settings table, so the change reaches everything that reads
            // entry 4. The size check guards against a shorter table.
            if (table.size() > 4) table[4].forwardStiffness = car->direction() < 0 ? 0.8f : 2.0f;
        }
    }

    // 11. Drift scoring.
    if (isDriftMode && RProgres && !RProgres->finish) scoreDrift(dt);

    // 12. Interior instruments.
    if (car->gameStarted) interiorInstruments();
}

// Builds up one drift at 60 points per second, raises its multiplier at growing thresholds, and
// banks score times multiplier once the car has stopped drifting for a second. Callers must have
// checked that a car is attached.
void DriftRaceController::scoreDrift(float dt) {
    ICarController* car = carCntrl.get();
    if (car->driftingNow()) {
        driftScore += 60.0f * dt;
        setText(driftText, RaceFormat::RoundedText(driftScore));
        // The thresholds are 0, 140, 560 and 1260 for driftCarpan 0 to 3. The first scoring frame
        // therefore already lifts the multiplier to X1, and X2 follows after 140 points, about 2.3
        // s of drifting.
        const int threshold = driftCarpan * driftCarpan * 140;
        if (driftScore > static_cast<float>(threshold)) {
            // The slider's background takes the colour of the step being left and the fill that of
            // the step being entered. With four colours, step 2 to 3 uses entries 2 and 3; further
            // steps keep the last colours, since the index checks fail.
            const int colours = static_cast<int>(driftSliderColor.size());
            if (engine::Slider* s = driftSlider.get()) s->setMinValue(static_cast<float>(threshold));
            if (driftCarpan < colours - 1)
                if (engine::Image* back = sliderBack.get())
                    back->setColor(driftSliderColor[static_cast<size_t>(driftCarpan)]);
            // Must stay between the two slider updates: the minimum is the threshold just passed,
            // the maximum the next one. Passing 140 gives a range of 140 to 560.
            driftCarpan += 1;
            if (engine::Text* t = driftText.get())
                if (engine::Transform* parent = t->transform()->parent())
                    if (auto* anim = parent->GetComponent<engine::Animator>())
                        anim->Play("driftCarpanText", -1, 0.0f);
            if (engine::Slider* s = driftSlider.get())
                s->setMaxValue(static_cast<float>(driftCarpan * driftCarpan * 140));
            setText(driftXText, "X" + std::to_string(driftCarpan));
            if (driftCarpan < colours)
                if (engine::Image* fill = SliderFront.get())
                    fill->setColor(driftSliderColor[static_cast<size_t>(driftCarpan)]);
            if (engine::Image* handle = sliderHAndle.get())
                if (engine::Image* fill = SliderFront.get()) handle->setColor(fill->color());
        }
        if (engine::Slider* s = driftSlider.get()) s->setValue(driftScore);
        // Restarts the one-second grace period, so a short break in the slide continues the same
        // drift.
        sayac = 0.0f;
        cameraBool("driftNow", true);
        // Sends the raw points without the multiplier. The tourneyGameOver check keeps live
        // updates from following the final submitted score.
        if (tournamentRun() && TournamentLink::currentMatchType() != EMatchType::Duel && !tourneyGameOver)
            lbScore(static_cast<long long>(driftScore));
    } else if (sayac < 1.0f) {
        sayac += dt;
    } else {
        // 200 points at X2 bank 400. This branch runs again on each later frame without a drift,
        // but then adds 0 because the score and multiplier are already cleared.
        if (RallyProgress* rp = RProgres.get())
            rp->playerDriftScore += static_cast<int>(driftScore * static_cast<float>(driftCarpan));
        driftScore = 0.0f;
        setText(driftText, "000");
        driftCarpan = 0;
        setText(driftXText, "X1");
        cameraBool("driftNow", false);
    }
    // The score panel fades out over the grace period: 0.25 s after the drift its alpha is 0.75.
    if (engine::Text* t = driftText.get())
        if (engine::Transform* parent = t->transform()->parent())
            if (auto* group = parent->GetComponent<engine::CanvasGroup>())
                group->setAlpha(Clamp01(1.0f - sayac));
}

void DriftRaceController::interiorInstruments() {
    ICarController* car = carCntrl.get();
    if (!isInterior) {
        setActive(kmRpmUi, true);
        return;
    }
    setActive(kmRpmUi, false);
    setText(gearTextInside, gearLabel(car->direction(), car->currentGear()));
    setActive(espOn, car->driftingNow());
    // timerCheck is false while the automatic brake is working, so the lamp shows that brake and
    // not the driver's pedal.
    setActive(brakeOn, !timerCheck);
    setText(kmTextInside, RaceFormat::RoundedText(speed));
    const float rpm = car->engineRPM();
    // Each image is on while the engine speed exceeds the threshold at the same index, so
    // kTachoThresholds needs at least as many entries as tachoImages.
    for (size_t k = 0; k < tachoImages.size(); ++k) setActive(tachoImages[k], rpm > kTachoThresholds[k]);
}

// ---- after every frame: automatic brake --------------------------------------------------------

void DriftRaceController::LateUpdate() {
    ICarController* car = carCntrl.get();
    if (!car) return;
    // Runs after Update, so the pedal values written here replace what was set earlier in the
    // frame.
    if (isAutoBrake && !timerCheck && speed > static_cast<float>(brakeLimit)) {
        // Starts from the driver's brake; a driver braking harder keeps the harder brake.
        if (!autoBraking_) autoBrakeInput_ = car->brakeInput;
        autoBraking_ = true;
        // Closes a twentieth of the gap to full brake per second, so the brake builds up slowly:
        // from 0 it reaches about 0.05 after one second.
        const float t = Clamp01(engine::Time::deltaTime() / 20.0f);
        autoBrakeInput_ += (1.0f - autoBrakeInput_) * t;
        car->brakeInput = std::max(car->brakeInput, autoBrakeInput_);
        car->gasInput = 0.0f;
        // Update leaves the brake light alone while timerCheck is false, so it has to be switched
        // on here.
        setActive(backLight, true);
    } else {
        // This latches: once the speed falls to brakeLimit, or with isAutoBrake off, the automatic
        // brake stays off for as long as timerCheck remains true, even if the car speeds up again.
        // It also hands the brake light back to Update.
        timerCheck = true;
        autoBraking_ = false;
        autoBrakeInput_ = 0.0f;
    }
}

// ---- every physics step: corner assist -------------------------------------------------------

namespace {
// The corner push turns the car's travel; it must not make the car faster over the ground. Its
// size grows with the speed, so a push that added speed would feed on itself on a sliding car
// (90 km/h became 600 km/h in 6 s). The horizontal speed after the push is brought back to what it
// was before; the direction keeps the turn.
void keepGroundSpeed(engine::Rigidbody& body, const engine::Vector3& before) {
    // The comparison needs velocity() to include the push already, so this must be called after
    // AddForce.
    engine::Vector3 after = body.velocity();
    const float was = std::hypot(before.x, before.z);
    const float now = std::hypot(after.x, after.z);
    if (now <= was || now <= 0.0f) return;
    // Scales x and z alike, which keeps the new direction. With 20 forward before and a sideways
    // push of 15, the speed becomes 25, the factor 0.8 and the result 12 and 16, again 20 in
    // total. The vertical speed is left alone, so falls and jumps are unaffected.
    after.x *= was / now;
    after.z *= was / now;
    body.setVelocity(after);
}
}  // namespace

void DriftRaceController::FixedUpdate() {
    ICarController* car = carCntrl.get();
    if (!car) return;
    const float dt = engine::Time::fixedDeltaTime();
    // The assist needs a grounded car that is steering without the handbrake; when one of these
    // ends, the code at the bottom resets it.
    if (virajHelper && car->handbrakeInput == 0.0f && carGrounded && car->steerInput != 0.0f) {
        virajHelperSure += dt;
        // While the steering is held, the push builds for up to 2 s. The step after that falls
        // through to the reset, and the next one starts again from a weak push.
        if (virajHelperSure < 2.0f) {
            // Eases the divisor from 1000 towards siddet. With a step of 0.02 s and a siddet of
            // 100, the first step gives 1000 - 900 * 0.04 = 964.
            level += (siddet - level) * Clamp01(2.0f * dt);
            engine::Transform* fl = car->frontLeftWheelTransform();
            engine::Rigidbody* body = car->rigid();
            if (fl && body && level != 0.0f) {
                const engine::Vector3 before = body->velocity();
                // The sign of steerInput picks the side, and a smaller level gives a stronger
                // push.
                body->AddForce(speed * fl->right() / level * car->steerInput,
                               engine::ForceMode::VelocityChange);
                keepGroundSpeed(*body, before);
            }
            // Skips the reset below, so the timer and level carry over to the next physics step.
            return;
        }
    }
    virajHelperSure = 0.0f;
    level = 1000.0f;
}

// ---- collisions ----------------------------------------------------------------------------------

void DriftRaceController::resetDriftDisplay() {
    // Plays the failure animation and drops the drift without banking it; takeUnbankedDrift is the
    // variant that keeps its value.
    if (engine::Animator* fail = driftFailObj.get()) fail->Play("driftFailed", -1, 0.0f);
    driftScore = 0.0f;
    setText(driftText, "000");
    driftCarpan = 0;
    setText(driftXText, "X1");
    cameraBool("driftNow", false);
}

// Returns the running drift's points times multiplier and clears it, so scoreDrift cannot bank the
// same drift again and a second call returns 0. A score of 150.7 at X2 gives 301.
int DriftRaceController::takeUnbankedDrift() {
    const int value = static_cast<int>(driftScore * static_cast<float>(driftCarpan));
    driftScore = 0.0f;
    setText(driftText, "000");
    driftCarpan = 0;
    setText(driftXText, "X1");
    cameraBool("driftNow", false);
    return value;
}

void DriftRaceController::loseDrift() {
    // A tournament run ends on the crash: its end routine stores and hands on the lost drift's
    // raw score and closes the recording. A run already closed hands nothing on any more.
    if (tournamentRun() && !tourneyGameOver) {
        // The drift must not be cleared here, because the coroutine still has to store driftScore.
        // It also sets tourneyGameOver, so later crashes take the plain reset.
        StartCoroutine(TolvynSubmitScore());
        return;
    }
    resetDriftDisplay();
}

void DriftRaceController::OnCollisionEnter(const engine::Collision& collision) {
    ICarController* car = carCntrl.get();
    // After the end the drift has been counted and the car is no longer put back.
    if (!raceEnded()) {
        // The score test also covers the grace period: a crash just after a slide loses points
        // that are not banked yet.
        if ((isDriftMode && car && car->driftingNow()) || driftScore > 0.0f) loseDrift();
        if (collision.gameObject && collision.gameObject->CompareTag("directRecovery")) recoButton();
    }
    // Hard impacts damage the car.
    if (glm::length(collision.relativeVelocity) > hardImpactSpeed) tamponBoz();
}

void DriftRaceController::OnApplicationPause(bool paused) {
    // Sent to the background: the game pauses (the settings panel's pause).
    if (paused) GamePause::Request();
}

// ---- recovery ----------------------------------------------------------------------------------

void DriftRaceController::recoButton() {
    ICarController* car = carCntrl.get();
    engine::Rigidbody* body = car ? car->rigid() : GetComponent<engine::Rigidbody>();
    if (GameObject* fade = recoBlackScreen.get()) {
        // Switching the object off and on restarts it even if it is still active from an earlier
        // recovery.
        fade->SetActive(false);
        fade->SetActive(true);
    }
    // The body is kinematic while the transform is rewritten, and becomes dynamic again once the
    // car is in place.
    if (body) body->setIsKinematic(true);

    engine::Transform* t = transform();
    if (isDriftMode) {
        // Drift mode rights the car where it stands; the heading also returns to the world's
        // forward axis.
        t->setRotation(engine::Quaternion(1, 0, 0, 0));
    } else if (waypointPath* route = waypoints.get(); route && route->nodeCount() > 0) {
        const int count = route->nodeCount();
        if (isFreeRide) route->CurrentWayPointID = engine::Random::Range(20, count - 20);
        // An index outside the route (a short route in free ride) is brought back onto it.
        if (route->CurrentWayPointID < 0) route->CurrentWayPointID = 0;
        // On a route of 15 nodes, an index of 22 becomes 14.
        if (route->CurrentWayPointID >= count) route->CurrentWayPointID = count - 1;
        const int id = route->CurrentWayPointID;
        t->setPosition(route->nodePosition(id));
        // With wrongPoints the route is driven towards lower indices, so the car faces the
        // previous node. At the end of either direction there is no node to look at, and the
        // rotation stays as it was.
        if (route->wrongPoints) {
            if (id - 1 >= 0) t->LookAt(route->nodePosition(id - 1));
        } else if (count >= id + 2) {
            t->LookAt(route->nodePosition(id + 1));
        }
    }

    if (body) body->setIsKinematic(false);
    setActive(wrongWayObj, false);
    recoTime = 0.0f;
}

// ---- parts handed over by the model holder ------------------------------------------------------

void DriftRaceController::takeCarParts(engine::Transform* front, engine::Transform* rear,
                                       engine::Transform* hood) {
    // A null argument keeps the part handed over earlier.
    if (front) carOnTampon = front;
    if (rear) carArkaTampon = rear;
    if (hood) carOzelKaput = hood;
}

void DriftRaceController::takeEngineSound(engine::GameObject* sound) {
    // May be called before Awake has looked up the progress component, so it is fetched here if
    // needed.
    if (!RProgres) RProgres = GetComponent<RallyProgress>();
    if (RallyProgress* rp = RProgres.get()) rp->carSoundOff = sound;
}

// ---- crash damage ------------------------------------------------------------------------------

void DriftRaceController::tamponBoz() {
    // Damage goes by number of hard hits. The first two lower and tilt the bumpers, to 0.08 and 6
    // degrees in total; hits 3 to 8 leave the parts alone; the 9th hides the bumpers and the 13th
    // the hood.
    kazaCount += 1;
    if (kazaCount <= 2) {
        for (engine::Transform* bumper : {carOnTampon.get(), carArkaTampon.get()}) {
            if (!bumper) continue;
            engine::Vector3 p = bumper->localPosition();
            p.y -= 0.04f;
            bumper->setLocalPosition(p);
            bumper->Rotate(engine::Vector3(0, 0, -3.0f), engine::Space::Self);
        }
    } else if (kazaCount >= 9) {
        if (carOnTampon) carOnTampon->gameObject()->SetActive(false);
        if (carArkaTampon) carArkaTampon->gameObject()->SetActive(false);
        if (kazaCount >= 13 && carOzelKaput) carOzelKaput->gameObject()->SetActive(false);
    }

    // The corner push is off for a second, so it does not steer a car that is still bouncing off;
    // it then returns from its weakest level.
    virajHelper = false;
    engine::Ref<DriftRaceController> self(this);
    Invoke(
        [self] {
            if (DriftRaceController* rc = self.get()) {
                rc->virajHelper = true;
                rc->level = 1000.0f;
            }
        },
        1.0);

    if (!isDriftMode) cameraTrigger("flash");

    ICarController* car = carCntrl.get();
    if (engine::Rigidbody* body = car ? car->rigid() : nullptr) {
        // Higher drag slows the car for one second after the hit. The timer holds its own Ref to
        // the body, which may be gone by then.
        body->setDrag(1.6f);
        engine::Ref<engine::Rigidbody> bodyRef(body);
        Invoke(
            [bodyRef] {
                if (engine::Rigidbody* b = bodyRef.get()) b->setDrag(0.08f);
            },
            1.0);
    }
}

// ---- buttons -----------------------------------------------------------------------------------

void DriftRaceController::changeManuelGear() {
    CarSettings& s = CarSettings::Instance();
    // Flips the shared setting; the shift buttons are shown only for manual gears.
    s.useAutomaticGear = !s.useAutomaticGear;
    setActive(gearButtons, !s.useAutomaticGear);
}

void DriftRaceController::changeControl() {
    CarSettings& s = CarSettings::Instance();
    // Cycles touch screen, gyro, steering wheel and back to touch screen.
    switch (s.mobileController) {
        case MobileControllerType::TouchScreen:
            s.mobileController = MobileControllerType::Gyro;
            break;
        case MobileControllerType::Gyro:
            s.mobileController = MobileControllerType::SteeringWheel;
            break;
        case MobileControllerType::SteeringWheel:
            s.mobileController = MobileControllerType::TouchScreen;
            break;
    }
}

// ---- settings ------------------------------------------------------------------------------------

void DriftRaceController::showShiftButtons(bool shown) {
    // Changes only the buttons' visibility; useAutomaticGear stays as it is.
    setActive(gearButtons, shown);
}

void DriftRaceController::useCoDriverVoiceA(bool voiceA) {
    if (auto* nav = GetComponent<navigatorColliderControl>()) nav->womanSound = voiceA;
}

void DriftRaceController::setCoDriverVolume(float volume) {
    if (auto* nav = GetComponent<navigatorColliderControl>())
        if (engine::AudioSource* voice = nav->naviSources.get()) voice->setVolume(volume);
}

// ---- end of a tournament run -----------------------------------------------------------------

engine::Routine DriftRaceController::TolvynSubmitScore() {
    // Set before anything else, so scoreDrift stops sending live scores and another crash cannot
    // start a second submission.
    tourneyGameOver = true;
    // Stores the raw points without the multiplier, and must run before resetDriftDisplay sets
    // driftScore to zero.
    engine::PlayerPrefs::SetInt(PrefKeys::kFinalDriftScore, static_cast<int>(driftScore));
    const int stored = Stored::GetInt(PrefKeys::kFinalDriftScore);
    GameLog::Info("Score is " + std::to_string(stored));
    resetDriftDisplay();
    lbScore(stored);
    submit(stored);
    co_await engine::WaitForSecondsRealtime{0.02};
    // The link is looked up again after the wait, since it may have gone in the meantime.
    if (TournamentLink* link = TournamentLink::current()) link->StopRecording();
}

// ---- camera effects ------------------------------------------------------------------------------

void DriftRaceController::cameraTrigger(const std::string& name) {
    // Without a camera animator the effect is skipped, so callers need not check for one.
    if (engine::Animator* a = cameraAnim.get()) a->SetTrigger(name);
}

void DriftRaceController::cameraBool(const std::string& name, bool value) {
    if (engine::Animator* a = cameraAnim.get()) a->SetBool(name, value);
}

}  // namespace game
