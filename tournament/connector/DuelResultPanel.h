#pragma once
// The duel result screen, built by the screen controller from the resource "ResultPanel". It is
// handed the duel ("tourneyid") right after it is activated and takes the finished run waiting
// in the screen controller.

#include <memory>

#include "platform/core/Component.h"
#include "tournament/connector/Panels.h"
#include "tournament/connector/ScoreData.h"

namespace Tolvyn::Tourney::Connector {

class DuelResultPanel : public engine::Component {
public:
    static constexpr const char* kResource = "ResultPanel";

    /// The duel id of the metadata.
    std::string TourneyID;
    /// The run to submit, taken from the screen controller.
    std::shared_ptr<ScoreData> scoreData;

    void SetTournEyID(const PanelMetadata& metadata);
};

}  // namespace Tolvyn::Tourney::Connector
