#pragma once
// The garage's level list: `UnlockedLvls` collects the ids of the list buttons found locked
// while the list is built (the name notwithstanding). Single instance `Instance`.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace game {

class LevelSelector : public engine::Component {
public:
    static engine::Ref<LevelSelector> Instance;
    std::vector<int> UnlockedLvls;
    bool contains(int id) const;
    void Awake() override;
};

}  // namespace game
