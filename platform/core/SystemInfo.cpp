/*
 * Answers what machine this is: device id, model, host name and operating system. Each getter
 * passes its slot in the shared state and a compute function to cached(), which fills an empty
 * slot on first use and returns the stored text afterwards. A setter fills the slot beforehand, so
 * the computation is skipped. The device id is derived from a machine id file when one can be
 * read, and otherwise from a random id kept in the data directory.
 */
#include "platform/core/SystemInfo.h"

#include <openssl/evp.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#include "platform/core/Application.h"
#include "platform/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kDefaultMachineIdFiles = {"/etc/machine-id", "/var/lib/dbus/machine-id"};

struct SystemInfoState {
    // Empty means not asked for and not set yet; a stored empty string still counts as a value.
    std::optional<std::string> id, model, name, os;
    std::vector<std::string> machineIdFiles = kDefaultMachineIdFiles;
};
SystemInfoState& st() {
    static SystemInfoState s;
    return s;
}

std::string trim(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}

// A file that is missing or unreadable gives an empty string, the same as a blank first line, and
// callers treat both as no value.
std::string firstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (in) std::getline(in, line);
    return trim(line);
}

std::string hex(const unsigned char* bytes, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0xf];
    }
    return out;
}

// Accepts just the form hex() gives for 16 bytes: 32 lowercase hex digits.
bool isDeviceId(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Hashes the machine id behind a fixed prefix, so the raw id is not what callers receive. SHA-256
// gives 32 bytes; the first 16 become 32 digits, the same form as a stored id. An empty result
// sends computeId() to the next file.
std::string fromMachineId(const std::string& machineId) {
    const std::string input = "rallydrift device id\n" + machineId;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(input.data(), input.size(), digest, &len, EVP_sha256(), nullptr) != 1 || len < 16)
        return {};
    return hex(digest, 16);
}

// A random id kept in the data directory, created on first use.
std::string storedId() {
    const std::string dir = Application::persistentDataPath();
    const fs::path file = fs::path(dir) / SystemInfo::kDeviceIdFileName;
    const std::string existing = firstLine(file.string());
    if (isDeviceId(existing)) return existing;

    std::random_device rd;
    unsigned char bytes[16];
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(rd() & 0xff);
    const std::string id = hex(bytes, sizeof bytes);

    std::error_code ec;
    fs::create_directories(dir, ec);
    // Written beside the target and then renamed over it, so a process killed midway leaves no
    // half-written id under the real name.
    const fs::path tmp = file.string() + ".tmp";
    bool ok = false;
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << id << '\n';
        // Flushed first, so that a write error such as a full disk shows in the stream state.
        out.flush();
        ok = static_cast<bool>(out);
    }
    if (ok) {
        fs::rename(tmp, file, ec);
        ok = !ec;
    }
    if (!ok) {
        fs::remove(tmp, ec);
        Log::Warning("SystemInfo: could not keep the device id in " + file.string() +
                     "; it will differ at the next start");
    }
    return id;
}

std::string computeId() {
    for (const std::string& path : st().machineIdFiles) {
        const std::string machineId = firstLine(path);
        if (machineId.empty()) continue;
        std::string id = fromMachineId(machineId);
        if (!id.empty()) return id;
    }
    return storedId();
}

std::string computeModel() {
    const std::string product = firstLine("/sys/devices/virtual/dmi/id/product_name");
    const std::string vendor = firstLine("/sys/devices/virtual/dmi/id/sys_vendor");
    if (!product.empty() && !vendor.empty()) return product + " (" + vendor + ")";
    if (!product.empty()) return product;
    if (!vendor.empty()) return vendor;
    utsname u{};
    if (uname(&u) == 0) return std::string(u.sysname) + " " + u.machine;
    return "unknown";
}

std::string computeName() {
    // The last byte is never handed over, so the name stays terminated even when it is cut off.
    char buf[256] = {};
    if (gethostname(buf, sizeof buf - 1) == 0 && buf[0]) return buf;
    return "unknown";
}

std::string computeOs() {
    utsname u{};
    if (uname(&u) == 0) return std::string(u.sysname) + " " + u.release;
    return "unknown";
}

const std::string& cached(std::optional<std::string>& slot, std::string (*compute)()) {
    if (!slot) slot = compute();
    return *slot;
}

}  // namespace

std::string SystemInfo::deviceUniqueIdentifier() {
    return cached(st().id, computeId);
}
std::string SystemInfo::deviceModel() {
    return cached(st().model, computeModel);
}
std::string SystemInfo::deviceName() {
    return cached(st().name, computeName);
}
std::string SystemInfo::operatingSystem() {
    return cached(st().os, computeOs);
}

void SystemInfo::SetDeviceUniqueIdentifier(const std::string& id) {
    st().id = id;
}
void SystemInfo::SetDeviceModel(const std::string& model) {
    st().model = model;
}
void SystemInfo::SetDeviceName(const std::string& name) {
    st().name = name;
}
void SystemInfo::SetOperatingSystem(const std::string& os) {
    st().os = os;
}
void SystemInfo::SetMachineIdFiles(std::vector<std::string> paths) {
    st().machineIdFiles = std::move(paths);
    // The cached id came from the old list or was set by hand; either way it is dropped and
    // computed anew at the next request.
    st().id.reset();
}
void SystemInfo::Reset() {
    st() = SystemInfoState{};
}

}  // namespace engine
