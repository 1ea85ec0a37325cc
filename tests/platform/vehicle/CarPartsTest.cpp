// The parts of the physical car on their own: the tyre's force from its slip, the car records of
// assets/cars.json and their checks, and the engine and gearbox.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/vehicle/CarSpec.h"
#include "platform/vehicle/Drivetrain.h"
#include "platform/vehicle/TyreModel.h"

namespace {

using namespace engine::vehicle;

// Checks the tyre curve, the car record and the drivetrain on their own, with no physics world, so
// a failure here points at one formula or rule. The tyre tests feed in slips and loads and compare
// the forces with the friction limit. The record tests parse small JSON texts and expect either
// filled values or an exception that names the field. The drivetrain tests step a gearbox by hand:
// reset comes first, automatic may request a shift, and repeated drive calls let the time pass
// that completes it.
TEST(TyreModel, PeaksAtThePeakSlipAndFallsOffToTheShapesShare) {
    const TyreModel tyre(7.0f, 0.11f, 1.5f);
    EXPECT_NEAR(tyre.curve(1.0f), 1.0f, 1e-5f);
    EXPECT_LT(tyre.curve(0.9f), 1.0f);
    EXPECT_LT(tyre.curve(1.1f), 1.0f);
    // Far beyond the peak the curve levels out at the sine of the shape times 90 degrees: 1.5 * 90
    // = 135 degrees, so about 0.707 of the peak force is left.
    EXPECT_NEAR(tyre.curve(1e4f), std::sin(1.5f * 3.14159265f / 2.0f), 1e-3f) << "full slide";
    // Pure slips, with their signs.
    const TyreForce drive = tyre.force(0.11f, 0.0f, 4000.0f, 1.0f, 1.0f);
    EXPECT_NEAR(drive.fx, 4000.0f, 1.0f) << "at the peak slip ratio the force is the friction limit";
    EXPECT_NEAR(drive.fy, 0.0f, 1e-3f);
    const TyreForce brake = tyre.force(-0.05f, 0.0f, 4000.0f, 1.0f, 1.0f);
    EXPECT_LT(brake.fx, 0.0f);
    // The sideways slip goes in as the tangent of the slip angle, not as the angle: 3 degrees
    // becomes about 0.052.
    const TyreForce right = tyre.force(0.0f, std::tan(3.0f * 3.14159265f / 180.0f), 4000.0f, 1.0f, 1.0f);
    EXPECT_LT(right.fy, 0.0f) << "sliding right, pushed left";
    EXPECT_NEAR(tyre.force(0.0f, 0.0f, 4000.0f, 1.0f, 1.0f).fx, 0.0f, 1e-6f);
    EXPECT_EQ(tyre.force(0.3f, 0.2f, 0.0f, 1.0f, 1.0f).fx, 0.0f) << "no load, no force";
}

TEST(TyreModel, CombinedSlipStaysInsideTheFrictionEllipse) {
    const TyreModel tyre;
    // The two friction values differ so that the limit is a real ellipse: 1.1 * 3000 = 3300 N
    // lengthwise and 0.8 * 3000 = 2400 N sideways. With equal values, mixed-up axes would go
    // unnoticed.
    const float load = 3000.0f, muX = 1.1f, muY = 0.8f;
    for (float k = -1.0f; k <= 1.0f; k += 0.05f)
        for (float a = -1.5f; a <= 1.5f; a += 0.1f) {
            const TyreForce f = tyre.force(k, a, load, muX, muY);
            const float ex = f.fx / (muX * load), ey = f.fy / (muY * load);
            EXPECT_LE(ex * ex + ey * ey, 1.0f + 1e-4f) << k << " " << a;
            EXPECT_LE(f.saturation, 1.0f + 1e-5f);
        }
    // Slip sideways takes grip from the longitudinal force.
    EXPECT_LT(tyre.force(0.11f, 0.2f, load, 1, 1).fx, tyre.force(0.11f, 0.0f, load, 1, 1).fx * 0.7f);
}

TEST(CarSpecRecord, ReadsEveryFieldAndKeepsDefaultsForTheRest) {
    const auto j = nlohmann::json::parse(R"({
        "class": "sports", "mass": 1250, "drive": "all", "frontTorqueShare": 0.3,
        "differential": "open", "grip": 1.2, "steerAngle": 33,
        "engine": {"idleRPM": 1000, "limiterRPM": 8000, "torque": [[1000, 200], [5000, 400], [8000, 300]]},
        "gearbox": {"ratios": [3.0, 2.0, 1.4], "finalDrive": 4.0, "shiftTime": 0.1},
        "suspension": {"frontStiffness": 40000}, "tyre": {"radius": 0.32}})");
    const CarSpec s = CarSpec::FromJson(j);
    EXPECT_EQ(s.carClass, "sports");
    EXPECT_EQ(s.drive, DriveType::All);
    EXPECT_EQ(s.differential, DifferentialType::Open);
    // 3000 lies halfway between the points at 1000 (200) and 5000 (400), so the result is 200 +
    // 0.5 * 200 = 300.
    EXPECT_FLOAT_EQ(s.engine.torqueAt(3000), 300.0f) << "linear between points";
    EXPECT_FLOAT_EQ(s.engine.torqueAt(500), 200.0f) << "flat beyond the ends";
    EXPECT_FLOAT_EQ(s.engine.torqueAt(9000), 300.0f);
    EXPECT_FLOAT_EQ(s.engine.peakTorque(), 400.0f);
    EXPECT_EQ(s.gearbox.ratios.size(), 3u);
    EXPECT_FLOAT_EQ(s.suspension.frontStiffness, 40000.0f);
    // Compared with a default-built CarSpec instead of a number, so retuning the defaults does not
    // break this test.
    EXPECT_FLOAT_EQ(s.suspension.rearStiffness, CarSpec{}.suspension.rearStiffness) << "a default";
    EXPECT_FLOAT_EQ(s.tyre.radius, 0.32f);
    EXPECT_FLOAT_EQ(s.brakeTorque, CarSpec{}.brakeTorque);
}

