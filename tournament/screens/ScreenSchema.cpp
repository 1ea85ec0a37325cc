/*
 * Holds the table that says which component types a layout may name, which settings each accepts
 * and how a checked setting reaches the live component. The table is filled on the first call of
 * SchemaRegistry::Instance(), engine and toolkit types first and screen types after them, and is
 * read-only from then on. Lookups go by exact name or C++ type and give null for anything
 * undeclared, so a caller must test the result. Each declaration ties a key of the layout files to
 * a member pointer or a small setter lambda, and the helper templates declare the settings that
 * several types have in common.
 */
#include "tournament/screens/ScreenSchema.h"

#include <algorithm>

#include "platform/ui/AspectRatioFitter.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "ui/toolkit/AutoScaler.h"
#include "ui/toolkit/Rotate.h"
#include "ui/toolkit/SafeAreaFit.h"
#include "ui/toolkit/SetAspectRatio.h"
#include "ui/toolkit/UIParticleSystem.h"

namespace Tolvyn::Tourney::UI::Layout {

// Exact, case-sensitive search that returns the first match, or null for an unknown setting. It
// looks in this schema's own list and does not go on to `bases`, which is why Image and Text
// declare the Graphic settings themselves. The pointer refers to an element of `fields`, so don't
// keep it across a change to that list.
const FieldSpec* ComponentSchema::field(const std::string& n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

// Works like field(), over the methods declared for this type: null when the name is unknown, and
// bases are not searched.
const MethodSpec* ComponentSchema::method(const std::string& n) const {
    for (const auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

// The lambda fills a local registry and returns it into a function-local static, so the work is
// done once, on first use, and C++ makes concurrent first calls wait for it. The declaring
// functions must use the registry they are given: calling Instance() from inside them would
// re-enter the initialisation, which is undefined behaviour.
const SchemaRegistry& SchemaRegistry::Instance() {
    static const SchemaRegistry r = [] {
        SchemaRegistry reg;
        // Engine types go in first. Since both find() overloads stop at the first match, an engine
        // schema would win over a screen schema declared later under the same name.
        DeclareEngineSchemas(reg);
        DeclareScreenSchemas(reg);
        return reg;
    }();
    return r;
}

// The schema is held by pointer, so the address returned belongs to the schema itself and not to a
// slot of the list. Null means that no component of that name was declared.
const ComponentSchema* SchemaRegistry::find(const std::string& name) const {
    for (const auto& s : schemas)
        if (s->name == name) return s.get();
    return nullptr;
}

// Matches the exact type given at declaration. A subclass is not found through its base class;
// relations between types are known by name, through isA().
const ComponentSchema* SchemaRegistry::find(std::type_index type) const {
    for (const auto& s : schemas)
        if (s->type == type) return s.get();
    return nullptr;
}

// Walks up the declared bases, depth first. isA("Image", "Graphic") finds the Image schema, tries
// its base "Graphic" and succeeds on the name comparison; isA("Graphic", "Image") runs out of
// bases and is false. The bases must not form a cycle, or the recursion would not end.
bool SchemaRegistry::isA(const std::string& type, const std::string& base) const {
    // Compared before the lookup, so a name counts as itself even when no schema is declared for
    // it.
    if (type == base) return true;
    const ComponentSchema* s = find(type);
    if (!s) return false;
    return std::any_of(s->bases.begin(), s->bases.end(), [&](const std::string& b) { return isA(b, base); });
}

// Sorts a copy of the names; the registry keeps its order of declaration, on which the first-match
// lookups depend.
std::vector<std::string> SchemaRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& s : schemas) out.push_back(s->name);
    std::sort(out.begin(), out.end());
    return out;
}

namespace {

using engine::TextAnchor;

// One table for both the childAlignment of layout groups and the alignment of Text, so the two
// accept the same words. It is static, so the returned reference stays valid after the call.
const std::vector<std::pair<std::string, TextAnchor>>& anchors() {
    static const std::vector<std::pair<std::string, TextAnchor>> a = {
        {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
        {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
        {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
        {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
        {"LowerRight", TextAnchor::LowerRight},
    };
    return a;
}

// Returns an empty string for an acceptable value, otherwise a message phrased to follow the name
// of the setting. [10, 20, 30] fails on its length and [1, 2, 3, "4"] on its last entry.
std::string paddingProblem(const Json& v, const CheckContext&) {
    if (v.is_number()) return {};
    if (v.is_array() && v.size() == 4 &&
        std::all_of(v.begin(), v.end(), [](const Json& x) { return x.is_number(); }))
        return {};
    return "is a number or four numbers (left, bottom, right, top)";
}

// Expects a value that paddingProblem accepted: a shorter array would be indexed out of range,
// which is undefined for a const JSON array, and a non-number would make get<float>() throw.
engine::RectOffset paddingOf(const Json& v) {
    if (v.is_number()) {
        const float p = v.get<float>();
        return {p, p, p, p};
    }
    // The file order is left, bottom, right, top, while the offset is filled as left, right, top,
    // bottom, hence the indices 0, 2, 3, 1. For example [1, 2, 3, 4] becomes {1, 3, 4, 2}.
    return {v[0].get<float>(), v[2].get<float>(), v[3].get<float>(), v[1].get<float>()};
}

// Settings common to the vertical, horizontal and grid groups. They are written straight into
// public members, with no setter called. The handle `s` is passed by value, and the grid goes on
// adding to the same schema through its own copy. The `template` keyword is needed because the
// type of `s` depends on T.
template <class T>
void layoutGroupFields(SchemaOf<T> s) {
    s.custom("padding", paddingProblem, [](T& g, const Json& v, BuildContext&) { g.padding = paddingOf(v); })
        .field("spacing", &T::spacing)
        .template enumField<TextAnchor>("childAlignment", &T::childAlignment, anchors())
        .field("childControlWidth", &T::childControlWidth)
        .field("childControlHeight", &T::childControlHeight)
        .field("childForceExpandWidth", &T::childForceExpandWidth)
        .field("childForceExpandHeight", &T::childForceExpandHeight)
        .field("reverseArrangement", &T::reverseArrangement);
}

// Used for Graphic itself and again for Image and Text. These go through setters of T, so a new
// graphic type needs setColor and setRaycastTarget to use this helper.
template <class T>
void graphicFields(SchemaOf<T> s) {
    s.template prop<engine::Color>("colour", [](T& g, engine::Color c) {
         g.setColor(c);
     }).template prop<bool>("raycastTarget", [](T& g, bool on) { g.setRaycastTarget(on); });
}

// Common to Button, Toggle, Slider and InputField. The target is typed as a Graphic, the base that
// both Image and Text declare, so the reference is not tied to one of them.
template <class T>
void selectableFields(SchemaOf<T> s) {
    s.template prop<bool>("interactable", [](T& b, bool on) {
         b.setInteractable(on);
     }).template prop<engine::Graphic*>("targetGraphic", [](T& b, engine::Graphic* g) {
        b.setTargetGraphic(g);
    });
}

}  // namespace

// Appends one schema per type to `r`. The quoted names are the vocabulary of the layout files:
// renaming a C++ member leaves existing layouts valid as long as its string stays, whereas
// changing a string breaks every layout that uses it.
void DeclareEngineSchemas(SchemaRegistry& r) {
    using namespace engine;
    {
        // Every element has one; references to it need no entry in "components".
        auto s = Declare<RectTransform>(r, "RectTransform");
        // back() is the schema that Declare has just appended. This line must directly follow its
        // Declare, since another declaration in between would make it clear the wrong entry.
        r.schemas.back()->add = nullptr;
        (void)s;
    }
    {
        auto s = Declare<Graphic>(r, "Graphic");
        // Cleared as for RectTransform: this entry serves as the base that Image and Text name and
        // as the type behind references such as targetGraphic.
        r.schemas.back()->add = nullptr;
        graphicFields(s);
    }
    {
        auto s = Declare<Image>(r, "Image", {"Graphic"});
        // Repeated here although the base is named, because field() on the Image schema would not
        // find "colour" or "raycastTarget" in the Graphic schema.
        graphicFields(s);
        s.prop<std::shared_ptr<Sprite>>(
             "sprite", [](Image& i, std::shared_ptr<Sprite> p) { i.setSprite(std::move(p)); })
            .enumProp<Image::Type>("type",
                                   {{"Simple", Image::Type::Simple},
                                    {"Sliced", Image::Type::Sliced},
                                    {"Tiled", Image::Type::Tiled},
                                    {"Filled", Image::Type::Filled}},
                                   [](Image& i, Image::Type t) { i.setType(t); })
            .prop<bool>("preserveAspect", [](Image& i, bool on) { i.setPreserveAspect(on); })
            .prop<float>("fillAmount", [](Image& i, float f) { i.setFillAmount(f); })
            .enumProp<Image::FillMethod>("fillMethod",
                                         {{"Horizontal", Image::FillMethod::Horizontal},
                                          {"Vertical", Image::FillMethod::Vertical},
                                          {"Radial90", Image::FillMethod::Radial90},
                                          {"Radial180", Image::FillMethod::Radial180},
                                          {"Radial360", Image::FillMethod::Radial360}},
                                         [](Image& i, Image::FillMethod m) { i.setFillMethod(m); })
            .prop<int>("fillOrigin", [](Image& i, int o) { i.setFillOrigin(o); });
    }
    {
        auto s = Declare<Text>(r, "Text", {"Graphic"});
        graphicFields(s);
        // Several keys are shorter than the setter they drive: "style" sets the font style,
        // "richText" the rich-text support, "bestFit" the resizing, and "minSize" and "maxSize"
        // the limits of that resizing.
        s.prop<std::string>("text", [](Text& t, std::string v) { t.setText(std::move(v)); })
            .prop<int>("fontSize", [](Text& t, int v) { t.setFontSize(v); })
            .prop<std::string>("font", [](Text& t, std::string v) { t.setFont(std::move(v)); })
            .enumProp<FontStyle>("style",
                                 {{"Normal", FontStyle::Normal},
                                  {"Bold", FontStyle::Bold},
                                  {"Italic", FontStyle::Italic},
                                  {"BoldAndItalic", FontStyle::BoldAndItalic}},
                                 [](Text& t, FontStyle f) { t.setFontStyle(f); })
            .enumProp<TextAnchor>("alignment", anchors(), [](Text& t, TextAnchor a) { t.setAlignment(a); })
            .prop<float>("lineSpacing", [](Text& t, float v) { t.setLineSpacing(v); })
            .prop<bool>("richText", [](Text& t, bool on) { t.setSupportRichText(on); })
            .prop<bool>("bestFit", [](Text& t, bool on) { t.setResizeTextForBestFit(on); })
            .prop<int>("minSize", [](Text& t, int v) { t.setResizeTextMinSize(v); })
            .prop<int>("maxSize", [](Text& t, int v) { t.setResizeTextMaxSize(v); })
            .prop<bool>("wrap", [](Text& t, bool on) {
                // Both cases are set explicitly, so "wrap": false selects Overflow and does not
                // merely leave the component's default. Vertical overflow is not touched.
                t.setHorizontalOverflow(on ? HorizontalWrapMode::Wrap : HorizontalWrapMode::Overflow);
            });
    }
    {
        auto s = Declare<Button>(r, "Button");
        selectableFields(s);
        // Event handlers share one shape that takes a string. A click carries no value, so the
        // handler gets an empty one. The inner lambda captures `h` by value because the parameter
        // is gone once this call returns, while the subscription lives on.
        s.calls("onClick", [](Button& b, std::function<void(const std::string&)> h) {
             b.onClick().Subscribe([h] { h(std::string()); });
         }).action("Press", [](Button& b) { b.Press(); });
    }
    {
        Declare<ToggleGroup>(r, "ToggleGroup").prop<bool>("allowSwitchOff", [](ToggleGroup& g, bool on) {
            g.setAllowSwitchOff(on);
        });
    }
    {
        auto s = Declare<Toggle>(r, "Toggle");
        selectableFields(s);
        // Sets the initial state through the setter that does not notify, so applying a layout
        // does not run onValueChanged handlers. The SetIsOn method declared below binds the
        // ordinary setter instead.
        s.prop<bool>("isOn", [](Toggle& t, bool on) { t.SetIsOnWithoutNotify(on); })
            .prop<ToggleGroup*>("group", [](Toggle& t, ToggleGroup* g) { t.setGroup(g); })
            .prop<Graphic*>("graphic", [](Toggle& t, Graphic* g) { t.setGraphic(g); })
            .calls(
                "onValueChanged",
                [](Toggle& t, std::function<void(const std::string&)> h) {
                    // The new state travels as the text "true" or "false", and the Bool kind given
                    // below declares that to whoever connects a method. Change the two together.
                    t.onValueChanged().Subscribe([h](bool on) { h(on ? "true" : "false"); });
                },
                static_cast<int>(MethodSpec::Arg::Bool))
            .method("SetIsOn", &Toggle::setIsOn);
    }
    {
        // The value is set without raising onValueChanged; the screen reads it when it opens.
        auto s = Declare<Slider>(r, "Slider");
        selectableFields(s);
        s.prop<float>("minValue", [](Slider& sl, float v) { sl.setMinValue(v); })
            .prop<float>("maxValue", [](Slider& sl, float v) { sl.setMaxValue(v); })
            .prop<bool>("wholeNumbers", [](Slider& sl, bool on) { sl.setWholeNumbers(on); })
            .prop<float>("value", [](Slider& sl, float v) { sl.SetValueWithoutNotify(v); })
            .prop<RectTransform*>("fillRect", [](Slider& sl, RectTransform* rt) { sl.setFillRect(rt); })
            .prop<RectTransform*>("handleRect", [](Slider& sl, RectTransform* rt) { sl.setHandleRect(rt); })
            .calls("onValueChanged", [](Slider& sl, std::function<void(const std::string&)> h) {
                // The float is dropped and the handler gets an empty string; accordingly no
                // argument kind is declared, unlike for Toggle. A handler that needs the position
                // has to read it from the slider.
                sl.onValueChanged().Subscribe([h](float) { h(std::string()); });
            });
    }
    {
        auto s = Declare<InputField>(r, "InputField");
        selectableFields(s);
        // Initial text is set without notifying, as with the toggle's state, so prefilled input
        // does not look like typing to the onValueChanged handlers.
        s.prop<std::string>("text", [](InputField& f, std::string v) { f.SetTextWithoutNotify(v); })
            .prop<int>("characterLimit", [](InputField& f, int n) { f.setCharacterLimit(n); })
            .enumProp<InputField::ContentType>(
                "contentType",
                {{"Standard", InputField::ContentType::Standard},
                 {"Alphanumeric", InputField::ContentType::Alphanumeric},
                 {"Name", InputField::ContentType::Name},
                 {"IntegerNumber", InputField::ContentType::IntegerNumber},
                 {"EmailAddress", InputField::ContentType::EmailAddress},
                 {"Password", InputField::ContentType::Password}},
                [](InputField& f, InputField::ContentType t) { f.setContentType(t); })
            .prop<Text*>("textComponent", [](InputField& f, Text* t) { f.setTextComponent(t); })
            .prop<Graphic*>("placeholder", [](InputField& f, Graphic* g) { f.setPlaceholder(g); })
            .calls(
                "onEndEdit",
                [](InputField& f, std::function<void(const std::string&)> h) {
                    // The text is handed on unchanged, which matches the Text kind declared for
                    // this event and for onValueChanged below.
                    f.onEndEdit().Subscribe([h](const std::string& t) { h(t); });
                },
                static_cast<int>(MethodSpec::Arg::Text))
            .calls(
                "onValueChanged",
                [](InputField& f, std::function<void(const std::string&)> h) {
                    f.onValueChanged().Subscribe([h](const std::string& t) { h(t); });
                },
                static_cast<int>(MethodSpec::Arg::Text));
    }
    {
        // Content and viewport are references to the RectTransforms of other elements, so they
        // take the path of an element and need no particular component on it.
        Declare<ScrollRect>(r, "ScrollRect")
            .prop<RectTransform*>("content", [](ScrollRect& s, RectTransform* c) { s.setContent(c); })
            .prop<RectTransform*>("viewport", [](ScrollRect& s, RectTransform* v) { s.setViewport(v); })
            .prop<bool>("horizontal", [](ScrollRect& s, bool on) { s.setHorizontal(on); })
            .prop<bool>("vertical", [](ScrollRect& s, bool on) { s.setVertical(on); })
            .enumProp<ScrollRect::MovementType>(
                "movement",
                {{"Unrestricted", ScrollRect::MovementType::Unrestricted},
                 {"Elastic", ScrollRect::MovementType::Elastic},
                 {"Clamped", ScrollRect::MovementType::Clamped}},
                [](ScrollRect& s, ScrollRect::MovementType m) { s.setMovementType(m); })
            .prop<bool>("inertia", [](ScrollRect& s, bool on) { s.setInertia(on); });
    }
    // Has no settings of its own: naming the component is all a layout can do with it.
    Declare<RectMask2D>(r, "RectMask2D");
    Declare<CanvasGroup>(r, "CanvasGroup")
        .prop<float>("alpha", [](CanvasGroup& g, float a) { g.setAlpha(a); })
        .prop<bool>("interactable", [](CanvasGroup& g, bool on) { g.setInteractable(on); })
        .prop<bool>("blocksRaycasts", [](CanvasGroup& g, bool on) { g.setBlocksRaycasts(on); });
    layoutGroupFields(Declare<VerticalLayoutGroup>(r, "VerticalLayoutGroup"));
    layoutGroupFields(Declare<HorizontalLayoutGroup>(r, "HorizontalLayoutGroup"));
    {
        auto s = Declare<GridLayoutGroup>(r, "GridLayoutGroup");
        layoutGroupFields(s);
        // Adds to the shared group settings declared just above. The grid therefore has both
        // "spacing" and "gridSpacing", two separate members, and a layout must name the one it
        // means.
        s.field("cellSize", &GridLayoutGroup::cellSize)
            .field("gridSpacing", &GridLayoutGroup::gridSpacing)
            .enumField("constraint", &GridLayoutGroup::constraint,
                       {{"Flexible", GridLayoutGroup::Constraint::Flexible},
                        {"FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount},
                        {"FixedRowCount", GridLayoutGroup::Constraint::FixedRowCount}})
            .field("constraintCount", &GridLayoutGroup::constraintCount)
            .enumField("startAxis", &GridLayoutGroup::startAxis,
                       {{"Horizontal", GridLayoutGroup::StartAxis::Horizontal},
                        {"Vertical", GridLayoutGroup::StartAxis::Vertical}});
    }
    Declare<LayoutElement>(r, "LayoutElement")
        .field("ignoreLayout", &LayoutElement::ignoreLayout)
        .field("minWidth", &LayoutElement::minWidth)
        .field("minHeight", &LayoutElement::minHeight)
        .field("preferredWidth", &LayoutElement::preferredWidth)
        .field("preferredHeight", &LayoutElement::preferredHeight)
        .field("flexibleWidth", &LayoutElement::flexibleWidth)
        .field("flexibleHeight", &LayoutElement::flexibleHeight);
    {
        // Listed once so that both axes accept the same words and a new mode becomes available to
        // both together.
        const std::vector<std::pair<std::string, ContentSizeFitter::FitMode>> modes = {
            {"Unconstrained", ContentSizeFitter::FitMode::Unconstrained},
            {"MinSize", ContentSizeFitter::FitMode::MinSize},
            {"PreferredSize", ContentSizeFitter::FitMode::PreferredSize}};
        Declare<ContentSizeFitter>(r, "ContentSizeFitter")
            .enumField("horizontalFit", &ContentSizeFitter::horizontalFit, modes)
            .enumField("verticalFit", &ContentSizeFitter::verticalFit, modes);
    }
    // Unlike the size fitter above, mode and ratio go through setters and are not written into
    // members.
    Declare<AspectRatioFitter>(r, "AspectRatioFitter")
        .enumProp<AspectRatioFitter::AspectMode>(
            "mode",
            {{"None", AspectRatioFitter::AspectMode::None},
             {"WidthControlsHeight", AspectRatioFitter::AspectMode::WidthControlsHeight},
             {"HeightControlsWidth", AspectRatioFitter::AspectMode::HeightControlsWidth},
             {"FitInParent", AspectRatioFitter::AspectMode::FitInParent},
             {"EnvelopeParent", AspectRatioFitter::AspectMode::EnvelopeParent}},
            [](AspectRatioFitter& f, AspectRatioFitter::AspectMode m) { f.setAspectMode(m); })
        .prop<float>("ratio", [](AspectRatioFitter& f, float v) { f.setAspectRatio(v); });

    // Toolkit parts.
    using namespace Tolvyn::UI;
    Declare<SafeAreaFit>(r, "SafeAreaFit");
    Declare<Rotate>(r, "Rotate").field("speed", &Rotate::speed);
    // The string given to needs() has to be the schema name declared above, letter for letter,
    // since schemas are looked up by exact name.
    Declare<SetAspectRatio>(r, "SetAspectRatio")
        .field("image", &SetAspectRatio::image)
        .field("fitter", &SetAspectRatio::fitter)
        .needs("AspectRatioFitter");
    Declare<AutoScaler>(r, "AutoScaler")
        .field("minScale", &AutoScaler::minScale)
        .field("maxScale", &AutoScaler::maxScale)
        .field("minResolution", &AutoScaler::minResolution)
        .field("maxResolution", &AutoScaler::maxResolution)
        .field("FitWithSafeArea", &AutoScaler::FitWithSafeArea);
    // These keys are capitalised like the members they fill. Names are compared exactly, so
    // "duration" would find no field where "Duration" does. Play and Stop are declared as methods
    // and are looked up through method(), not field().
    Declare<UIParticleSystem>(r, "UIParticleSystem")
        .field("Particle", &UIParticleSystem::Particle)
        .field("Duration", &UIParticleSystem::Duration)
        .field("Looping", &UIParticleSystem::Looping)
        .field("Lifetime", &UIParticleSystem::Lifetime)
        .field("Speed", &UIParticleSystem::Speed)
        .field("Size", &UIParticleSystem::Size)
        .field("PlayOnAwake", &UIParticleSystem::PlayOnAwake)
        .field("Gravity", &UIParticleSystem::Gravity)
        .field("EmissionsPerSecond", &UIParticleSystem::EmissionsPerSecond)
        .field("EmissionDirection", &UIParticleSystem::EmissionDirection)
        .field("EmissionAngle", &UIParticleSystem::EmissionAngle)
        .method("Play", &UIParticleSystem::Play)
        .method("Stop", &UIParticleSystem::Stop);
}

}  // namespace Tolvyn::Tourney::UI::Layout
