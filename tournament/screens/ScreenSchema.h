#pragma once
// What a screen layout file may say about components: for every component type a layout can add
// (engine elements, toolkit parts, the screens' own components), its name, how it is added, the
// settings it takes with the kind of value each needs, and the operations a button, toggle or
// input field of the layout may call on it. The layout loader checks files against this table
// and builds objects through it, so a file that names a setting no component has, or a
// reference to an element without the right component, is refused with its element path.
//
// The table is built once (SchemaRegistry::Instance) and is read-only afterwards.

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
struct Sprite;
}

namespace Tolvyn::Tourney::UI::Layout {

using Json = nlohmann::ordered_json;

enum class FieldKind {
    Bool,
    Int,
    Float,
    Text,
    TextList,
    IntList,
    Colour,
    Vec2,
    Vec3,
    Sprite,
    Enum,
    Object,      // a path to an element of the same layout
    ObjectList,  // a list of such paths
    Component,   // a path to an element that carries a component of `refType`
    ComponentList,
    Calls,  // operations run when the element's event fires
    Custom,
};

class BuildContext;
class CheckContext;

struct FieldSpec {
    std::string name;
    FieldKind kind = FieldKind::Bool;
    /// Component and ComponentList: the type the element must carry (resolved from refTypeId).
    std::type_index refTypeId = typeid(void);
    std::vector<std::string> enumNames;
    bool required = false;
    /// Calls: the value the event passes to its handlers.
    int eventArg = 0;  // a MethodSpec::Arg
    /// Custom fields check their value themselves (empty result: fine).
    std::function<std::string(const Json& value, const CheckContext& ctx)> check;
    std::function<void(engine::Component& c, const Json& value, BuildContext& ctx)> apply;
};

struct MethodSpec {
    enum class Arg { None, Int, Bool, Text };
    std::string name;
    Arg arg = Arg::None;
    std::function<void(engine::Component& c, const Json& arg)> call;
};

struct ComponentSchema {
    std::string name;
    std::type_index type = typeid(void);
    /// Names of the schemas this type derives from (nearest first), for references.
    std::vector<std::string> bases;
    std::function<engine::Component*(engine::GameObject*)> add;
    std::function<engine::Component*(engine::GameObject*)> find;
    std::vector<FieldSpec> fields;
    std::vector<MethodSpec> methods;
    /// Components that must be on the same element (listed before this one).
    std::vector<std::string> needs;

    const FieldSpec* field(const std::string& n) const;
    const MethodSpec* method(const std::string& n) const;
};

class SchemaRegistry {
public:
    /// The table with every known component (built on first use).
    static const SchemaRegistry& Instance();

    const ComponentSchema* find(const std::string& name) const;
    const ComponentSchema* find(std::type_index type) const;
    /// Whether schema `type` is `base` or derives from it.
    bool isA(const std::string& type, const std::string& base) const;
    /// Every schema name, sorted.
    std::vector<std::string> names() const;

    std::vector<std::unique_ptr<ComponentSchema>> schemas;
};

// ---- resolution of values while building (implemented by the loader) ---------------------------

class BuildContext {
public:
    virtual ~BuildContext() = default;
    /// The object at a layout path (relative to the layout's root; "" is the root).
    virtual engine::GameObject* object(const std::string& path) const = 0;
    /// The picture of a layout's picture name ("" gives none).
    virtual std::shared_ptr<engine::Sprite> sprite(const std::string& name) const = 0;
    virtual engine::Color colour(const Json& value) const = 0;
    /// Subscribes the operations of a Calls value to an event of the element being built;
    /// `subscribe` receives the handler to attach (its text is the event's text, if any).
    virtual void bindCalls(const Json& value,
                           const std::function<void(std::function<void(const std::string&)>)>& subscribe) = 0;
};

class CheckContext {
public:
    virtual ~CheckContext() = default;
    /// Whether the path names an element of the layout.
    virtual bool hasElement(const std::string& path) const = 0;
    /// Whether the element carries a component that is (or derives from) `schema`.
    virtual bool elementHas(const std::string& path, const std::string& schema) const = 0;
    virtual bool hasPicture(const std::string& name) const = 0;
    /// Empty when the colour text is understood, else why not.
    virtual std::string colourProblem(const Json& value) const = 0;
    /// Empty when the Calls value is sound for the element being checked, else why not.
    virtual std::string callsProblem(const Json& value, MethodSpec::Arg eventArg) const = 0;
};

// ---- declaring a schema ---------------------------------------------------------------------

namespace detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<engine::Ref<T>> : std::true_type {
    using type = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using type = T;
};

engine::Color ColourOf(const Json& v, BuildContext& ctx);
engine::Vector2 Vec2Of(const Json& v);
engine::Vector3 Vec3Of(const Json& v);
}  // namespace detail

/// Fills one schema; `T` is the component type.
template <class T>
class SchemaOf {
public:
    explicit SchemaOf(ComponentSchema& s) : s_(s) {}

