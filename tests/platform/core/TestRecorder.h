#pragma once
// A component that records its callbacks into a shared journal, for lifecycle tests.

#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace enginetest {

struct Journal {
    std::vector<std::string> lines;
    void add(const std::string& s) { lines.push_back(s); }
    size_t count(const std::string& s) const {
        size_t n = 0;
        for (auto& l : lines) n += l == s ? 1 : 0;
        return n;
    }
    bool has(const std::string& s) const { return count(s) > 0; }
    long indexOf(const std::string& s) const {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == s) return static_cast<long>(i);
        return -1;
    }
};

class Recorder : public engine::Component {
public:
    Journal* journal = nullptr;
    std::string id;
    bool recordFrames = false;

    void Awake() override { log("Awake"); }
    void OnEnable() override { log("OnEnable"); }
    void Start() override { log("Start"); }
    void FixedUpdate() override {
        if (recordFrames) log("FixedUpdate");
    }
    void Update() override {
        if (recordFrames) log("Update");
    }
    void LateUpdate() override {
        if (recordFrames) log("LateUpdate");
    }
    void OnDisable() override { log("OnDisable"); }
    void OnDestroy() override { log("OnDestroy"); }
    void OnApplicationPause(bool p) override { log(p ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { log("Quit"); }

private:
    void log(const std::string& what) {
        if (journal) journal->add(id + "." + what);
    }
};

/// Creates an object with a Recorder inside a build scope, so the settings are in place
/// before Awake (as scene builders do).
inline Recorder* makeRecorder(Journal& j, const std::string& id, engine::Transform* parent = nullptr,
                              bool frames = false) {
    engine::BuildScope scope;
    auto* go = engine::GameObject::Create(id, parent);
    auto* r = go->AddComponent<Recorder>();
    r->journal = &j;
    r->id = id;
    r->recordFrames = frames;
    return r;
}

}  // namespace enginetest
