#pragma once
// The running application: its version and names, the platform it runs on, network
// reachability, the frame-rate request, the data directory and quitting. Every value is
// settable (command line, tests).

#include <string>

namespace engine {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, Android, IPhonePlayer };

class Application {
public:
    /// The application's version text (the build's project version unless set).
    static std::string version();
    static void SetVersion(const std::string& v);
    static std::string productName();
    static void SetProductName(const std::string& name);

    static RuntimePlatform platform();
    static void SetPlatform(RuntimePlatform p);
    /// The platform's name: "LinuxPlayer", "WindowsPlayer", "OSXPlayer", "Android", "IPhonePlayer".
    static std::string platformName();
    static bool isMobilePlatform();

    /// Measured from the network interfaces (at most once a second) unless set: an interface
    /// that is up, not loopback and has an address means reachable (a cellular modem
    /// interface, "wwan*", "rmnet*", "ppp*", counts as carrier data, any other as local area).
    static NetworkReachability internetReachability();
    static void SetInternetReachability(NetworkReachability r);
    /// Forgets a set reachability: measured again.
    static void UseMeasuredReachability();

    /// Frames per second the game asks for; -1 (the default) means the platform's default.
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);

    /// The user's data directory: where the store, the logs and the device id live.
    /// Unless set: $XDG_DATA_HOME/rallydrift, else $HOME/.local/share/rallydrift, else
    /// ./rallydrift-data. Not created by reading it.
    static std::string persistentDataPath();
    static void SetPersistentDataPath(const std::string& dir);
    static std::string defaultDataPath();

    /// Running without a window (--headless, tests).
    static bool isHeadless();
    static void SetHeadless(bool headless);

    /// Asks the running engine to quit (OnApplicationQuit, then the main loop ends).
    static void Quit();

    /// Back to the defaults.
    static void Reset();
};

}  // namespace engine
