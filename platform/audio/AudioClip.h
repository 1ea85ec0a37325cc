#pragma once
// A sound asset known by name (and file). `length` in seconds; 0 when unknown, in which case a
// source playing it once plays until stopped.

#include <string>

namespace engine {

class AudioClip {
public:
    AudioClip() = default;
    explicit AudioClip(std::string name, float length = 0.0f, std::string path = {})
        : name(std::move(name)), path(std::move(path)), length(length) {}
    std::string name;
    std::string path;
    float length = 0.0f;
};

}  // namespace engine
