/*
 * Sends each log line to the sink or, without one, to standard error, and also to a file when one
 * is open. The public logging methods all go through write, which reads one shared state. A sink
 * receives the type and the bare message; the prefix is added only for standard error and the
 * file.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace engine {

namespace {
struct LogState {
    bool enabled = true;
    Log::Sink sink;
    std::ofstream file;
};
LogState& state() {
    // Built on first use, so logging also works from the initialisers of other static objects.
    static LogState s;
    return s;
}
const char* prefix(LogType t) {
    switch (t) {
        case LogType::Info:
            return "[info] ";
        case LogType::Warning:
            return "[warning] ";
        case LogType::Error:
            return "[error] ";
        case LogType::Exception:
            return "[exception] ";
    }
    return "";
}
}  // namespace

void Log::write(LogType type, const std::string& message) {
    LogState& s = state();
    // A dropped line reaches neither the sink nor the file.
    if (!s.enabled && type == LogType::Info) return;
    if (s.sink)
        s.sink(type, message);
    else
        std::cerr << prefix(type) << message << '\n';
    if (s.file.is_open()) s.file << prefix(type) << message << '\n' << std::flush;
}

void Log::Info(const std::string& m) {
    write(LogType::Info, m);
}
void Log::Warning(const std::string& m) {
    write(LogType::Warning, m);
}
void Log::Error(const std::string& m) {
    write(LogType::Error, m);
}
void Log::Exception(const std::exception& e, const std::string& where) {
    write(LogType::Exception, where.empty() ? std::string(e.what()) : where + ": " + e.what());
}
void Log::setEnabled(bool on) {
    state().enabled = on;
}
bool Log::enabled() {
    return state().enabled;
}
Log::Sink Log::setSink(Sink sink) {
    // Passing an empty sink brings standard error back.
    Sink old = std::move(state().sink);
    state().sink = std::move(sink);
    return old;
}
void Log::setFile(const std::string& path) {
    LogState& s = state();
    if (s.file.is_open()) s.file.close();
    if (!path.empty()) s.file.open(path, std::ios::app);
}

}  // namespace engine
