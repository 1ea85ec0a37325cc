/*
 * Turns a seed and a set of ranges into a driveable layout. A builder walks forward piece by
 * piece, alternating straights and bends, and appends position, heading and travelled distance to
 * three parallel arrays. Those arrays are then sampled by distance to place the spawn, finish,
 * waypoints and calls, so they must be complete and the length set first. A stage is open, with
 * margins at both ends; a circuit wraps, and its length is more than its last sample's distance.
 * Meshes, routes and reference values are derived from the finished layout.
 */
#include "game/content/TrackGenerator.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/core/geometry/Mesh.h"

namespace game::content {

using engine::Vector3;

namespace {

/// Uniform numbers from the raw engine output only, so every standard library gives the same
/// track for a seed.
class TrackRandom {
public:
    explicit TrackRandom(uint32_t seed) : gen_(seed) {}
    // Uses up one generator output per call, so the number and order of draws are part of what a
    // seed means: an added or moved draw changes the track from there on.
    float uniform(float lo, float hi) {
        const double u = static_cast<double>(gen_()) / 4294967296.0;
        return lo + static_cast<float>(u) * (hi - lo);
    }
    bool coin() { return (gen_() & 1u) != 0; }

private:
    std::mt19937 gen_;
};

Vector3 headingVector(float yawDeg) {
    const float r = yawDeg * engine::math::Deg2Rad;
    return {std::sin(r), 0.0f, std::cos(r)};
}

// The starting sample must be pushed by the caller; each piece then adds just its far end, so
// joints are not doubled and distances keep rising.
struct Builder {
    TrackLayout& t;
    Vector3 pos{0, 0, 0};
    float yaw = 0;
    float dist = 0;

