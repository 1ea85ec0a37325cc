/*
 * Gives each Object a table slot and an id at construction and returns the slot at destruction.
 * Slots are reused but ids are not.
 */
#include "platform/core/Object.h"

namespace engine {

namespace detail {
uint32_t HandleTable::acquire(Object* obj, uint32_t& generationOut) {
    auto& s = slots_;
    auto& f = freeList_;
    if (s.empty()) s.emplace_back();  // slot 0: the null handle
    uint32_t index;
    if (!f.empty()) {
        index = f.back();
        f.pop_back();
    } else {
        index = static_cast<uint32_t>(s.size());
        s.push_back({});
    }
    s[index].ptr = obj;
    generationOut = s[index].generation;
    return index;
}
void HandleTable::release(uint32_t index) {
    if (index == 0) return;
    auto& s = slots_[index];
    s.ptr = nullptr;
    // Handles that stored the old generation, say 1, no longer match once it is 2, even after the
    // slot is reused.
    ++s.generation;
    freeList_.push_back(index);
}
}  // namespace detail

static int64_t nextInstanceId = 1;

Object::Object() : instanceId_(nextInstanceId++) {
    handleIndex_ = detail::HandleTable::acquire(this, handleGeneration_);
}

Object::~Object() {
    detail::HandleTable::release(handleIndex_);
}

}  // namespace engine
