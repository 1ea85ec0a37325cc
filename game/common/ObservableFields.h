#pragma once
// Observable fields: a per-type table of public fields that tools (the scenario runner, tests)
// read by "Type.field" as JSON values, without knowing the component types.
//
// How to publish a component's fields (driving and front-end components alike):
//
//     // in the component's .cpp (or a registration file of its library)
//     void registerLevelManagerFields() {
//         game::ObservableFields::Register<LevelManager>("LevelManager", {
//             RALLY_OBSERVE(LevelManager, levelNo),
//             RALLY_OBSERVE(LevelManager, tutorialFinish),
//         });
//     }
//
// and call the registration from the library's `Register...Observables()` function, which the
// runner calls once at start (static initialisers of a static library are not reliable).
// Driving: `game::RegisterDrivingObservables()` (game/driving/RegisterDrivingObservables.h); front
// end: `game::RegisterFrontendObservables()` (game/frontend/FrontendObservables.h).
//
// Values: a text component (anything with `text()`) gives its string, a game object its active
// flag, a slider (anything with `value()`) its value, numbers, bools and strings themselves,
// enums their integer, colours [r, g, b, a], vectors [x, y, z], containers a list, a missing
// reference null. `Read("Type.field")` looks at the first live instance of the type (inactive
// ones included); without an instance the value is null. Static fields published with
// `RegisterStatic` are read without an instance.

#include <array>
#include <concepts>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace game {

// ---- value conversion ------------------------------------------------------------------------

inline nlohmann::json ObserveValue(bool v) {
    return v;
}
inline nlohmann::json ObserveValue(int v) {
    return v;
}
inline nlohmann::json ObserveValue(long v) {
    return v;
}
inline nlohmann::json ObserveValue(long long v) {
    return v;
}
inline nlohmann::json ObserveValue(float v) {
    return v;
}
inline nlohmann::json ObserveValue(double v) {
    return v;
}
inline nlohmann::json ObserveValue(const std::string& v) {
    return v;
}
inline nlohmann::json ObserveValue(const engine::Color& c) {
    return nlohmann::json::array({c.r, c.g, c.b, c.a});
}
inline nlohmann::json ObserveValue(const engine::Vector3& v) {
    return nlohmann::json::array({v.x, v.y, v.z});
}
inline nlohmann::json ObserveValue(const engine::Vector2& v) {
    return nlohmann::json::array({v.x, v.y});
}

template <class E>
requires std::is_enum_v<E> nlohmann::json ObserveValue(E e) {
    return static_cast<long long>(e);
}

/// A game object: its own active flag.
inline nlohmann::json ObserveObject(const engine::GameObject* go) {
    if (!go) return nullptr;
    return go->activeSelf();
}

/// A component: a text's string, a slider's value, otherwise its object's active flag.
template <class C>
nlohmann::json ObserveObject(const C* c) {
    if (!c) return nullptr;
    if constexpr (requires { c->text(); })
        return nlohmann::json(c->text());
    else if constexpr (requires {
                           { c->value() } -> std::convertible_to<double>;
                       })
        return static_cast<double>(c->value());
    else if constexpr (requires { c->gameObject(); })
        return c->gameObject()->activeSelf();
    else
        return nullptr;
}

template <class T>
nlohmann::json ObserveValue(const engine::Ref<T>& r) {
    return ObserveObject(static_cast<const T*>(r.get()));
}

template <class T>
nlohmann::json ObserveValue(T* p) {
    return ObserveObject(static_cast<const T*>(p));
}

template <class T, size_t N>
nlohmann::json ObserveValue(const std::array<T, N>& a) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& v : a) out.push_back(ObserveValue(v));
    return out;
}

template <class T>
nlohmann::json ObserveValue(const std::vector<T>& a) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& v : a) out.push_back(ObserveValue(static_cast<const T&>(v)));
    return out;
}

inline nlohmann::json ObserveValue(const std::vector<bool>& a) {
    nlohmann::json out = nlohmann::json::array();
    for (bool v : a) out.push_back(v);
    return out;
}

// ---- registry ----------------------------------------------------------------------------------

class ObservableFields {
public:
    template <class T>
    using Getter = std::function<nlohmann::json(const T&)>;
    template <class T>
    using Table = std::vector<std::pair<std::string, Getter<T>>>;

    struct TypeEntry {
        std::vector<std::string> fields;
        /// Value of `field` on the first live instance (null without one); nullopt for an
        /// unknown field.
        std::function<std::optional<nlohmann::json>(const std::string& field)> read;
    };

    /// Publishes (or replaces) the fields of type T under `typeName`.
    template <class T>
    static void Register(const std::string& typeName, Table<T> table) {
        TypeEntry e;
        for (const auto& f : table) e.fields.push_back(f.first);
        e.read = [table = std::move(table)](const std::string& field) -> std::optional<nlohmann::json> {
            for (const auto& f : table) {
                if (f.first != field) continue;
                engine::Engine* eng = engine::Engine::current();
                T* inst = eng ? eng->FindObjectOfType<T>(true) : nullptr;
                if (!inst) return nlohmann::json(nullptr);
                return f.second(*inst);
            }
            return std::nullopt;
        };
        registry()[typeName] = std::move(e);
    }

    /// Publishes a static field that is read without an instance ("DriftRaceController.isDriftMode").
    static void RegisterStatic(const std::string& qualified, std::function<nlohmann::json()> getter) {
        statics()[qualified] = std::move(getter);
    }

    /// True when "Type.field" names a published field.
    static bool Has(const std::string& qualified);
    /// The value of "Type.field"; nullopt when the name is not published.
    static std::optional<nlohmann::json> Read(const std::string& qualified);
    /// Every published "Type.field", sorted.
    static std::vector<std::string> Names();

private:
    static std::map<std::string, TypeEntry>& registry();
    static std::map<std::string, std::function<nlohmann::json()>>& statics();
};

}  // namespace game

/// One entry of a field table: RALLY_OBSERVE(DriftRaceController, driftText).
#define RALLY_OBSERVE(Type, field)                                          \
    {                                                                       \
#field, [](const Type& c) { return ::game::ObserveValue(c.field); } \
    }

/// A static field: RALLY_OBSERVE_STATIC(DriftRaceController, isDriftMode).
#define RALLY_OBSERVE_STATIC(Type, field)                                     \
    {                                                                         \
#field, [](const Type&) { return ::game::ObserveValue(Type::field); } \
    }
