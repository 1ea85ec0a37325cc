/*
 * Whole-file reads and writes, shell runs and self-deleting temporary folders for tests. A run
 * sends both output streams to files in the caller's folder, then reads them back once the shell
 * has returned.
 */
#include "TestSupport.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace testsupport {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

ProcessRun runCommand(const std::string& command, const fs::path& scratch) {
    const fs::path out = scratch / "run.out", err = scratch / "run.err";
    const std::string cmd = command + " >'" + out.string() + "' 2>'" + err.string() + "' </dev/null";
    const int rc = std::system(cmd.c_str());
    ProcessRun r;
    // std::system returns a wait status, not an exit code. A command ending with exit 3 gives 3; a
    // signal death of the shell or a failed start gives -1.
    r.exitCode = rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

ScratchDir::ScratchDir(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    // mkdtemp writes the chosen name over the X characters, so it needs a writable,
    // null-terminated buffer.
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw std::runtime_error("cannot make a scratch folder for " + prefix);
    path_ = buf.data();
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

}  // namespace testsupport