    /// A setting kept in a member; the kind follows from the member's type.
    template <class V, class B>
    SchemaOf& field(const char* name, V B::*member, bool required = false) {
        static_assert(std::is_base_of_v<B, T>);
        FieldSpec f;
        f.name = name;
        f.required = required;
        setKind<V>(f);
        f.apply = [member](engine::Component& c, const Json& v, BuildContext& ctx) {
            static_cast<T&>(c).*member = convert<V>(v, ctx);
        };
        s_.fields.push_back(std::move(f));
        return *this;
    }
    /// A setting applied through a function (setters of engine elements).
    template <class V, class F>
    SchemaOf& prop(const char* name, F setter, bool required = false) {
        FieldSpec f;
        f.name = name;
        f.required = required;
        setKind<V>(f);
        f.apply = [setter](engine::Component& c, const Json& v, BuildContext& ctx) {
            setter(static_cast<T&>(c), convert<V>(v, ctx));
        };
        s_.fields.push_back(std::move(f));
        return *this;
    }
    /// An enumeration setting by name.
    template <class E, class F>
    SchemaOf& enumProp(const char* name, std::vector<std::pair<std::string, E>> values, F setter) {
        FieldSpec f;
        f.name = name;
        f.kind = FieldKind::Enum;
        for (const auto& [n, e] : values) f.enumNames.push_back(n);
        f.apply = [values, setter](engine::Component& c, const Json& v, BuildContext&) {
            for (const auto& [n, e] : values)
                if (n == v.get<std::string>()) setter(static_cast<T&>(c), e);
        };
        s_.fields.push_back(std::move(f));
        return *this;
    }
    template <class E, class B>
    SchemaOf& enumField(const char* name, E B::*member, std::vector<std::pair<std::string, E>> values) {
        return enumProp<E>(name, std::move(values), [member](T& t, E e) { t.*member = e; });
    }
    /// An event of the element whose handlers are operations of the layout's components.
    template <class F>
    SchemaOf& calls(const char* name, F eventOf, int eventArg = 0) {
        FieldSpec f;
        f.name = name;
        f.kind = FieldKind::Calls;
        f.eventArg = eventArg;
        f.apply = [eventOf](engine::Component& c, const Json& v, BuildContext& ctx) {
            T& t = static_cast<T&>(c);
            ctx.bindCalls(
                v, [&](std::function<void(const std::string&)> handler) { eventOf(t, std::move(handler)); });
        };
        s_.fields.push_back(std::move(f));
        return *this;
    }
    /// A setting with its own value format.
    SchemaOf& custom(const char* name, std::function<std::string(const Json&, const CheckContext&)> check,
                     std::function<void(T&, const Json&, BuildContext&)> apply) {
        FieldSpec f;
        f.name = name;
        f.kind = FieldKind::Custom;
        f.check = std::move(check);
        f.apply = [apply](engine::Component& c, const Json& v, BuildContext& ctx) {
            apply(static_cast<T&>(c), v, ctx);
        };
        s_.fields.push_back(std::move(f));
        return *this;
    }

