#pragma once
// The backing store behind PlayerPrefs. PlayerPrefs keeps every value in memory and writes
// each change through to the store at once; the store is read only when it is put in use.
//
// Contract: put/erase/eraseAll return true once the change is committed (it survives the
// process being killed from then on) and false on failure, with the reason in lastError().
// Called on the game thread only.

#include <string>
#include <unordered_map>
#include <variant>

namespace engine {

/// A stored value keeps its type: integer, float or string.
using PrefValue = std::variant<int, float, std::string>;
using PrefMap = std::unordered_map<std::string, PrefValue>;

class PrefsStore {
public:
    virtual ~PrefsStore() = default;
    /// Where the values live, for log lines (a file path).
    virtual std::string describe() const = 0;
    /// Every stored value; called once, when PlayerPrefs starts using the store.
    virtual PrefMap loadAll() = 0;
    virtual bool put(const std::string& key, const PrefValue& value) = 0;
    virtual bool erase(const std::string& key) = 0;
    virtual bool eraseAll() = 0;
    virtual std::string lastError() const = 0;
};

}  // namespace engine
