#pragma once
// Helpers the test suites share: reading and writing whole files, running a command as a user
// would from a shell, and scratch folders that clean up after themselves.

#include <filesystem>
#include <string>

namespace testsupport {

/// The whole file as bytes ("" when it cannot be read).
std::string slurp(const std::filesystem::path& path);
/// Replaces the file with `text`.
void writeFile(const std::filesystem::path& path, const std::string& text);

/// What a finished command left: its exit code (-1 when it did not exit normally) and what it
/// wrote to standard output and standard error.
struct ProcessRun {
    int exitCode = -1;
    std::string out, err;
};

/// Runs `command` through /bin/sh with standard input from /dev/null; its two outputs go through
/// files in `scratch` (which must exist).
ProcessRun runCommand(const std::string& command, const std::filesystem::path& scratch);

/// A new empty folder under the system's temporary folder, removed with everything in it when the
/// object goes away.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& prefix);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace testsupport