TEST(CarSpecRecord, RefusesBadRecordsNamingTheField) {
    struct Case {
        const char* json;
        const char* field;
    };
    const Case cases[] = {
        {R"({"mass": "heavy"})", "physics.mass"},
        {R"({"mass": 10})", "physics.mass"},
        {R"({"drive": "sideways"})", "physics.drive"},
        {R"({"differential": 3})", "physics.differential"},
        {R"({"engine": {"torque": [[1000, 200]]}})", "physics.engine.torque"},
        {R"({"engine": {"torque": [[3000, 200], [1000, 300]]}})", "physics.engine.torque"},
        {R"({"engine": {"idleRPM": 9000}})", "physics.engine.idleRPM"},
        {R"({"gearbox": {"ratios": [1.0, 2.0]}})", "physics.gearbox.ratios"},
        {R"({"gearbox": {"speed": 2}})", "physics.gearbox.speed"},
        {R"({"wings": true})", "physics.wings"},
        {R"({"tyre": {"shape": 3}})", "physics.tyre.shape"},
        {R"({"brakeBalance": 1.5})", "physics.brakeBalance"},
        {R"([1, 2])", "physics."},
    };
    for (const Case& c : cases) {
        try {
            // The returned spec is dropped, because only the exception matters. Just
            // std::invalid_argument is caught below, so a raw type error of the JSON library would
            // escape and fail the test.
            CarSpec::FromJson(nlohmann::json::parse(c.json));
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const std::invalid_argument& e) {
            // rfind with position 0 is a starts-with check: the message must begin with the
            // field's path, and the words after it are free.
            EXPECT_EQ(std::string(e.what()).rfind(c.field, 0), 0u) << c.json << " -> " << e.what();
        }
    }
}

