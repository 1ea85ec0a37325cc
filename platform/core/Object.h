#pragma once
// Base of everything that lives in a scene (game objects and components), and the weak
// handle `Ref<T>` that reads as null once its object is destroyed.
//
// Handles are (slot, generation) pairs into one table: destroying an object bumps the
// generation of its slot, so a stale handle is detected instead of followed.

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Object;

namespace detail {
struct HandleSlot {
    Object* ptr = nullptr;
    uint32_t generation = 1;
};
/// The process-wide handle table (one game thread, no locks).
class HandleTable {
public:
    static uint32_t acquire(Object* obj, uint32_t& generationOut);
    static void release(uint32_t index);
    static Object* resolve(uint32_t index, uint32_t generation) {
        if (index == 0 || index >= slots_.size()) return nullptr;
        const HandleSlot& s = slots_[index];
        return s.generation == generation ? s.ptr : nullptr;
    }

private:
    // Constant-initialised (no start-up order to worry about); slot 0 is the null handle and
    // is added by the first acquire.
    static inline std::vector<HandleSlot> slots_{};
    static inline std::vector<uint32_t> freeList_{};
};
}  // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// Unique id of this object for the process lifetime.
    int64_t GetInstanceID() const { return instanceId_; }

    uint32_t handleIndex() const { return handleIndex_; }
    uint32_t handleGeneration() const { return handleGeneration_; }

private:
    uint32_t handleIndex_ = 0;
    uint32_t handleGeneration_ = 0;
    int64_t instanceId_ = 0;
};

/// Weak handle to a scene object. Reads as null once the object has been destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {  // NOLINT: implicit by design, like a raw pointer
        if (p) {
            index_ = static_cast<const Object*>(p)->handleIndex();
            generation_ = static_cast<const Object*>(p)->handleGeneration();
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const {
        Object* o = detail::HandleTable::resolve(index_, generation_);
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }  // NOLINT

    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }

    void reset() {
        index_ = 0;
        generation_ = 0;
    }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace engine
