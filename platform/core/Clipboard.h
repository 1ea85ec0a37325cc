#pragma once
// The system copy buffer. Without a backend the text lives in the process (headless runs and
// tests); the window backend installs functions that reach the desktop's clipboard.

#include <functional>
#include <string>

namespace engine {

class Clipboard {
public:
    using Getter = std::function<std::string()>;
    using Setter = std::function<void(const std::string&)>;

    static std::string text();
    static void SetText(const std::string& text);

    /// Routes text()/SetText() to the system clipboard; empty functions: back to in-process.
    static void SetBackend(Getter get, Setter set);
    /// In-process and empty again.
    static void Reset();
};

}  // namespace engine
