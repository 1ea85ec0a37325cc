/*
 * Turns a car's JSON "physics" record into a checked CarSpec and answers torque questions from its
 * engine curve. FromJson starts from the default values, overwrites the fields the record gives,
 * and runs validate() on the merged result before returning it. The reading helpers share one
 * error path that throws std::invalid_argument with the dotted field name, so loading stops at the
 * first problem and no half-read spec gets out. A CarSpec filled in by hand skips these steps, so
 * call validate() on it before a Drivetrain uses it.
 */
#include "platform/vehicle/CarSpec.h"

#include <algorithm>
#include <stdexcept>

namespace engine::vehicle {

using nlohmann::json;

// Finds the first point at or above `rpm` and interpolates from the point before it. With the
// default curve, 3000 rpm lies between (2500, 215) and (4200, 240), giving 215 + 25 · 500 / 1700 ≈
// 222.4 N·m. An empty curve gives 0.
float EngineSpec::torqueAt(float rpm) const {
    if (torqueCurve.empty()) return 0.0f;
    if (rpm <= torqueCurve.front().first) return torqueCurve.front().second;
    for (size_t i = 1; i < torqueCurve.size(); ++i) {
        const auto& [r1, t1] = torqueCurve[i];
        if (rpm <= r1) {
            const auto& [r0, t0] = torqueCurve[i - 1];
            // The divisor cannot be zero here: the earlier tests have already established r0 < rpm
            // <= r1.
            return t0 + (t1 - t0) * (rpm - r0) / (r1 - r0);
        }
    }
    return torqueCurve.back().second;
}

// Looking at the points alone is enough, because a curve that is linear between points and flat
// outside them peaks at one of its points. An empty curve gives 0.
float EngineSpec::peakTorque() const {
    float best = 0.0f;
    for (const auto& p : torqueCurve) best = std::max(best, p.second);
    return best;
}

namespace {

// Never returns, so callers can go on using a value right after the type test that guards it. The
// "physics." prefix is added here, which is why callers pass paths such as "engine.torque".
[[noreturn]] void bad(const std::string& field, const std::string& what) {
    throw std::invalid_argument("physics." + field + ": " + what);
}

/// Reads an optional number field into `out`.
void number(const json& j, const char* key, float& out, const std::string& prefix) {
    // A missing key leaves `out` alone, and that is how the defaults survive. A key that is
    // present with a null value is not missing: it fails the number test and throws.
    if (!j.contains(key)) return;
    const json& v = j.at(key);
    if (!v.is_number()) bad(prefix + key, "must be a number");
    out = v.get<float>();
}

// Gives null for an absent section, so the caller skips it and keeps that section's defaults. The
// pointer refers into `j` and is valid only while `j` lives unchanged.
const json* object(const json& j, const char* key, const std::string& prefix) {
    if (!j.contains(key)) return nullptr;
    const json& v = j.at(key);
    if (!v.is_object()) bad(prefix + key, "must be an object");
    return &v;
}

/// Every key of `j` must be one of `known`.
void onlyKnown(const json& j, std::initializer_list<const char*> known, const std::string& prefix) {
    // Rejecting unknown keys exposes misspellings, which would otherwise silently leave a default
    // in place. A new field therefore has to be added both to the list at the call and to the code
    // that reads it.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const bool ok = std::any_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; });
        if (!ok) {
            std::string list;
            for (const char* k : known) list += (list.empty() ? "" : ", ") + std::string(k);
            bad(prefix + it.key(), "unknown field (accepted: " + list + ")");
        }
    }
}

// `ok` states what must hold, not what is wrong. A NaN makes ordered comparisons false, so a range
// test written this way rejects it too.
void check(bool ok, const std::string& field, const std::string& what) {
    if (!ok) bad(field, what);
}

}  // namespace

