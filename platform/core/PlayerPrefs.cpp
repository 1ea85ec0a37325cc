/*
 * Serves typed reads from a map in memory and writes each change through to an optional backing
 * store. One process-wide state holds the map, the store and a record of what the store refused: a
 * set of keys, plus a flag for a refused clear. Setters and deletes change the map first and the
 * store second, so after a failure the map is the truth. retry(), reached from Save(), from a
 * store switch or at exit, then brings the store in line with it.
 */
#include "platform/core/PlayerPrefs.h"

#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/SqlitePrefsStore.h"

namespace engine {

namespace {

struct PrefsState {
    PrefMap values;
    std::unique_ptr<PrefsStore> store;
    std::unordered_set<std::string> unsaved;  // keys whose last change the store refused
    bool clearPending = false;                // a DeleteAll the store refused

    ~PrefsState() {
        // Last chance for refused changes; nothing may be logged this late in the exit.
        if (store && (clearPending || !unsaved.empty())) retry();
    }

    // Writes every refused change again; true when nothing is left.
    bool retry() {
        // The clear goes first and, if it fails again, nothing else is tried: values put before it
        // would be wiped by the later clear.
        if (clearPending) {
            if (!store->eraseAll()) return false;
            clearPending = false;
            unsaved.clear();
            // Every value is put again, not just the unsaved ones, since eraseAll() also removed
            // values the store accepted after the refused clear.
            for (const auto& [k, v] : values)
                if (!store->put(k, v)) unsaved.insert(k);
            return unsaved.empty();
        }
        // Works on a copy, because erasing from the set while looping over it would invalidate the
        // iterator and the key in use.
        std::vector<std::string> keys(unsaved.begin(), unsaved.end());
        for (const std::string& k : keys) {
            auto it = values.find(k);
            // A key missing from memory means its last change was a deletion. A refused Set
            // followed by a refused DeleteKey leaves one entry, retried as an erase.
            const bool ok = it != values.end() ? store->put(k, it->second) : store->erase(k);
            if (ok) unsaved.erase(k);
        }
        return unsaved.empty();
    }
};

PrefsState& st() {
    static PrefsState s;
    return s;
}

void refused(PrefsState& s, const std::string& what, const std::string& key) {
    s.unsaved.insert(key);
    Log::Error("PlayerPrefs: could not " + what + " '" + key + "' in " + s.store->describe() + " (" +
               s.store->lastError() +
               "); the value is kept in memory and written again at "
               "the next Save()");
}

void write(const std::string& key, PrefValue v) {
    PrefsState& s = st();
    // v is moved from here, so the store is given the value that now sits in the map.
    auto it = s.values.insert_or_assign(key, std::move(v)).first;
    if (!s.store) return;
    if (s.store->put(key, it->second)) {
        if (!s.unsaved.empty()) s.unsaved.erase(key);
    } else {
        refused(s, "write", key);
    }
}

template <class T>
const T* find(const std::string& key) {
    const PrefsState& s = st();
    auto it = s.values.find(key);
    // get_if yields null when the key holds another type, which is how the getters fall back to
    // their default. The pointer refers into the map, so use it before the next change.
    return it == s.values.end() ? nullptr : std::get_if<T>(&it->second);
}

}  // namespace

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    const int* v = find<int>(key);
    return v ? *v : defaultValue;
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    const float* v = find<float>(key);
    return v ? *v : defaultValue;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    const std::string* v = find<std::string>(key);
    return v ? *v : defaultValue;
}

void PlayerPrefs::SetInt(const std::string& key, int value) {
    write(key, value);
}
void PlayerPrefs::SetFloat(const std::string& key, float value) {
    write(key, value);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    write(key, value);
}

bool PlayerPrefs::HasKey(const std::string& key) {
    return st().values.count(key) != 0;
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    PrefsState& s = st();
    // A key absent from memory can still be in the store after a refused delete, so such a key is
    // tried again.
    if (s.values.erase(key) == 0 && s.unsaved.count(key) == 0) return;
    if (!s.store) return;
    if (s.store->erase(key)) {
        s.unsaved.erase(key);
    } else {
        refused(s, "delete", key);
    }
}

void PlayerPrefs::DeleteAll() {
    PrefsState& s = st();
    s.values.clear();
    // Single refused changes no longer matter: the clear, done now or left pending, covers them.
    s.unsaved.clear();
    if (!s.store) return;
    if (s.store->eraseAll()) {
        s.clearPending = false;
    } else {
        s.clearPending = true;
        Log::Error("PlayerPrefs: could not delete the values in " + s.store->describe() + " (" +
                   s.store->lastError() + "); retried at the next Save()");
    }
}

bool PlayerPrefs::Save() {
    PrefsState& s = st();
    if (!s.store || (!s.clearPending && s.unsaved.empty())) return true;
    if (s.retry()) {
        Log::Info("PlayerPrefs: every pending change is now written to " + s.store->describe());
        return true;
    }
    Log::Error("PlayerPrefs: " + std::to_string(s.unsaved.size() + (s.clearPending ? 1 : 0)) +
               " change(s) still cannot be written to " + s.store->describe() + " (" + s.store->lastError() +
               ")");
    return false;
}

void PlayerPrefs::UseStore(std::unique_ptr<PrefsStore> store) {
    PrefsState& s = st();
    if (s.store && (s.clearPending || !s.unsaved.empty()) && !Save())
        Log::Error("PlayerPrefs: leaving " + s.store->describe() + " with " +
                   std::to_string(s.unsaved.size()) + " change(s) that could not be written");
    s.unsaved.clear();
    s.clearPending = false;
    s.store.reset();  // closes the old file before the new one is read
    s.values = store ? store->loadAll() : PrefMap{};
    s.store = std::move(store);
}

bool PlayerPrefs::UseFile(const std::string& path) {
    // Closes the old file before Open() runs, even when both paths are the same. If Open() fails,
    // this has already left memory in use, with no values.
    UseStore(nullptr);
    SqlitePrefsStore::OpenResult r = SqlitePrefsStore::Open(path);
    if (!r.store) return false;  // Open logged why; memory is in use
    UseStore(std::move(r.store));
    return true;
}

void PlayerPrefs::UseMemory() {
    UseStore(nullptr);
}

std::string PlayerPrefs::storeDescription() {
    const PrefsState& s = st();
    return s.store ? s.store->describe() : std::string();
}

std::map<std::string, PrefValue> PlayerPrefs::Snapshot() {
    const PrefsState& s = st();
    return {s.values.begin(), s.values.end()};
}

size_t PlayerPrefs::unsavedCount() {
    const PrefsState& s = st();
    // A pending clear counts as one change: a refused DeleteAll followed by refused Sets of two
    // keys gives 3.
    return s.unsaved.size() + (s.clearPending ? 1 : 0);
}

}  // namespace engine
