#pragma once
// The one JSON binding of the wire records. Each record lists its members once, in a field
// table (an X-macro: kind, member, key, and for nested members the element types and the view).
// From that table come the record's read-only interface, its stored fields, its views, the
// reader and, for the written request records, the writer.
//
// Reading rules:
// - a member takes the value under its exact key (letter case counts); other keys are ignored;
// - a missing key, or JSON null, leaves the member empty (empty text, 0, false, no record,
//   empty list or map);
// - a value of another JSON type than the member's (a number where text is expected, text where
//   a number is, a fraction or a number outside 32 bits for an int, an array for a record, a
//   non-text value inside a map) is never converted: reading the record fails with
//   WireFormatError naming the key path, so no plausible wrong value reaches the game.
//
// Views of nested members never return a missing value: a record view returns the stored record
// or a new empty one, a list or map view the stored one or an empty one.

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Tolvyn::Wire {

/// A reply that does not read as its record.
class WireFormatError : public std::runtime_error {
public:
    explicit WireFormatError(const std::string& what) : std::runtime_error(what) {}
};

using TextMap = std::map<std::string, std::string>;

/// Where a value sits in the reply ("tourneylist[3].detail.max_players"), built only when a
/// read fails.
struct WirePath {
    const WirePath* parent = nullptr;
    const char* key = nullptr;  // member key, or null for a list element
    size_t index = 0;
    std::string str() const;
    std::string child(const char* k) const;
};

/// Walks one JSON object into the fields of a record (strings are moved out of the document).
class Reader {
public:
    Reader(nlohmann::json& object, const WirePath& path) : object_(object), path_(path) {}

    void text(const char* key, std::string& out);
    void integer(const char* key, int& out);
    void boolean(const char* key, bool& out);
    void map(const char* key, TextMap& out);
    template <class Record, class Stored>
    void record(const char* key, std::shared_ptr<Stored>& out);
    template <class Record, class Element>
    void list(const char* key, std::vector<std::shared_ptr<Element>>& out);

    [[noreturn]] static void fail(const std::string& path, const char* expected, const nlohmann::json& got);

private:
    nlohmann::json* find(const char* key) {
        auto it = object_.find(key);
        if (it == object_.end() || it->is_null()) return nullptr;
        return &*it;
    }
    std::string at(const char* key) const { return path_.child(key); }

    nlohmann::json& object_;
    const WirePath& path_;
};

/// Writes the fields of a record under their keys, in table order.
class Writer {
public:
    explicit Writer(nlohmann::ordered_json& out) : out_(out) {}
    void text(const char* key, const std::string& v) { out_[key] = v; }
    void integer(const char* key, int v) { out_[key] = v; }
    void boolean(const char* key, bool v) { out_[key] = v; }
    void map(const char* key, const TextMap& v);
    template <class Record, class Stored>
    void record(const char* key, const std::shared_ptr<Stored>& v);
    template <class Record, class Element>
    void list(const char* key, const std::vector<std::shared_ptr<Element>>& v);

private:
    nlohmann::ordered_json& out_;
};

/// Reads one record from a parsed JSON object.
template <class Record>
std::shared_ptr<Record> readObject(nlohmann::json& j, const WirePath& path) {
    if (!j.is_object()) {
        const std::string where = path.str();
        Reader::fail(where.empty() ? "reply" : where, "object", j);
    }
    auto r = std::make_shared<Record>();
    Reader reader(j, path);
    r->visitFields(reader);
    return r;
}

/// Reads a reply text as a record; throws WireFormatError when it does not read as one.
template <class Record>
std::shared_ptr<Record> Read(const std::string& text) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) throw WireFormatError("reply is not JSON");
    return readObject<Record>(j, WirePath{});
}

/// Writes a record as a JSON object with its keys in table order.
template <class Record>
nlohmann::ordered_json Write(const Record& r) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    Writer w(out);
    const_cast<Record&>(r).visitFields(w);
    return out;
}

template <class Record, class Stored>
void Reader::record(const char* key, std::shared_ptr<Stored>& out) {
    if (nlohmann::json* v = find(key)) out = readObject<Record>(*v, WirePath{&path_, key, 0});
}

template <class Record, class Element>
void Reader::list(const char* key, std::vector<std::shared_ptr<Element>>& out) {
    nlohmann::json* v = find(key);
    if (!v) return;
    if (!v->is_array()) fail(at(key), "array", *v);
    out.clear();
    out.reserve(v->size());
    const WirePath listPath{&path_, key, 0};
    size_t i = 0;
    for (auto& e : *v) out.push_back(readObject<Record>(e, WirePath{&listPath, nullptr, i++}));
}

template <class Record, class Stored>
void Writer::record(const char* key, const std::shared_ptr<Stored>& v) {
    if (v)
        out_[key] = Write(static_cast<const Record&>(*v));
    else
        out_[key] = nullptr;
}

template <class Record, class Element>
void Writer::list(const char* key, const std::vector<std::shared_ptr<Element>>& v) {
    auto arr = nlohmann::ordered_json::array();
    for (const auto& e : v) arr.push_back(Write(static_cast<const Record&>(*e)));
    out_[key] = std::move(arr);
}

}  // namespace Tolvyn::Wire

