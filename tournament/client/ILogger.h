#pragma once
// A logger handed to the HTTP adapter. The adapter keeps it for its interface and writes none of
// its own lines to it (those go through Debug).

#include <memory>
#include <string>

namespace Tolvyn::Server {

class ILogger {
public:
    virtual ~ILogger() = default;
    virtual void DebugFormat(const std::string& format, const std::string& args) = 0;
    virtual void ErrorFormat(const std::string& format, const std::string& args) = 0;
    virtual void InfoFormat(const std::string& format, const std::string& args) = 0;
    virtual void WarnFormat(const std::string& format, const std::string& args) = 0;
};

class NullLogger final : public ILogger {
public:
    static const std::shared_ptr<ILogger>& Instance() {
        static const std::shared_ptr<ILogger> instance = std::make_shared<NullLogger>();
        return instance;
    }
    void DebugFormat(const std::string&, const std::string&) override {}
    void ErrorFormat(const std::string&, const std::string&) override {}
    void InfoFormat(const std::string&, const std::string&) override {}
    void WarnFormat(const std::string&, const std::string&) override {}
};

}  // namespace Tolvyn::Server
