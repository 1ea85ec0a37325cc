#pragma once
// What the device says about itself. Each value is read from the system on first use and may
// be set (tests, or a platform backend that knows better).
//
// deviceUniqueIdentifier: 32 lower-case hex digits, stable per machine and per application:
// a SHA-256 of the machine id (/etc/machine-id, else /var/lib/dbus/machine-id) with an
// application-specific prefix, so the raw machine id never leaves the device. Without a
// machine id, a random id is generated once and kept in the data directory
// (Application::persistentDataPath() / "device-id").

#include <string>
#include <vector>

namespace engine {

class SystemInfo {
public:
    static constexpr const char* kDeviceIdFileName = "device-id";

    static std::string deviceUniqueIdentifier();
    /// Maker and model, e.g. "ThinkPad T14 (LENOVO)"; "Linux x86_64" when the firmware says nothing.
    static std::string deviceModel();
    /// The device's name (host name).
    static std::string deviceName();
    /// Operating system and version, e.g. "Linux 6.1.0-18-amd64".
    static std::string operatingSystem();

    static void SetDeviceUniqueIdentifier(const std::string& id);
    static void SetDeviceModel(const std::string& model);
    static void SetDeviceName(const std::string& name);
    static void SetOperatingSystem(const std::string& os);
    /// Files read for the machine id, first readable non-empty one wins (tests).
    static void SetMachineIdFiles(std::vector<std::string> paths);

    /// Forgets set and computed values: they are read from the system again on next use.
    static void Reset();
};

}  // namespace engine