    void push() {
        t.centreline.push_back(pos);
        t.yaw.push_back(yaw);
        t.distance.push_back(dist);
    }
    // Rounds to whole pieces, then stretches them to fit: with a step of 2, a length of 7 would
    // become 4 pieces of 1.75.
    void straight(float len) {
        const int n = std::max(1, static_cast<int>(std::lround(len / kTrackStep)));
        const float s = len / static_cast<float>(n);
        for (int i = 0; i < n; ++i) {
            pos += headingVector(yaw) * s;
            dist += s;
            push();
        }
    }
    // A positive direction raises yaw, which is a right turn because yaw 0 faces +z and 90 faces
    // +x. Distance counts the arc length.
    void bend(float radius, float angle, int direction) {
        const float len = radius * angle * engine::math::Deg2Rad;
        const int n = std::max(2, static_cast<int>(std::lround(len / kTrackStep)));
        const float s = len / static_cast<float>(n);
        const float dYaw = angle / static_cast<float>(n) * static_cast<float>(direction);
        for (int i = 0; i < n; ++i) {
            // Chord of the arc piece: half the turn before, half after.
            yaw += dYaw * 0.5f;
            pos += headingVector(yaw) * s;
            yaw += dYaw * 0.5f;
            dist += s;
            push();
        }
    }
};

float wrapYaw(float y) {
    y = std::fmod(y, 360.0f);
    if (y < 0) y += 360.0f;
    return y;
}

/// Signed difference a - b in (-180, 180].
float yawDelta(float a, float b) {
    float d = std::fmod(a - b, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

TrackBend makeBend(float start, float radius, float angle, int direction) {
    TrackBend b;
    b.startDistance = start;
    b.radius = radius;
    b.angle = angle;
    b.direction = direction;
    b.length = radius * angle * engine::math::Deg2Rad;
    b.grade = bendGrade(radius);
    b.code = callCode(direction, b.grade);
    return b;
}

void buildStage(const TrackParams& p, TrackRandom& rnd, Builder& b, TrackLayout& t) {
    b.straight(kStartStraight);
    for (int i = 0; i < p.bends; ++i) {
        b.straight(rnd.uniform(p.straightMin, p.straightMax));
        const float radius = rnd.uniform(p.radiusMin, p.radiusMax);
        const float angle = rnd.uniform(p.angleMin, p.angleMax);
        // Keep the stage heading roughly along its start direction so it never folds back.
        const float off = yawDelta(b.yaw, p.startYaw);
        // The coin is a first wish: at 50 degrees off, a 40 degree right bend would reach 90, past
        // the limit of 75, so it turns left and ends at 10.
        int dir = rnd.coin() ? 1 : -1;
        if (off + dir * angle > 75.0f) dir = -1;
        if (off + dir * angle < -75.0f) dir = 1;
        t.bends.push_back(makeBend(b.dist, radius, angle, dir));
        b.bend(radius, angle, dir);
    }
    // This run-out holds the finish line, 60 m before the end, and the two waypoints 20 and 40 m
    // beyond it.
    b.straight(120.0f);
}

void buildCircuit(const TrackParams& p, TrackRandom& rnd, Builder& b, TrackLayout& t) {
    // A closed loop: four right-hand corners of 90 degrees joined by opposite straights of
    // equal length, so the lap closes exactly.
    const float a = rnd.uniform(p.straightMin, p.straightMax);
    const float c = rnd.uniform(p.straightMin, p.straightMax);
    const float radius = rnd.uniform(p.radiusMin, p.radiusMax);
    for (int i = 0; i < 4; ++i) {
        b.straight((i % 2 == 0) ? a : c);
        t.bends.push_back(makeBend(b.dist, radius, 90.0f, 1));
        b.bend(radius, 90.0f, 1);
    }
    // The last sample coincides with the first: drop it, the lap wraps instead.
    t.centreline.pop_back();
    t.yaw.pop_back();
    t.distance.pop_back();
}

}  // namespace

int bendGrade(float radius) {
    if (radius >= 200.0f) return 0;
    if (radius >= 120.0f) return 1;
    if (radius >= 80.0f) return 2;
    if (radius >= 50.0f) return 3;
    if (radius >= 30.0f) return 4;
    return 5;
}

// Left calls take 0 to 5 and right calls 6 to 11: grade 3 is code 3 to the left and 9 to the
// right.
int callCode(int direction, int grade) {
    return (direction < 0 ? 0 : 6) + std::clamp(grade, 0, 5);
}

// Linear between samples. Off the ends, a stage holds its end point while a circuit wraps: on a
// lap of 1000, -20 becomes 980.
Vector3 TrackLayout::pointAt(float d) const {
    if (centreline.empty()) return {};
    if (circuit && length > 0) {
        d = std::fmod(d, length);
        if (d < 0) d += length;
    }
    if (d <= distance.front()) return centreline.front();
    if (d >= distance.back()) {
        if (!circuit) return centreline.back();
        // The gap from the last sample back to the first has no entry of its own, since the
        // duplicate was dropped; it is bridged here.
        const float span = length - distance.back();
        const float f = span > 0 ? (d - distance.back()) / span : 0.0f;
        return centreline.back() + (centreline.front() - centreline.back()) * f;
    }
    // d now lies strictly between the first and last distances, so i is at least 1 and the divisor
    // is above zero.
    const auto it = std::upper_bound(distance.begin(), distance.end(), d);
    const size_t i = static_cast<size_t>(it - distance.begin());
    const float f = (d - distance[i - 1]) / (distance[i] - distance[i - 1]);
    return centreline[i - 1] + (centreline[i] - centreline[i - 1]) * f;
}

// Takes the yaw of the first sample at or beyond d without blending; past the last sample the
// index is held at the last one.
float TrackLayout::yawAt(float d) const {
    if (yaw.empty()) return 0;
    if (circuit && length > 0) {
        d = std::fmod(d, length);
        if (d < 0) d += length;
    }
    const auto it = std::lower_bound(distance.begin(), distance.end(), d);
    const size_t i = std::min(static_cast<size_t>(it - distance.begin()), yaw.size() - 1);
    return yaw[i];
}

std::shared_ptr<engine::Mesh> TrackLayout::ribbonMesh(const std::string& name) const {
    auto mesh = std::make_shared<engine::Mesh>(name);
    std::vector<Vector3> v;
    std::vector<engine::Vector2> uv;
    std::vector<int> tri;
    const float half = width * 0.5f;
    const size_t n = centreline.size();
    v.reserve(n * 2);
    uv.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        const Vector3 f = headingVector(yaw[i]);
        const Vector3 right(f.z, 0.0f, -f.x);
        v.push_back(centreline[i] - right * half);
        v.push_back(centreline[i] + right * half);
        uv.emplace_back(0.0f, distance[i] / width);
        uv.emplace_back(1.0f, distance[i] / width);
    }
    // A circuit has one more segment than an open strip; the modulo below joins its last pair of
    // vertices to the first.
    const size_t segs = circuit ? n : n - 1;
    tri.reserve(segs * 6);
    for (size_t i = 0; i < segs; ++i) {
        const int a = static_cast<int>(2 * i), b = a + 1;
        const int c = static_cast<int>(2 * ((i + 1) % n)), d = c + 1;
        // (left_i, left_next, right_i) and (right_i, left_next, right_next): faces point up.
        tri.insert(tri.end(), {a, c, b, b, c, d});
    }
    mesh->setVertices(std::move(v));
    mesh->setUv(std::move(uv));
    mesh->setTriangles(std::move(tri));
    mesh->RecalculateNormals();
    return mesh;
}

TrackLayout generateTrack(const TrackParams& p) {
    TrackLayout t;
    t.width = p.width;
    t.circuit = p.circuit;
    TrackRandom rnd(p.seed);
    Builder b{t};
    b.yaw = wrapYaw(p.startYaw);
    b.push();
    if (p.circuit)
        buildCircuit(p, rnd, b, t);
    else
        buildStage(p, rnd, b, t);
    t.length = b.dist;

    if (p.circuit) {
        t.spawnPosition = t.centreline.front();
        t.spawnYaw = t.yaw.front();
        // The finish line sits where the lap starts; the guide points share out the lap.
        t.finishDistance = 0;
        t.finishPosition = t.spawnPosition;
        t.finishYaw = t.spawnYaw;
        // Dividing by g + 1 keeps the guide points off the line: a lap of 1200 with 3 points gives
        // 300, 600 and 900.
        const int g = std::max(2, p.guidePoints);
        for (int i = 1; i <= g; ++i)
            t.guidePoints.push_back(t.pointAt(t.length * static_cast<float>(i) / static_cast<float>(g + 1)));
        // Route waypoints around the lap every 25 m.
        const int w = std::max(8, static_cast<int>(t.length / 25.0f));
        for (int i = 0; i < w; ++i)
            t.waypoints.push_back(t.pointAt(t.length * static_cast<float>(i) / static_cast<float>(w)));
        for (const auto& bend : t.bends) {
            const float at = std::max(0.0f, bend.startDistance - kCallLead);
            t.calls.push_back({t.pointAt(at), t.yawAt(at), bend.code, at});
        }
        return t;
    }

    const float spawnD = 10.0f;
    t.spawnPosition = t.pointAt(spawnD);
    t.spawnYaw = t.yawAt(spawnD);
    t.finishDistance = t.length - 60.0f;
    t.finishPosition = t.pointAt(t.finishDistance);
    t.finishYaw = t.yawAt(t.finishDistance);

    // Waypoints: one behind the spawn point, then `checkpoints` evenly up to 3 m before the
    // finish line, then two beyond it.
    const int k = std::max(1, p.checkpoints);
    const float first = spawnD + 5.0f;
    const float last = t.finishDistance - 3.0f;
    t.waypoints.push_back(t.pointAt(0.0f));
    // i starts at 1, so `first` itself gets no waypoint: a finish at 318 and k = 3 give 115, 215
    // and 315.
    for (int i = 1; i <= k; ++i)
        t.waypoints.push_back(
            t.pointAt(first + (last - first) * static_cast<float>(i) / static_cast<float>(k)));
    t.waypoints.push_back(t.pointAt(t.finishDistance + 20.0f));
    t.waypoints.push_back(t.pointAt(t.finishDistance + 40.0f));

    for (const auto& bend : t.bends) {
        const float at = std::max(spawnD + 1.0f, bend.startDistance - kCallLead);
        t.calls.push_back({t.pointAt(at), t.yawAt(at), bend.code, at});
    }
    const float finalCall = std::max(spawnD + 2.0f, t.finishDistance - 80.0f);
    // The final call must come after every bend call.
    const float afterLast = t.calls.empty() ? finalCall : std::max(finalCall, t.calls.back().distance + 5.0f);
    // Normally 80 m before the finish, later if a bend call is close, but capped at 5 m before it:
    // a finish at 940 and a last call at 870 give 875.
    const float at = std::min(afterLast, t.finishDistance - 5.0f);
    t.calls.push_back({t.pointAt(at), t.yawAt(at), kFinishCallCode, at});
    return t;
}

// Needs a layout from generateTrack. With k = 3 a stage has six waypoints: forwards gives four
// nodes starting at index 1, backwards all six reversed starting at index 4, the first one ahead
// of the spawn. checkpointCount is 4 both ways.
RouteNodes routeFor(const TrackLayout& t, bool backwards) {
    RouteNodes r;
    if (t.circuit) {
        r.nodes = t.waypoints;
        r.startPoint = 0;
        r.checkpointCount = static_cast<int>(t.waypoints.size());
        return r;
    }
    // t.waypoints: [behind, k ahead..., beyond1, beyond2]
    const int k = static_cast<int>(t.waypoints.size()) - 3;
    if (!backwards) {
        r.nodes.assign(t.waypoints.begin(), t.waypoints.end() - 2);
        r.startPoint = 1;
    } else {
        r.nodes.assign(t.waypoints.rbegin(), t.waypoints.rend());
        // nodes[0] = beyond2, nodes[1] = beyond1, nodes[2] = last ahead, ..., nodes[k+1] = first ahead.
        r.startPoint = k + 1;
    }
    r.checkpointCount = k + 1;
    return r;
}

// km/h divided by 3.6 is m/s, and the 10 m taken off match the spawn point's distance. A finish at
// 1010 and 90 km/h give 1000 / 25 = 40 s.
float rallyReferenceTime(const TrackLayout& t, float goodSpeedKmh) {
    const float metres = t.finishDistance - 10.0f;
    return metres / (goodSpeedKmh / 3.6f);
}

// Lap seconds times 2.5, rounded: 1000 m at 72 km/h takes 50 s, so the result is 125.
float driftReferenceScale(const TrackLayout& t, float lapSpeedKmh) {
    return std::round(t.length / (lapSpeedKmh / 3.6f) * 2.5f);
}

}  // namespace game::content
