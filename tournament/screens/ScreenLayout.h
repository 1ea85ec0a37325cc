#pragma once
// Screen resources as data: one layout file per resource, read, checked and built here.
//
// A layout file (JSON) describes an element tree. Each element has a "name", optionally
// "active" (default true), a "rect" (layout rectangle), "components" (an object of component
// type to its settings, in the order they are added) and "children". Settings are checked
// against the components' schemas (ScreenSchema.h): references name other elements by their
// path from the layout's root ("" is the root, "Header/Balance" a descendant), colours are
// "#RRGGBB", "#RRGGBBAA" or a palette name with an optional alpha ("accent", "black/0.6"),
// pictures are names from the picture manifest ("coin", "avatars/robot_1").
//
//   "rect": {"anchor": "top-left" | "top" | ... | "stretch" | "stretch-top" | ...,
//            "anchorMin": [x, y], "anchorMax": [x, y], "pivot": [x, y],
//            "pos": [x, y], "size": [w, h], "offsets": [left, bottom, right, top],
//            "scale": s | [x, y], "rotation": degrees}
//
// Sharing: an element may "use" a template ("Kit/PillButton" from assets/ui/Templates/Kit.json, or
// a name from the file's own "templates"), with "with" values for the template's "{{name}}"
// placeholders. The element's own keys are laid over the template's (objects merge key by key),
// and its "children" come after the template's.
//
// Checking happens at build time (rally-uicheck, over every file of assets/ui) and again when a
// layout is registered at run time; a broken file reports "FILE: ELEMENT/PATH: what is wrong".

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class GameObject;
class Transform;
struct Sprite;
}  // namespace engine

namespace Tolvyn::Tourney::UI::Layout {

using Json = nlohmann::ordered_json;

struct LayoutProblem {
    std::string file;
    std::string element;  // path of the element from the root, including the root's name
    std::string message;
    std::string text() const;
};

class LayoutError : public std::runtime_error {
public:
    explicit LayoutError(std::vector<LayoutProblem> problems);
    const std::vector<LayoutProblem>& problems() const { return problems_; }

private:
    std::vector<LayoutProblem> problems_;
};

/// One picture of the manifest: its file (a texture name under the assets folder), size and
/// nine-slice border (left, bottom, right, top).
struct PictureInfo {
    std::string name;
    std::string texture;
    int width = 0;
    int height = 0;
    float border[4] = {0, 0, 0, 0};
};

/// One expanded, checked element.
struct Element {
    std::string name;
    std::string path;  // from the root, the root's name included
    bool active = true;
    Json rect;
    std::vector<std::pair<std::string, Json>> components;
    std::vector<Element> children;
};

struct Document {
    std::string resource;  // "Theme/Portrait/TourneyPanel"
    std::string file;      // where it came from (for messages)
    std::map<std::string, std::string> palette;
    Element root;
};

/// A set of layout files, templates and pictures. Add everything, then Resolve(): every
/// resource is expanded and checked, and all problems of all files are reported together.
class LayoutLibrary {
public:
    /// A resource layout: `resource` is its path ("Theme/Landscape/TourneyItem").
    void AddLayout(const std::string& resource, const std::string& file, const std::string& text);
    /// A template file ("Kit" for Templates/Kit.json).
    void AddTemplates(const std::string& name, const std::string& file, const std::string& text);
    /// The picture manifest (pictures.json: name -> {width, height, border}); textures are named
    /// `texturePrefix` + name.
    void AddPictures(const std::string& file, const std::string& text, const std::string& texturePrefix);
    void AddPicture(PictureInfo p);
    /// Every file of a layout folder: "pictures/pictures.json" is the manifest, "Templates/X.json"
    /// the template file X, every other "A/B/C.json" the resource "A/B/C".
    void AddFolder(const std::string& dir, const std::string& texturePrefix);

    /// Expands and checks every layout; returns the problems (none: every document is usable).
    std::vector<LayoutProblem> Resolve();

    const std::map<std::string, std::shared_ptr<const Document>>& documents() const { return docs_; }
    const std::map<std::string, PictureInfo>& pictures() const { return pictures_; }
    std::shared_ptr<const Document> document(const std::string& resource) const;

private:
    struct Raw {
        std::string file;
        Json json;
        bool parsed = false;
        std::string parseError;
    };
    struct Expanding;
    std::map<std::string, Raw> layouts_;
    std::map<std::string, Raw> templateFiles_;
    std::map<std::string, PictureInfo> pictures_;
    std::vector<LayoutProblem> pictureProblems_;
    std::map<std::string, std::shared_ptr<const Document>> docs_;
};

/// Builds the element tree of a checked document under `parent`; returns the root object.
/// Pictures are taken from `pictures` (sprites made once per picture and shared).
engine::GameObject* Build(const Document& doc, engine::Transform* parent,
                          const std::map<std::string, PictureInfo>& pictures);

/// Reads, checks and registers every layout of a folder as a prefab under its resource path
/// (replacing what was registered there). Files with problems are not registered; the problems
/// are returned through `problems`. The library stays alive as long as the prefabs.
std::shared_ptr<LayoutLibrary> RegisterLayoutFolder(const std::string& dir,
                                                    std::vector<LayoutProblem>* problems = nullptr);

/// The sprite of a manifest picture (shared: one per picture name and process).
std::shared_ptr<engine::Sprite> PictureSprite(const PictureInfo& p);

}  // namespace Tolvyn::Tourney::UI::Layout
