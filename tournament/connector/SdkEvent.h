#pragma once
// Multicast event of the tournament facade. The handler list is an immutable snapshot held in an
// atomic shared pointer: subscribing and unsubscribing build a new list and swap it in with a
// compare-and-swap, retried until it succeeds, so they are safe from any thread. Raising reads
// one snapshot and calls its handlers in subscription order; the facade raises on the game thread.
// Raising an event with no subscriber does nothing.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Tolvyn::Tourney::Connector {

using SdkEventToken = std::uint64_t;

template <class... Args>
class SdkEvent {
public:
    using Handler = std::function<void(Args...)>;

    SdkEvent() : list_(std::make_shared<const List>()) {}
    SdkEvent(const SdkEvent&) = delete;
    SdkEvent& operator=(const SdkEvent&) = delete;

    SdkEventToken Subscribe(Handler h) {
        const SdkEventToken token = next_.fetch_add(1) + 1;
        auto fn = std::make_shared<const Handler>(std::move(h));
        std::shared_ptr<const List> old = list_.load();
        for (;;) {
            auto updated = std::make_shared<List>(*old);
            updated->push_back({token, fn});
            if (list_.compare_exchange_weak(old, std::shared_ptr<const List>(std::move(updated)))) break;
        }
        return token;
    }

    /// Removes the handler with this token; an unknown token changes nothing.
    void Unsubscribe(SdkEventToken token) {
        std::shared_ptr<const List> old = list_.load();
        for (;;) {
            auto updated = std::make_shared<List>();
            updated->reserve(old->size());
            for (const auto& e : *old)
                if (e.token != token) updated->push_back(e);
            if (updated->size() == old->size()) return;
            if (list_.compare_exchange_weak(old, std::shared_ptr<const List>(std::move(updated)))) return;
        }
    }

    void Invoke(Args... args) const {
        const std::shared_ptr<const List> snapshot = list_.load();
        for (const auto& e : *snapshot) (*e.fn)(args...);
    }

    std::size_t size() const { return list_.load()->size(); }
    bool empty() const { return size() == 0; }

private:
    struct Entry {
        SdkEventToken token;
        std::shared_ptr<const Handler> fn;
    };
    using List = std::vector<Entry>;
    std::atomic<std::shared_ptr<const List>> list_;
    std::atomic<SdkEventToken> next_{0};
};

}  // namespace Tolvyn::Tourney::Connector