CarSpec CarSpec::FromJson(const json& j) {
    // This has to come first: the key checks and lookups below need an object.
    if (!j.is_object()) bad("", "must be an object");
    onlyKnown(j,
              {"class", "mass", "centerOfMassHeight", "frontWeightShare", "drive", "frontTorqueShare",
               "differential", "lsdPreload", "lsdLocking", "engine", "gearbox", "grip", "brakeTorque",
               "brakeBalance", "handbrakeTorque", "steerAngle", "dragArea", "suspension", "tyre"},
              "");
    // Begins with the defaults from the header; everything below only overwrites what the record
    // mentions.
    CarSpec s;
    if (j.contains("class")) {
        if (!j["class"].is_string()) bad("class", "must be text");
        s.carClass = j["class"].get<std::string>();
    }
    number(j, "mass", s.mass, "");
    number(j, "centerOfMassHeight", s.centerOfMassHeight, "");
    number(j, "frontWeightShare", s.frontWeightShare, "");
    // Only the three exact, lower-case names are accepted. An unknown name throws instead of
    // falling back to rear drive, so a typing error cannot change how the car drives unnoticed.
    if (j.contains("drive")) {
        const json& d = j["drive"];
        const std::string v = d.is_string() ? d.get<std::string>() : "";
        if (v == "front")
            s.drive = DriveType::Front;
        else if (v == "rear")
            s.drive = DriveType::Rear;
        else if (v == "all")
            s.drive = DriveType::All;
        else
            bad("drive", "must be \"front\", \"rear\" or \"all\"");
    }
    number(j, "frontTorqueShare", s.frontTorqueShare, "");
    if (j.contains("differential")) {
        const json& d = j["differential"];
        const std::string v = d.is_string() ? d.get<std::string>() : "";
        if (v == "open")
            s.differential = DifferentialType::Open;
        else if (v == "limited")
            s.differential = DifferentialType::Limited;
        else
            bad("differential", "must be \"open\" or \"limited\"");
    }
    number(j, "lsdPreload", s.lsdPreload, "");
    number(j, "lsdLocking", s.lsdLocking, "");
    // Sections merge field by field: a record with only "inertia" under "engine" keeps the default
    // idle speed, limiter and torque curve.
    if (const json* e = object(j, "engine", "")) {
        onlyKnown(*e, {"idleRPM", "limiterRPM", "torque", "inertia", "frictionTorque", "launchRPM"},
                  "engine.");
        number(*e, "idleRPM", s.engine.idleRPM, "engine.");
        number(*e, "limiterRPM", s.engine.limiterRPM, "engine.");
        number(*e, "inertia", s.engine.inertia, "engine.");
        number(*e, "frictionTorque", s.engine.frictionTorque, "engine.");
        number(*e, "launchRPM", s.engine.launchRPM, "engine.");
        if (e->contains("torque")) {
            const json& t = (*e)["torque"];
            if (!t.is_array() || t.size() < 2)
                bad("engine.torque", "must be a list of at least 2 [rpm, N·m] points");
            // The given curve replaces the default one as a whole. Without the clear, the new
            // points would be appended after the five default points, and the rpm order would
            // usually break.
            s.engine.torqueCurve.clear();
            for (const json& p : t) {
                // Only the shape of a point is tested here; rising rpm and non-negative torque are
                // left to validate().
                if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
                    bad("engine.torque", "each point must be [rpm, N·m]");
                s.engine.torqueCurve.emplace_back(p[0].get<float>(), p[1].get<float>());
            }
        }
    }
    if (const json* g = object(j, "gearbox", "")) {
        onlyKnown(
            *g,
            {"ratios", "reverse", "finalDrive", "shiftTime", "efficiency", "upshiftShare", "downshiftShare"},
            "gearbox.");
        if (g->contains("ratios")) {
            const json& r = (*g)["ratios"];
            if (!r.is_array() || r.empty()) bad("gearbox.ratios", "must be a list of numbers");
            // Replaces the default six gears, so the length of the list sets the number of forward
            // gears. A record with four ratios makes a four-speed car.
            s.gearbox.ratios.clear();
            for (const json& v : r) {
                if (!v.is_number()) bad("gearbox.ratios", "must be a list of numbers");
                s.gearbox.ratios.push_back(v.get<float>());
            }
        }
        number(*g, "reverse", s.gearbox.reverse, "gearbox.");
        number(*g, "finalDrive", s.gearbox.finalDrive, "gearbox.");
        number(*g, "shiftTime", s.gearbox.shiftTime, "gearbox.");
        number(*g, "efficiency", s.gearbox.efficiency, "gearbox.");
        number(*g, "upshiftShare", s.gearbox.upshiftShare, "gearbox.");
        number(*g, "downshiftShare", s.gearbox.downshiftShare, "gearbox.");
    }
    number(j, "grip", s.grip, "");
    number(j, "brakeTorque", s.brakeTorque, "");
    number(j, "brakeBalance", s.brakeBalance, "");
    number(j, "handbrakeTorque", s.handbrakeTorque, "");
    number(j, "steerAngle", s.steerAngle, "");
    number(j, "dragArea", s.dragArea, "");
    if (const json* u = object(j, "suspension", "")) {
        onlyKnown(*u,
                  {"frontStiffness", "rearStiffness", "bump", "dampingRatio", "reboundFactor",
                   "bumpStopStiffness", "frontAntiRoll", "rearAntiRoll"},
                  "suspension.");
        number(*u, "frontStiffness", s.suspension.frontStiffness, "suspension.");
        number(*u, "rearStiffness", s.suspension.rearStiffness, "suspension.");
        number(*u, "bump", s.suspension.bump, "suspension.");
        number(*u, "dampingRatio", s.suspension.dampingRatio, "suspension.");
        number(*u, "reboundFactor", s.suspension.reboundFactor, "suspension.");
        number(*u, "bumpStopStiffness", s.suspension.bumpStopStiffness, "suspension.");
        number(*u, "frontAntiRoll", s.suspension.frontAntiRoll, "suspension.");
        number(*u, "rearAntiRoll", s.suspension.rearAntiRoll, "suspension.");
    }
    if (const json* t = object(j, "tyre", "")) {
        onlyKnown(*t,
                  {"radius", "wheelInertia", "peakSlipAngle", "peakSlipRatio", "shape", "relaxationLength",
                   "rollingResistance"},
                  "tyre.");
        number(*t, "radius", s.tyre.radius, "tyre.");
        number(*t, "wheelInertia", s.tyre.wheelInertia, "tyre.");
        number(*t, "peakSlipAngle", s.tyre.peakSlipAngle, "tyre.");
        number(*t, "peakSlipRatio", s.tyre.peakSlipRatio, "tyre.");
        number(*t, "shape", s.tyre.shape, "tyre.");
        number(*t, "relaxationLength", s.tyre.relaxationLength, "tyre.");
        number(*t, "rollingResistance", s.tyre.rollingResistance, "tyre.");
    }
    // Runs last because some rules compare fields that may come from different sources. A record
    // that sets only limiterRPM to 800 fails here, since the default idle speed of 900 is no
    // longer below it.
    s.validate();
    return s;
}

