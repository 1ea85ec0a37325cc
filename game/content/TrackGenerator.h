#pragma once
// Turns a level's track parameters into the road: its centreline, the bends with their
// co-driver call codes, the route waypoints, the spawn point, the co-driver call points, the
// finish line and (drift circuits) the guide points. Pure data, deterministic for a seed.
//
// Conventions: +Y is up, a heading (yaw, degrees) of 0 faces +Z and growing headings turn
// right (towards +X).
//
// Call codes: a bend turning left has code g, turning right 6 + g, where g is its grade from
// 0 (gentle, radius of 200 m or more) to 5 (hairpin, below 30 m); 12 is not used by the road;
// 13 is the final call before the finish.
//
// Stages are `bends` bends joined by straights; circuits are four right-hand corners of 90
// degrees joined by straights (opposite straights equal), so a lap closes exactly.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace engine {
class Mesh;
}

namespace game::content {

struct TrackParams {
    uint32_t seed = 1;
    bool circuit = false;       // closed drift circuit instead of a point-to-point stage
    int bends = 12;             // number of bends (stage) or corners (circuit, at least 4)
    float straightMin = 60.0f;  // metres between bends
    float straightMax = 180.0f;
    float radiusMin = 40.0f;  // bend radius range, metres
    float radiusMax = 200.0f;
    float angleMin = 30.0f;  // bend angle range, degrees
    float angleMax = 110.0f;
    float width = 12.0f;   // road width, metres
    int checkpoints = 60;  // route waypoints ahead of the start (stage)
    int guidePoints = 8;   // drift guide points around the circuit
    float startYaw = 0.0f;
};

struct TrackBend {
    float startDistance = 0;  // metres from the start of the centreline
    float length = 0;
    float radius = 0;
    float angle = 0;    // degrees, positive
    int direction = 1;  // +1 right, -1 left
    int grade = 0;
    int code = 0;
};

struct TrackCall {
    engine::Vector3 position;
    float yaw = 0;
    int code = 0;
    float distance = 0;  // along the centreline
};

struct TrackLayout {
    std::vector<engine::Vector3> centreline;  // samples every `step` metres, in driving order
    std::vector<float> yaw;                   // heading at each sample
    std::vector<float> distance;              // cumulative length at each sample
    float length = 0;
    float width = 12;
    std::vector<TrackBend> bends;
    std::vector<TrackCall> calls;            // in driving order; the last has code 13 (stages)
    std::vector<engine::Vector3> waypoints;  // route in driving order (see routeFor)
    engine::Vector3 spawnPosition;
    float spawnYaw = 0;
    engine::Vector3 finishPosition;
    float finishYaw = 0;
    float finishDistance = 0;
    std::vector<engine::Vector3> guidePoints;  // drift circuits
    bool circuit = false;

    /// Position and heading at a distance along the centreline (clamped, or wrapped on a circuit).
    engine::Vector3 pointAt(float d) const;
    float yawAt(float d) const;
    /// The road surface as a ribbon mesh (faces up).
    std::shared_ptr<engine::Mesh> ribbonMesh(const std::string& name) const;
};

/// Sample spacing of the centreline, metres.
inline constexpr float kTrackStep = 2.0f;
/// Distance of a co-driver call before its bend, metres.
inline constexpr float kCallLead = 60.0f;
/// Road length between the spawn point and the start of the first bend section, metres.
inline constexpr float kStartStraight = 80.0f;

/// Grade 0..5 of a bend of radius r.
int bendGrade(float radius);
/// Call code of a bend: left g, right 6 + g.
int callCode(int direction, int grade);
inline constexpr int kFinishCallCode = 13;

TrackLayout generateTrack(const TrackParams& p);

/// The route of a level as the waypoint path stores it, with its start index and the number of
/// checkpoints the car passes (waypoints reached plus the finish line). Forward: driving order,
/// waypoint 0 behind the spawn point. Backwards: the same road listed from the finish end, two
/// extra waypoints beyond the finish, so a backwards route never settles on waypoint 1 before
/// the finish.
struct RouteNodes {
    std::vector<engine::Vector3> nodes;
    int startPoint = 1;
    int checkpointCount = 0;
};
RouteNodes routeFor(const TrackLayout& t, bool backwards);

/// A rally level's reference time: the time of a clean run at `goodSpeedKmh` from the spawn
/// point to the finish line.
float rallyReferenceTime(const TrackLayout& t, float goodSpeedKmh);
/// A drift level's reference (score scale): 2.5 points per second of one lap of the circuit at
/// `lapSpeedKmh`, the time a good run has for drifting before it reaches the finish line.
float driftReferenceScale(const TrackLayout& t, float lapSpeedKmh);

}  // namespace game::content
