#pragma once
// The tourney-server binary as a child process: started on 127.0.0.1 with port 0, its port read
// from the start-up line on standard error, stopped with SIGTERM.

#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

class ServiceProcess {
public:
    ServiceProcess() = default;
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;
    ~ServiceProcess();

    /// Runs `binary` with `args` plus "--listen 127.0.0.1:0"; standard error goes to `errFile`.
    /// True once the service printed the port it listens on (within `capSeconds`).
    bool start(const std::string& binary, const std::vector<std::string>& args, const std::string& errFile,
               double capSeconds = 10.0);
    /// SIGTERM and wait; the exit code (-1 when it did not exit normally within `capSeconds`).
    int stop(double capSeconds = 10.0);
    int port() const { return port_; }
    bool running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace e2e