// Checks run from top to bottom and the first failure throws, so a spec with several bad values
// reports one at a time. Bounds tested with > or < exclude the limit itself: a centerOfMassHeight
// of exactly 1.5 is refused, while a mass of exactly 5000 passes.
void CarSpec::validate() const {
    check(mass >= 300 && mass <= 5000, "mass", "must lie in 300..5000 kg");
    check(centerOfMassHeight > 0.1f && centerOfMassHeight < 1.5f, "centerOfMassHeight",
          "must lie in 0.1..1.5 m");
    check(frontWeightShare > 0.2f && frontWeightShare < 0.8f, "frontWeightShare", "must lie in 0.2..0.8");
    check(frontTorqueShare >= 0 && frontTorqueShare <= 1, "frontTorqueShare", "must lie in 0..1");
    check(lsdPreload >= 0 && lsdLocking >= 0 && lsdLocking <= 1, "lsdLocking", "must lie in 0..1");
    // Keeps idle below the limiter, an order the engine speed range in Drivetrain::drive builds
    // on.
    check(engine.idleRPM >= 300 && engine.idleRPM < engine.limiterRPM, "engine.idleRPM",
          "must be at least 300 and below the limiter");
    check(engine.limiterRPM <= 20000, "engine.limiterRPM", "must be at most 20000");
    check(engine.inertia > 0 && engine.frictionTorque >= 0, "engine.inertia", "must be positive");
    // One point is enough here, although FromJson asks for two; torqueAt then returns that point's
    // torque at every rpm.
    check(!engine.torqueCurve.empty(), "engine.torque", "must have points");
    // Rpm must rise strictly, so two points at the same rpm are refused: (2500, 215) followed by
    // (2500, 220) throws. torqueAt depends on this order because it stops at the first point that
    // reaches the requested rpm.
    for (size_t i = 0; i < engine.torqueCurve.size(); ++i) {
        check(engine.torqueCurve[i].second >= 0, "engine.torque", "torque must not be negative");
        if (i > 0)
            check(engine.torqueCurve[i].first > engine.torqueCurve[i - 1].first, "engine.torque",
                  "rpm must rise from point to point");
    }
    // Drivetrain takes the top gear as size() - 1, which would wrap around for an empty list.
    check(!gearbox.ratios.empty(), "gearbox.ratios", "needs at least one gear");
    // Positive ratios keep the division in Drivetrain::automatic valid, and strictly falling ones
    // guarantee that a higher gear turns the engine slower at the same road speed, which its shift
    // rules assume.
    for (size_t i = 0; i < gearbox.ratios.size(); ++i) {
        check(gearbox.ratios[i] > 0, "gearbox.ratios", "must be positive");
        if (i > 0)
            check(gearbox.ratios[i] < gearbox.ratios[i - 1], "gearbox.ratios", "must fall from gear to gear");
    }
    // Both must be positive because Drivetrain::ratio() puts the minus sign on reverse itself; a
    // negative value here would turn the drive direction around.
    check(gearbox.reverse > 0 && gearbox.finalDrive > 0, "gearbox.finalDrive", "must be positive");
    // Zero is allowed: Drivetrain::startShift replaces it with a very short time.
    check(gearbox.shiftTime >= 0 && gearbox.shiftTime <= 2, "gearbox.shiftTime", "must lie in 0..2 s");
    check(gearbox.efficiency > 0 && gearbox.efficiency <= 1, "gearbox.efficiency", "must lie in 0..1");
    // The gap between the two shares keeps the automatic from hunting between gears. With the
    // defaults and a 7400 rpm limiter it shifts up above 6956 rpm and considers shifting down
    // below 3700.
    check(gearbox.downshiftShare > 0 && gearbox.downshiftShare < gearbox.upshiftShare &&
              gearbox.upshiftShare <= 1,
          "gearbox.upshiftShare", "shares must satisfy 0 < down < up <= 1");
    check(grip > 0.1f && grip < 3, "grip", "must lie in 0.1..3");
    check(brakeTorque >= 0 && handbrakeTorque >= 0, "brakeTorque", "must not be negative");
    check(brakeBalance >= 0 && brakeBalance <= 1, "brakeBalance", "must lie in 0..1");
    check(steerAngle > 0 && steerAngle < 70, "steerAngle", "must lie in 0..70 degrees");
    check(dragArea >= 0, "dragArea", "must not be negative");
    check(suspension.frontStiffness > 0 && suspension.rearStiffness > 0, "suspension.frontStiffness",
          "must be positive");
    check(suspension.bump > 0.01f && suspension.bump < 0.5f, "suspension.bump", "must lie in 0.01..0.5 m");
    // A bump stop factor of at least 1 means the spring never becomes softer past its travel.
    check(suspension.dampingRatio >= 0 && suspension.reboundFactor > 0 && suspension.bumpStopStiffness >= 1,
          "suspension.dampingRatio", "must not be negative");
    check(suspension.frontAntiRoll >= 0 && suspension.rearAntiRoll >= 0, "suspension.frontAntiRoll",
          "must not be negative");
    check(tyre.radius > 0.15f && tyre.radius < 0.8f, "tyre.radius", "must lie in 0.15..0.8 m");
    check(tyre.wheelInertia > 0, "tyre.wheelInertia", "must be positive");
    check(tyre.peakSlipAngle > 1 && tyre.peakSlipAngle < 30, "tyre.peakSlipAngle",
          "must lie in 1..30 degrees");
    check(tyre.peakSlipRatio > 0.01f && tyre.peakSlipRatio < 0.5f, "tyre.peakSlipRatio",
          "must lie in 0.01..0.5");
    // In the magic formula a shape above 1 gives a peak followed by falloff, and one below 2 keeps
    // the force from changing sign at large slip. The default 1.5 tends towards sin(135°) ≈ 0.71
    // of the peak.
    check(tyre.shape > 1 && tyre.shape < 2, "tyre.shape", "must lie in 1..2");
    check(tyre.relaxationLength > 0.01f && tyre.relaxationLength < 2, "tyre.relaxationLength",
          "must lie in 0.01..2 m");
    check(tyre.rollingResistance >= 0 && tyre.rollingResistance < 0.2f, "tyre.rollingResistance",
          "must lie in 0..0.2");
}

}  // namespace engine::vehicle
