#pragma once
// A picture asset known by name (and the file it comes from, if any). Pixels are loaded by the
// window renderer; the logic only passes textures around and compares them.

#include <memory>
#include <string>

namespace engine {

class Texture {
public:
    Texture() = default;
    explicit Texture(std::string name, std::string path = {}, int width = 0, int height = 0)
        : name(std::move(name)), path(std::move(path)), width(width), height(height) {}

    std::string name;
    std::string path;  // file under the assets folder (empty: made at run time)
    int width = 0;
    int height = 0;
    /// A cube map (six faces), used for sky reflections.
    bool isCubemap = false;
};

}  // namespace engine
