#pragma once
// A map that keeps its keys in the order they were first stored, as the screens list tournaments
// in the order the service sent them. Storing a value under a key that is already there replaces
// the value in place (the key keeps its position).

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Tolvyn::Tourney::Connector {

template <class V, class K = std::string>
class OrderedMap {
public:
    using value_type = std::pair<K, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    /// The value under `key`, made (default-constructed, at the end) when absent.
    V& operator[](const K& key) {
        auto it = index_.find(key);
        if (it != index_.end()) return entries_[it->second].second;
        index_.emplace(key, entries_.size());
        entries_.emplace_back(key, V{});
        return entries_.back().second;
    }
    void set(const K& key, V value) { (*this)[key] = std::move(value); }

    V* find(const K& key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    const V* find(const K& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    bool contains(const K& key) const { return index_.count(key) != 0; }

    /// The i-th entry in order.
    value_type& at(std::size_t i) { return entries_.at(i); }
    const value_type& at(std::size_t i) const { return entries_.at(i); }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() {
        entries_.clear();
        index_.clear();
    }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

private:
    std::vector<value_type> entries_;
    std::unordered_map<K, std::size_t> index_;
};

}  // namespace Tolvyn::Tourney::Connector