    /// Operations a layout may bind to an event.
    SchemaOf& method(const char* name, void (T::*fn)()) {
        s_.methods.push_back({name, MethodSpec::Arg::None,
                              [fn](engine::Component& c, const Json&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    SchemaOf& method(const char* name, void (T::*fn)(int)) {
        s_.methods.push_back({name, MethodSpec::Arg::Int, [fn](engine::Component& c, const Json& a) {
                                  (static_cast<T&>(c).*fn)(a.get<int>());
                              }});
        return *this;
    }
    SchemaOf& method(const char* name, void (T::*fn)(bool)) {
        s_.methods.push_back({name, MethodSpec::Arg::Bool, [fn](engine::Component& c, const Json& a) {
                                  (static_cast<T&>(c).*fn)(a.get<bool>());
                              }});
        return *this;
    }
    SchemaOf& method(const char* name, void (T::*fn)(const std::string&)) {
        s_.methods.push_back({name, MethodSpec::Arg::Text, [fn](engine::Component& c, const Json& a) {
                                  (static_cast<T&>(c).*fn)(a.get<std::string>());
                              }});
        return *this;
    }
    /// An operation given as a function of the component.
    template <class F>
    SchemaOf& action(const char* name, F fn) {
        s_.methods.push_back({name, MethodSpec::Arg::None,
                              [fn](engine::Component& c, const Json&) { fn(static_cast<T&>(c)); }});
        return *this;
    }
    SchemaOf& needs(const char* other) {
        s_.needs.emplace_back(other);
        return *this;
    }

private:
    template <class V>
    static void setKind(FieldSpec& f) {
        if constexpr (std::is_same_v<V, bool>) {
            f.kind = FieldKind::Bool;
        } else if constexpr (std::is_same_v<V, int> || std::is_same_v<V, long long> ||
                             std::is_same_v<V, std::int64_t>) {
            f.kind = FieldKind::Int;
        } else if constexpr (std::is_floating_point_v<V>) {
            f.kind = FieldKind::Float;
        } else if constexpr (std::is_same_v<V, std::string>) {
            f.kind = FieldKind::Text;
        } else if constexpr (std::is_same_v<V, std::vector<std::string>>) {
            f.kind = FieldKind::TextList;
        } else if constexpr (std::is_same_v<V, std::vector<int>>) {
            f.kind = FieldKind::IntList;
        } else if constexpr (std::is_same_v<V, engine::Color>) {
            f.kind = FieldKind::Colour;
        } else if constexpr (std::is_same_v<V, engine::Vector2>) {
            f.kind = FieldKind::Vec2;
        } else if constexpr (std::is_same_v<V, engine::Vector3>) {
            f.kind = FieldKind::Vec3;
        } else if constexpr (std::is_same_v<V, std::shared_ptr<engine::Sprite>>) {
            f.kind = FieldKind::Sprite;
        } else if constexpr (std::is_same_v<V, engine::Ref<engine::GameObject>> ||
                             std::is_same_v<V, engine::GameObject*>) {
            f.kind = FieldKind::Object;
        } else if constexpr (std::is_same_v<V, std::vector<engine::Ref<engine::GameObject>>>) {
            f.kind = FieldKind::ObjectList;
        } else if constexpr (detail::IsRef<V>::value) {
            f.kind = FieldKind::Component;
            f.refTypeId = typeid(typename detail::IsRef<V>::type);
        } else if constexpr (std::is_pointer_v<V>) {
            f.kind = FieldKind::Component;
            f.refTypeId = typeid(std::remove_pointer_t<V>);
        } else if constexpr (detail::IsVector<V>::value) {
            static_assert(detail::IsRef<typename detail::IsVector<V>::type>::value, "a list of references");
            f.kind = FieldKind::ComponentList;
            f.refTypeId = typeid(typename detail::IsRef<typename detail::IsVector<V>::type>::type);
        } else {
            static_assert(sizeof(V) == 0, "no layout value kind for this type");
        }
    }

    template <class V>
    static V convert(const Json& v, BuildContext& ctx) {
        if constexpr (std::is_same_v<V, bool> || std::is_arithmetic_v<V> || std::is_same_v<V, std::string> ||
                      std::is_same_v<V, std::vector<std::string>> || std::is_same_v<V, std::vector<int>>) {
            return v.get<V>();
        } else if constexpr (std::is_same_v<V, engine::Color>) {
            return detail::ColourOf(v, ctx);
        } else if constexpr (std::is_same_v<V, engine::Vector2>) {
            return detail::Vec2Of(v);
        } else if constexpr (std::is_same_v<V, engine::Vector3>) {
            return detail::Vec3Of(v);
        } else if constexpr (std::is_same_v<V, std::shared_ptr<engine::Sprite>>) {
            return ctx.sprite(v.get<std::string>());
        } else if constexpr (std::is_same_v<V, engine::Ref<engine::GameObject>> ||
                             std::is_same_v<V, engine::GameObject*>) {
            return ctx.object(v.get<std::string>());
        } else if constexpr (std::is_same_v<V, std::vector<engine::Ref<engine::GameObject>>>) {
            V out;
            for (const auto& p : v) out.emplace_back(ctx.object(p.get<std::string>()));
            return out;
        } else if constexpr (detail::IsRef<V>::value) {
            using C = typename detail::IsRef<V>::type;
            engine::GameObject* go = ctx.object(v.get<std::string>());
            return go ? go->GetComponent<C>() : nullptr;
        } else if constexpr (std::is_pointer_v<V>) {
            engine::GameObject* go = ctx.object(v.get<std::string>());
            return go ? go->GetComponent<std::remove_pointer_t<V>>() : nullptr;
        } else {
            using C = typename detail::IsRef<typename detail::IsVector<V>::type>::type;
            V out;
            for (const auto& p : v) {
                engine::GameObject* go = ctx.object(p.get<std::string>());
                out.emplace_back(go ? go->GetComponent<C>() : nullptr);
            }
            return out;
        }
    }

    ComponentSchema& s_;
};

/// Adds a schema for `T` to the registry being built.
template <class T>
SchemaOf<T> Declare(SchemaRegistry& r, const char* name, std::vector<std::string> bases = {}) {
    auto s = std::make_unique<ComponentSchema>();
    s->name = name;
    s->type = typeid(T);
    s->bases = std::move(bases);
    s->find = [](engine::GameObject* go) -> engine::Component* { return go->GetComponent<T>(); };
    if constexpr (!std::is_abstract_v<T>)
        s->add = [](engine::GameObject* go) -> engine::Component* { return go->AddComponent<T>(); };
    ComponentSchema& ref = *s;
    r.schemas.push_back(std::move(s));
    return SchemaOf<T>(ref);
}

/// Declarations of the engine's interface elements and the toolkit's components.
void DeclareEngineSchemas(SchemaRegistry& r);
/// Declarations of the tournament screens' components.
void DeclareScreenSchemas(SchemaRegistry& r);

}  // namespace Tolvyn::Tourney::UI::Layout
