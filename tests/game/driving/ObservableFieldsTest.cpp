// Fields read by name as JSON values.
#include <gtest/gtest.h>

#include "DrivingRig.h"
#include "game/common/ObservableFields.h"
#include "game/driving/RegisterDrivingObservables.h"

using namespace drivingtest;

// Covers the kinds of value a field can turn into: a text object gives its string, a game object
// its active flag, a fixed array a JSON list. A registered field that has nothing to point at
// reads as JSON null.
TEST(ObservableFields, ReadsTextsObjectsNumbersAndLists) {
    game::RegisterDrivingObservables();
    DrivingRig r;
    r.rc->driftText->setText("150");
    r.rp->playerDriftScore = 300;
    r.rc->groundControls = {true, false, true, false};
    r.rc->recoverButton->SetActive(true);
    struct Case {
        std::string field;
        nlohmann::json value;
    };
    const Case cases[] = {
        {"DriftRaceController.driftText", "150"},
        {"RallyProgress.playerDriftScore", 300},
        {"DriftRaceController.groundControls", nlohmann::json::array({true, false, true, false})},
        {"DriftRaceController.recoverButton", true},
        {"DriftRaceController.wrongWayObj", false},
        {"DriftRaceController.isDriftMode", true},
        {"RallyProgress.finish", false},
        {"RallyProgress.selectedSceneName", ""},
        {"DriftRaceController.carOnTampon", nullptr},
        {"waypointPath.CurrentWayPointID", nullptr},  // no route in this rig
    };
    for (const Case& c : cases) {
        // ASSERT leaves the test before the next line would dereference an empty optional for an
        // unknown name.
        ASSERT_TRUE(game::ObservableFields::Has(c.field)) << c.field;
        EXPECT_EQ(*game::ObservableFields::Read(c.field), c.value) << c.field;
    }
    EXPECT_FALSE(game::ObservableFields::Has("DriftRaceController.nothing"));
    // An unknown class, or a name without a dot, gives an empty optional. That differs from JSON
    // null, which means the field is known but has no value now.
    EXPECT_FALSE(game::ObservableFields::Read("Nobody.field").has_value());
    EXPECT_FALSE(game::ObservableFields::Read("noDot").has_value());
    const auto names = game::ObservableFields::Names();
    EXPECT_NE(std::find(names.begin(), names.end(), "RallyProgress.racerfakeTime"), names.end());
    EXPECT_EQ(game::ObservableFields::Read("RallyProgress.racerfakeTime")->size(), 5u);
}

// A bare engine without a rig holds no race controller. The static isDriftMode is still readable
// and follows both writes, while the instance field driftText reads as null.
TEST(ObservableFields, StaticFieldsNeedNoInstance) {
    game::RegisterDrivingObservables();
    Engine eng;
    game::DriftRaceController::isDriftMode = true;
    EXPECT_EQ(*game::ObservableFields::Read("DriftRaceController.isDriftMode"), true);
    EXPECT_EQ(*game::ObservableFields::Read("DriftRaceController.driftText"), nullptr)
        << "no race controller";
    game::DriftRaceController::isDriftMode = false;
    EXPECT_EQ(*game::ObservableFields::Read("DriftRaceController.isDriftMode"), false);
}
