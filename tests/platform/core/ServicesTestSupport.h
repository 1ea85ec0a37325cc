#pragma once
// Helpers of the device-service tests: a fresh temporary folder and a capture of log lines.

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

namespace servicestest {

/// A new empty folder under the system's temporary folder, removed with its contents.
class TempDir {
public:
    TempDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "rally-services-XXXXXX").string();
        if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
        path_ = templ;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

/// Collects every engine log line while alive.
class LogCapture {
public:
    struct Line {
        engine::LogType type;
        std::string text;
    };
    LogCapture() {
        wasEnabled_ = engine::Log::enabled();
        engine::Log::setEnabled(true);
        previous_ = engine::Log::setSink([this](engine::LogType t, const std::string& m) {
            lines.push_back({t, m});
        });
    }
    ~LogCapture() {
        engine::Log::setSink(std::move(previous_));
        engine::Log::setEnabled(wasEnabled_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    size_t count(engine::LogType t) const {
        size_t n = 0;
        for (const auto& l : lines) n += l.type == t ? 1 : 0;
        return n;
    }
    std::vector<Line> lines;

private:
    engine::Log::Sink previous_;
    bool wasEnabled_ = true;
};

}  // namespace servicestest
