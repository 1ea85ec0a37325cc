#pragma once
// Stored values: a flat key-value store of integers, floats and strings that survives
// restarts. Reads are served from memory; every Set/Delete is written through to the backing
// store at once, so a value is committed when the call returns.
//
// Backing stores: none (the default; values live in memory only, which is what tests use),
// a SQLite file (UseFile), or any PrefsStore (UseStore). Switching store replaces the values
// in memory with the new store's.
//
// Types are kept: a key holds one type at a time (the last Set decides). Reading a key with
// the getter of another type returns the default, as if the key were absent; HasKey is true
// whatever the type. A write the store refuses (disk full, I/O error) is logged, kept in
// memory, and written again by the next Save().
//
// Game thread only.

#include <map>
#include <memory>
#include <string>

#include "platform/core/PrefsStore.h"

namespace engine {

class PlayerPrefs {
public:
    /// File name of the store inside the data directory.
    static constexpr const char* kFileName = "prefs.sqlite";

    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = {});
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    /// Writes again every change the store refused earlier. True when nothing is left
    /// unwritten (always true for the in-memory store).
    static bool Save();

    /// Uses the SQLite file at `path` (created with its folders when missing; an unreadable
    /// file is moved aside and a fresh one started, see SqlitePrefsStore). Returns false, after
    /// logging why, when no file store could be opened; memory is used then.
    static bool UseFile(const std::string& path);
    /// Back to memory only, with no values.
    static void UseMemory();
    /// Uses `store`, loading its values. A null store means memory only.
    static void UseStore(std::unique_ptr<PrefsStore> store);
    /// Where values are kept: the store's description, empty for memory only.
    static std::string storeDescription();

    /// Every value, ordered by key.
    static std::map<std::string, PrefValue> Snapshot();
    /// Number of changes the store has refused and that wait for Save().
    static size_t unsavedCount();
};

}  // namespace engine