// ---- generators over a field table ---------------------------------------------------------
// A table is a macro FIELDS(TEXT, INT, BOOL, MAP, REC, LIST) whose entries are
//   TEXT(Member, "key")  INT(Member, "key")  BOOL(Member, "key")
//   MAP(Member, "key", View)  REC(Record, Interface, Member, "key", View)
//   LIST(Record, Interface, Member, "key", View)

#define TOLVYN_NOTHING(...)

// Interface: getters of the plain members and the views of the nested ones.
#define TOLVYN_IF_TEXT(M, K) virtual const std::string& M() const = 0;
#define TOLVYN_IF_INT(M, K) virtual int M() const = 0;
#define TOLVYN_IF_BOOL(M, K) virtual bool M() const = 0;
#define TOLVYN_IF_MAP(M, K, V) virtual const ::Tolvyn::Wire::TextMap& V() const = 0;
#define TOLVYN_IF_REC(R, I, M, K, V) virtual std::shared_ptr<I> V() const = 0;
#define TOLVYN_IF_LIST(R, I, M, K, V) virtual const std::vector<std::shared_ptr<I>>& V() const = 0;

// Stored fields.
#define TOLVYN_F_TEXT(M, K) std::string M;
#define TOLVYN_F_INT(M, K) int M = 0;
#define TOLVYN_F_BOOL(M, K) bool M = false;
#define TOLVYN_F_MAP(M, K, V) ::Tolvyn::Wire::TextMap M;
#define TOLVYN_F_REC(R, I, M, K, V) std::shared_ptr<I> M;
#define TOLVYN_F_LIST(R, I, M, K, V) std::vector<std::shared_ptr<I>> M;

// Getters and views of the record.
#define TOLVYN_G_TEXT(M, K)                 \
    const std::string& M() const override { \
        return fields.M;                    \
    }
#define TOLVYN_G_INT(M, K)   \
    int M() const override { \
        return fields.M;     \
    }
#define TOLVYN_G_BOOL(M, K)   \
    bool M() const override { \
        return fields.M;      \
    }
#define TOLVYN_G_MAP(M, K, V)                           \
    const ::Tolvyn::Wire::TextMap& V() const override { \
        return fields.M;                                \
    }
#define TOLVYN_G_REC(R, I, M, K, V)                         \
    std::shared_ptr<I> V() const override {                 \
        return fields.M ? fields.M : std::make_shared<R>(); \
    }
#define TOLVYN_G_LIST(R, I, M, K, V)                            \
    const std::vector<std::shared_ptr<I>>& V() const override { \
        return fields.M;                                        \
    }

// The binding: one call per member on a Reader or a Writer.
#define TOLVYN_V_TEXT(M, K) v.text(K, fields.M);
#define TOLVYN_V_INT(M, K) v.integer(K, fields.M);
#define TOLVYN_V_BOOL(M, K) v.boolean(K, fields.M);
#define TOLVYN_V_MAP(M, K, V) v.map(K, fields.M);
#define TOLVYN_V_REC(R, I, M, K, V) v.template record<R>(K, fields.M);
#define TOLVYN_V_LIST(R, I, M, K, V) v.template list<R>(K, fields.M);

/// Declares the read-only interface `Interface` of a field table.
/// `EXTRA` adds members to the interface (setters).
#define TOLVYN_WIRE_INTERFACE(Interface, FIELDS, EXTRA)                                                     \
    class Interface {                                                                                       \
    public:                                                                                                 \
        virtual ~Interface() = default;                                                                     \
        FIELDS(TOLVYN_IF_TEXT, TOLVYN_IF_INT, TOLVYN_IF_BOOL, TOLVYN_IF_MAP, TOLVYN_IF_REC, TOLVYN_IF_LIST) \
        EXTRA                                                                                               \
    };

/// Declares the record `Record` implementing `Interface`; its stored members are in `fields`.
/// `EXTRA` adds members to the class body (setters of the interface).
#define TOLVYN_WIRE_RECORD(Record, Interface, FIELDS, EXTRA)                                              \
    class Record final : public Interface {                                                               \
    public:                                                                                               \
        struct Fields {                                                                                   \
            FIELDS(TOLVYN_F_TEXT, TOLVYN_F_INT, TOLVYN_F_BOOL, TOLVYN_F_MAP, TOLVYN_F_REC, TOLVYN_F_LIST) \
        } fields;                                                                                         \
        FIELDS(TOLVYN_G_TEXT, TOLVYN_G_INT, TOLVYN_G_BOOL, TOLVYN_G_MAP, TOLVYN_G_REC, TOLVYN_G_LIST)     \
        template <class Visitor>                                                                          \
        void visitFields(Visitor& v){FIELDS(TOLVYN_V_TEXT, TOLVYN_V_INT, TOLVYN_V_BOOL, TOLVYN_V_MAP,     \
                                            TOLVYN_V_REC, TOLVYN_V_LIST)} EXTRA                           \
    };