TEST(Drivetrain, ClutchLimiterAndEngineBraking) {
    CarSpec spec;
    Drivetrain d;
    d.reset(spec);
    const float limiter = spec.engine.limiterRPM;
    // Standing, full throttle: the clutch slips at the pulling-away speed and passes torque on.
    Drivetrain::Output out{};
    // Fifty steps of 0.02 s make one second, enough for the engine speed to settle with the wheels
    // held at zero.
    for (int i = 0; i < 50; ++i) out = d.drive(1.0f, 0.0f, spec.engine.idleRPM, limiter, 1.0f, 0.02f);
    EXPECT_FALSE(d.clutchLocked());
    EXPECT_NEAR(d.rpm(), spec.engine.launchRPM, 50.0f);
    EXPECT_NEAR(out.axleTorque, spec.engine.torqueAt(d.rpm()) * d.ratio() * spec.gearbox.efficiency, 1.0f);
    // Driven above the limiter by the wheels: the fuel is cut.
    const float fast = (limiter + 300.0f) / d.ratio() / (60.0f / (2.0f * 3.14159265f));
    out = d.drive(1.0f, fast, spec.engine.idleRPM, limiter, 1.0f, 0.02f);
    EXPECT_TRUE(d.clutchLocked());
    EXPECT_LT(out.axleTorque, 0.0f) << "only engine braking";
    EXPECT_GT(out.reflectedInertia, 0.0f);
    // A raised minimum engine speed (the drift levels' 7000) holds the slipping engine there.
    Drivetrain drift;
    // A second drivetrain starts from reset, so the engine speed left by the steps above cannot
    // influence the result.
    drift.reset(spec);
    for (int i = 0; i < 50; ++i) drift.drive(1.0f, 0.0f, 7000.0f, limiter, 1.0f, 0.02f);
    EXPECT_NEAR(drift.rpm(), 7000.0f, 60.0f);
}

TEST(Drivetrain, AutomaticShiftsByRoadSpeedAndTakesReverseOnlyForTheDriver) {
    CarSpec spec;
    Drivetrain d;
    d.reset(spec);
    // Angular speed of a wheel that rolls without slip: km/h to m/s, then divided by the radius.
    auto rollingOmega = [&](float kmh) { return kmh / 3.6f / spec.tyre.radius; };
    // A spinning wheel at a crawl does not shift up.
    d.automatic(1.0f, 0.0f, 1.0f, rollingOmega(3.6f), true);
    EXPECT_FALSE(d.shifting());
    // Past the upshift point it shifts, and the shift takes the shift time.
    d.automatic(1.0f, 0.0f, 20.0f, rollingOmega(75.0f), true);
    EXPECT_TRUE(d.shifting());
    // automatic only starts the shift; these 0.4 s of drive calls let it finish. Gears count from
    // zero, so gear 1 is the second one.
    for (int i = 0; i < 20; ++i) d.drive(1.0f, rollingOmega(75.0f), 900, 7400, 1.0f, 0.02f);
    EXPECT_FALSE(d.shifting());
    EXPECT_EQ(d.gear(), 1);
    // Stopped with the brake: reverse, and then the brake pedal drives.
    Drivetrain r;
    r.reset(spec);
    auto pedals = r.automatic(0.0f, 1.0f, 0.0f, 0.0f, false);
    EXPECT_FALSE(r.shifting()) << "not while the game holds the car";
    pedals = r.automatic(0.0f, 1.0f, 0.0f, 0.0f, true);
    EXPECT_TRUE(r.shifting());
    // The pedals are swapped as soon as reverse is requested, while the shift still runs: a full
    // brake pedal comes back as full throttle and no brake.
    EXPECT_FLOAT_EQ(pedals.throttle, 1.0f);
    EXPECT_FLOAT_EQ(pedals.brake, 0.0f);
    for (int i = 0; i < 20; ++i) r.drive(1.0f, 0.0f, 900, 7400, 1.0f, 0.02f);
    EXPECT_EQ(r.gear(), -1);
    // The negative ratio is what turns positive engine torque into a backward push at the axle.
    EXPECT_LT(r.ratio(), 0.0f);
}

}  // namespace
