/*
 * Runs a server binary as a child process, learns its port from its error output and ends it
 * again. start() spawns the child and polls the error file until a port appears, while also
 * watching for an early exit; stop() sends SIGTERM and polls for the exit status. Both work on the
 * stored process id: a value above zero means a child that still has to be reaped, and both set it
 * to -1 once that is done. A child that outlasts a time limit stays recorded, so the destructor
 * can still kill it.
 */
#include "ServiceProcess.h"
#include "TestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

// POSIX leaves this declaration to the program; it lets the child inherit the caller's
// environment.
extern char** environ;

namespace e2e {

namespace {

using testsupport::slurp;

}  // namespace

ServiceProcess::~ServiceProcess() {
    // SIGKILL cannot be caught, so the blocking wait ends and no zombie is left.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

bool ServiceProcess::start(const std::string& binary, const std::vector<std::string>& args,
                           const std::string& errFile, double capSeconds) {
    std::vector<std::string> all{binary};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back("--listen");
    all.push_back("127.0.0.1:0");
    std::vector<char*> argv;
    // The pointers refer into the strings of all, so the list has to be complete first: a later
    // push_back could move them.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Truncating keeps a port line from an earlier start from being read as this one's.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const int rc = ::posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // The id is unspecified after a failed spawn, and the destructor must not signal it.
        pid_ = -1;
        return false;
    }
    // "listening on http://127.0.0.1:PORT" (or https).
    auto listeningPort = [](const std::string& text) {
        for (const char* prefix : {"listening on http://127.0.0.1:", "listening on https://127.0.0.1:"}) {
            const auto at = text.find(prefix);
            if (at == std::string::npos) continue;
            const std::size_t from = at + std::string(prefix).size();
            std::size_t to = from;
            while (to < text.size() && std::isdigit(static_cast<unsigned char>(text[to]))) ++to;
            // Without a digit after the colon the line is incomplete, and the result stays 0,
            // which the caller reads as "not yet".
            if (to > from) return std::stoi(text.substr(from, to - from));
        }
        return 0;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(capSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (const int found = listeningPort(slurp(errFile))) {
            port_ = found;
            return true;
        }
        int status = 0;
        // This call also reaps the child, so its id must be forgotten: the system may reuse it.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {  // exited during start-up
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

int ServiceProcess::stop(double capSeconds) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(capSeconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            // A child ended by a signal has no exit code and yields -1.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;  // the destructor kills it
}

}  // namespace e2e
