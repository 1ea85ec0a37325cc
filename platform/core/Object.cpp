#include "platform/core/Object.h"

namespace engine {

namespace detail {
std::vector<HandleSlot>& HandleTable::slots() {
    static std::vector<HandleSlot> s(1);  // slot 0 is the null handle
    return s;
}
std::vector<uint32_t>& HandleTable::freeList() {
    static std::vector<uint32_t> f;
    return f;
}
uint32_t HandleTable::acquire(Object* obj, uint32_t& generationOut) {
    auto& s = slots();
    auto& f = freeList();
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
    auto& s = slots()[index];
    s.ptr = nullptr;
    ++s.generation;
    freeList().push_back(index);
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
