/*
 * Holds process-wide facts about the running program, such as its version, platform, data folder
 * and frame rate target, in one static state that does not depend on an engine. Most accessors
 * just read or write that state. Network reachability is either a value set by the caller or a
 * measurement of the local interfaces kept for one second, and Quit is passed on to the current
 * engine.
 */
#include "platform/core/Application.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <optional>

#include "platform/core/Engine.h"

#ifndef RALLY_APP_VERSION
#define RALLY_APP_VERSION "0.0.0"
#endif

namespace engine {

namespace {

struct ApplicationState {
    std::string version = RALLY_APP_VERSION;
    std::string productName = "rallydrift";
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    // When set, this value wins and nothing is measured.
    std::optional<NetworkReachability> reachability;
    NetworkReachability measured = NetworkReachability::NotReachable;
    std::optional<std::chrono::steady_clock::time_point> measuredAt;
    int targetFrameRate = -1;
    std::optional<std::string> dataPath;
    bool headless = false;
};
// Built on first call, so it can be used even during static initialisation elsewhere.
ApplicationState& st() {
    static ApplicationState s;
    return s;
}

bool startsWith(const char* s, const char* prefix) {
    // If s is shorter than the prefix, its terminating zero mismatches and ends the loop before
    // reading past it.
    for (; *prefix; ++s, ++prefix)
        if (*s != *prefix) return false;
    return true;
}

// Judges by interfaces that are up, running and not loopback, without contacting any host. A local
// network wins over a carrier: with both "eth0" and "wwan0" active the answer is the local
// network.
NetworkReachability measureReachability() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool lan = false, carrier = false;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // getifaddrs may list an interface without an address, leaving ifa_addr null.
        if (!a->ifa_addr || !a->ifa_name) continue;
        const int family = a->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        const unsigned flags = a->ifa_flags;
        if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK)) continue;
        if (startsWith(a->ifa_name, "wwan") || startsWith(a->ifa_name, "rmnet") ||
            startsWith(a->ifa_name, "ppp"))
            carrier = true;
        else
            lan = true;
    }
    freeifaddrs(list);
    if (lan) return NetworkReachability::ReachableViaLocalAreaNetwork;
    if (carrier) return NetworkReachability::ReachableViaCarrierDataNetwork;
    return NetworkReachability::NotReachable;
}

}  // namespace

std::string Application::version() {
    return st().version;
}
void Application::SetVersion(const std::string& v) {
    st().version = v;
}
std::string Application::productName() {
    return st().productName;
}
void Application::SetProductName(const std::string& name) {
    st().productName = name;
}

RuntimePlatform Application::platform() {
    return st().platform;
}
void Application::SetPlatform(RuntimePlatform p) {
    st().platform = p;
}

std::string Application::platformName() {
    switch (st().platform) {
        case RuntimePlatform::LinuxPlayer:
            return "LinuxPlayer";
        case RuntimePlatform::WindowsPlayer:
            return "WindowsPlayer";
        case RuntimePlatform::OSXPlayer:
            return "OSXPlayer";
        case RuntimePlatform::Android:
            return "Android";
        case RuntimePlatform::IPhonePlayer:
            return "IPhonePlayer";
    }
    // Reached only if the stored value is none of the enumerators.
    return "LinuxPlayer";
}

bool Application::isMobilePlatform() {
    return st().platform == RuntimePlatform::Android || st().platform == RuntimePlatform::IPhonePlayer;
}

NetworkReachability Application::internetReachability() {
    ApplicationState& s = st();
    if (s.reachability) return *s.reachability;
    const auto now = std::chrono::steady_clock::now();
    // Callers may poll every frame, so the interfaces are listed at most once a second. The steady
    // clock keeps this interval right when the system time is changed.
    if (!s.measuredAt || now - *s.measuredAt >= std::chrono::seconds(1)) {
        s.measured = measureReachability();
        s.measuredAt = now;
    }
    return s.measured;
}
void Application::SetInternetReachability(NetworkReachability r) {
    st().reachability = r;
}
// Dropping the time stamp as well makes the next query measure at once instead of returning an
// older result.
void Application::UseMeasuredReachability() {
    st().reachability.reset();
    st().measuredAt.reset();
}

int Application::targetFrameRate() {
    return st().targetFrameRate;
}
void Application::SetTargetFrameRate(int fps) {
    st().targetFrameRate = fps;
}

// A relative XDG_DATA_HOME is ignored. With HOME set to /home/u the result is
// /home/u/.local/share/rallydrift; without either variable the folder is relative to the working
// directory.
std::string Application::defaultDataPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/rallydrift";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.local/share/rallydrift";
    return "rallydrift-data";
}
std::string Application::persistentDataPath() {
    const ApplicationState& s = st();
    return s.dataPath ? *s.dataPath : defaultDataPath();
}
void Application::SetPersistentDataPath(const std::string& dir) {
    st().dataPath = dir;
}

bool Application::isHeadless() {
    return st().headless;
}
void Application::SetHeadless(bool headless) {
    st().headless = headless;
}

// Does nothing when no engine is running.
void Application::Quit() {
    if (Engine* e = Engine::current()) e->Quit();
}

// Restores every setting to its default, including a chosen data folder, the headless flag and a
// fixed reachability.
void Application::Reset() {
    st() = ApplicationState{};
}

}  // namespace engine
