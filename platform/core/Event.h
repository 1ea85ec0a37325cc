#pragma once
// Multicast event with subscribe/unsubscribe by token. Safe against handlers that
// subscribe or unsubscribe while the event is being raised.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

using EventToken = uint64_t;

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    EventToken Subscribe(Handler h) {
        const EventToken t = ++lastToken_;
        handlers_.push_back({t, std::make_shared<Handler>(std::move(h))});
        return t;
    }
    /// Removes the handler with this token; unknown tokens are ignored.
    void Unsubscribe(EventToken t) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
            if (it->token == t) {
                handlers_.erase(it);
                return;
            }
    }
    void Clear() { handlers_.clear(); }
    bool empty() const { return handlers_.empty(); }
    size_t size() const { return handlers_.size(); }

    /// Calls every handler subscribed when the call starts, in subscription order; a handler
    /// removed by an earlier one in the same call is skipped.
    void Invoke(Args... args) const {
        if (handlers_.empty()) return;
        auto snapshot = handlers_;
        for (const auto& e : snapshot) {
            if (!contains(e.token)) continue;
            (*e.fn)(args...);
        }
    }
    void operator()(Args... args) const { Invoke(std::forward<Args>(args)...); }

private:
    struct Entry {
        EventToken token;
        std::shared_ptr<Handler> fn;
    };
    bool contains(EventToken t) const {
        for (const auto& e : handlers_)
            if (e.token == t) return true;
        return false;
    }
    std::vector<Entry> handlers_;
    EventToken lastToken_ = 0;
};

}  // namespace engine
