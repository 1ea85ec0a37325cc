/*
 * Lets a scenario drive the game by name. One table maps each "Type.method" text to a small
 * function that finds its target, turns the JSON arguments into C++ values and calls the game
 * method. hasCall, runCall and callNames all read that table, so a name that is listed is also one
 * that can be run, and a new operation needs just one new entry. Entries keep no object between
 * calls; each looks up its target when it runs, so the table stays usable after a scene change.
 * Failures leave as exceptions, and whatever a game method throws passes through as well.
 */
#include "ScenarioCalls.h"

#include <map>
#include <stdexcept>

#include "game/driving/DriftRaceController.h"
#include "game/driving/LevelManager.h"
#include "game/driving/RallyProgress.h"
#include "game/driving/weatherManager.h"
#include "game/frontend/LoadTheLevel.h"
#include "game/frontend/TourneyManager.h"
#include "game/frontend/carSelectButton.h"
#include "game/frontend/gameSettings.h"
#include "game/frontend/levelButton.h"
#include "game/frontend/newSkinControl.h"
#include "game/frontend/openFirstScene.h"
#include "game/frontend/selectedCarOpen.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/ui/Sprite.h"

namespace scenario {

using nlohmann::json;

namespace {

// The search goes by T alone, while `type` only fills the error message, so an entry must spell
// both alike for the message to be true. The reference is meant for immediate use: a caller that
// stored it could outlive the object when the scene changes.
template <class T>
T& instance(const char* type) {
    T* t = engine::FindObjectOfType<T>(true);
    if (!t) throw std::runtime_error(std::string("no ") + type + " in the scene");
    return *t;
}

// A scene can hold several levelButton objects, so the plain instance lookup could return the
// wrong one. This walks them all and takes the first whose isPlayButton is set; having buttons but
// none with that flag is the same error as having no button.
game::levelButton& playFrame() {
    for (auto* b : engine::FindObjectsOfType<game::levelButton>(true))
        if (b->isPlayButton) return *b;
    throw std::runtime_error("no levelButton play frame in the scene");
}

// `i` counts from 0 but the message counts from 1, so a missing a[0] is reported as "argument 1".
// The size is tested before the element is touched, because indexing a const JSON array past its
// end is undefined. 3 passes, while 3.0 and "3" are refused, being stored as a float and a string.
// Surplus arguments are ignored.
int intArg(const json& a, size_t i) {
    if (a.size() <= i || !a[i].is_number_integer())
        throw std::invalid_argument("argument " + std::to_string(i + 1) + " must be an integer");
    return a[i].get<int>();
}

// Accepts a JSON boolean or an integer, where 0 is false and any other integer is true: [1] and
// [true] mean the same. The text "true" and the number 1.0 are refused.
bool boolArg(const json& a, size_t i) {
    if (a.size() <= i || !(a[i].is_boolean() || a[i].is_number_integer()))
        throw std::invalid_argument("argument " + std::to_string(i + 1) + " must be true/false");
    return a[i].is_boolean() ? a[i].get<bool>() : a[i].get<int>() != 0;
}

std::string textArg(const json& a, size_t i) {
    if (a.size() <= i || !a[i].is_string())
        throw std::invalid_argument("argument " + std::to_string(i + 1) + " must be a text");
    return a[i].get<std::string>();
}

// Built on the first use and kept for the rest of the run, so the references and iterators handed
// out stay valid. The functions capture nothing; all they know comes from the JSON arguments and
// the objects found at that moment.
const std::map<std::string, Call>& table() {
    using namespace game;
    // A std::map rather than a hash map, because callNames relies on its key order for a sorted
    // list.
    static const std::map<std::string, Call> t = {
        // Driving.
        {"DriftRaceController.recoButton",
         [](const json&) { instance<DriftRaceController>("DriftRaceController").recoButton(); }},
        {"DriftRaceController.tamponBoz",
         [](const json&) { instance<DriftRaceController>("DriftRaceController").tamponBoz(); }},
        {"DriftRaceController.changeManuelGear",
         [](const json&) { instance<DriftRaceController>("DriftRaceController").changeManuelGear(); }},
        {"DriftRaceController.changeControl",
         [](const json&) { instance<DriftRaceController>("DriftRaceController").changeControl(); }},
        {"DriftRaceController.TolvynSubmitScore",
         [](const json&) {
             // TolvynSubmitScore gives back a routine, which has to be handed to StartCoroutine to
             // be run by the engine. The reference makes sure that the object starting the routine
             // is the one that created it.
             auto& d = instance<DriftRaceController>("DriftRaceController");
             d.StartCoroutine(d.TolvynSubmitScore());
         }},
        {"RallyProgress.nextLevel",
         [](const json& a) { instance<RallyProgress>("RallyProgress").nextLevel(intArg(a, 0)); }},
        {"RallyProgress.retrytScene",
         [](const json& a) { instance<RallyProgress>("RallyProgress").retrytScene(intArg(a, 0)); }},
        {"RallyProgress.Garage_Btn",
         [](const json&) { instance<RallyProgress>("RallyProgress").Garage_Btn(); }},
        {"RallyProgress.tutorialOkButton",
         [](const json&) { instance<RallyProgress>("RallyProgress").tutorialOkButton(); }},
        {"RallyProgress.mainTutorialOkButton",
         [](const json&) { instance<RallyProgress>("RallyProgress").mainTutorialOkButton(); }},
        {"RallyProgress.SkipLvlReward",
         [](const json&) { instance<RallyProgress>("RallyProgress").SkipLvlReward(); }},
        {"RallyProgress.missionCheck",
         [](const json& a) { instance<RallyProgress>("RallyProgress").missionCheck(boolArg(a, 0)); }},
        {"RallyProgress.checkPointControl",
         [](const json&) { instance<RallyProgress>("RallyProgress").checkPointControl(); }},
        // Levels.
        {"LevelManager.modeSelect", [](const json&) { instance<LevelManager>("LevelManager").modeSelect(); }},
        {"weatherManager.weatherSelect",
         [](const json& a) { instance<weatherManager>("weatherManager").weatherSelect(intArg(a, 0)); }},
        {"levelButton.levelSelect", [](const json& a) { playFrame().levelSelect(intArg(a, 0)); }},
        {"levelButton.play", [](const json&) { playFrame().play(); }},
        {"levelButton.freeRidePlay", [](const json& a) { playFrame().freeRidePlay(intArg(a, 0)); }},
        {"levelButton.timescaleReset", [](const json&) { playFrame().timescaleReset(); }},
        {"levelButton.rightArrow", [](const json&) { playFrame().rightArrow(); }},
        {"levelButton.leftArrow", [](const json&) { playFrame().leftArrow(); }},
        {"LoadTheLevel.freeRidePlay",
         [](const json& a) { instance<LoadTheLevel>("LoadTheLevel").freeRidePlay(intArg(a, 0)); }},
        {"LoadTheLevel.play", [](const json&) { instance<LoadTheLevel>("LoadTheLevel").play(); }},
        {"LoadTheLevel.timescaleReset",
         [](const json&) { instance<LoadTheLevel>("LoadTheLevel").timescaleReset(); }},
        {"openFirstScene.controlSelectTutorial",
         [](const json& a) {
             // The object is found before the argument is read, so when both are wrong the missing
             // instance is what gets reported. The other entries that pass an argument straight to
             // a found object behave the same way.
             instance<openFirstScene>("openFirstScene").controlSelectTutorial(intArg(a, 0));
         }},
        {"openFirstScene.cameraSelectTutorial",
         [](const json& a) {
             instance<openFirstScene>("openFirstScene").cameraSelectTutorial(intArg(a, 0));
         }},
        {"openFirstScene.copilotSelectTutorial",
         [](const json& a) {
             instance<openFirstScene>("openFirstScene").copilotSelectTutorial(intArg(a, 0));
         }},
        {"openFirstScene.brakeAssistSelectTutorial",
         [](const json& a) {
             instance<openFirstScene>("openFirstScene").brakeAssistSelectTutorial(intArg(a, 0));
         }},
        {"openFirstScene.testCarSelectTutorial",
         [](const json& a) {
             instance<openFirstScene>("openFirstScene").testCarSelectTutorial(intArg(a, 0));
         }},
        // Garage.
        {"carSelectButton.selectCar",
         [](const json& a) { instance<carSelectButton>("carSelectButton").selectCar(intArg(a, 0)); }},
        {"carSelectButton.selectSkin",
         [](const json& a) { instance<carSelectButton>("carSelectButton").selectSkin(intArg(a, 0)); }},
        {"carSelectButton.sendSprite",
         [](const json&) {
             // sendSprite needs a sprite, which JSON cannot carry, so the entry loads one by the
             // icon name made from the carCod and skinCod the object holds at this moment. Earlier
             // events that change those codes therefore change which sprite is sent.
             auto& c = instance<carSelectButton>("carSelectButton");
             c.sendSprite(
                 engine::Resources::Load<engine::Sprite>(selectedCarOpen::iconName(c.carCod, c.skinCod)));
         }},
        {"carSelectButton.BuyWithcoins",
         [](const json&) { instance<carSelectButton>("carSelectButton").BuyWithcoins(); }},
        {"carSelectButton.BuyWithadss",
         [](const json&) { instance<carSelectButton>("carSelectButton").BuyWithadss(); }},
        {"carSelectButton.rewardedUnlockComplete",
         [](const json&) { instance<carSelectButton>("carSelectButton").rewardedUnlockComplete(); }},
        {"carSelectButton.carsButtonClick",
         [](const json&) { instance<carSelectButton>("carSelectButton").carsButtonClick(); }},
        {"carSelectButton.loadingPanelOpen",
         [](const json&) { instance<carSelectButton>("carSelectButton").loadingPanelOpen(); }},
        {"carSelectButton.loadingPanelOpenForPlay",
         [](const json&) { instance<carSelectButton>("carSelectButton").loadingPanelOpenForPlay(); }},
        {"carSelectButton.exitt", [](const json&) { instance<carSelectButton>("carSelectButton").exitt(); }},
        {"selectedCarOpen.openSelectedCar",
         [](const json&) { instance<selectedCarOpen>("selectedCarOpen").openSelectedCar(); }},
        {"selectedCarOpen.startScene",
         [](const json& a) { instance<selectedCarOpen>("selectedCarOpen").startScene(intArg(a, 0)); }},
        {"newSkinControl.rewardedUnlockSkin",
         [](const json&) { instance<newSkinControl>("newSkinControl").rewardedUnlockSkin(); }},
        {"newSkinControl.rewardedComplete",
         [](const json&) { instance<newSkinControl>("newSkinControl").rewardedComplete(); }},
        // Settings and pause panel.
        {"gameSettings.pauseGame", [](const json&) { instance<gameSettings>("gameSettings").pauseGame(); }},
        {"gameSettings.resumeGame", [](const json&) { instance<gameSettings>("gameSettings").resumeGame(); }},
        {"gameSettings.cameraControlButton",
         [](const json&) { instance<gameSettings>("gameSettings").cameraControlButton(); }},
        {"gameSettings.cameraChangeButton",
         [](const json&) { instance<gameSettings>("gameSettings").cameraChangeButton(); }},
        {"gameSettings.chnage_Cam", [](const json&) { instance<gameSettings>("gameSettings").chnage_Cam(); }},
        // The application sent to the background (true) or back (false).
        {"Engine.SendApplicationPause",
         [](const json& a) {
             // The engine is no scene object, so it is reached through current() instead of the
             // instance lookup. That pointer can be null, which is reported as std::runtime_error
             // like a missing instance.
             engine::Engine* e = engine::Engine::current();
             if (!e) throw std::runtime_error("no engine");
             e->SendApplicationPause(boolArg(a, 0));
         }},
        // Tournament link.
        {"TourneyManager.OpenUI", [](const json&) { instance<TourneyManager>("TourneyManager").OpenUI(); }},
        {"TourneyManager.OnBackToLobby",
         [](const json&) { instance<TourneyManager>("TourneyManager").OnBackToLobby(); }},
        {"TourneyManager.UserMoneyUpdate",
         [](const json& a) {
             // All three arguments are required, in the order integer, text, true/false, for
             // example [250, "abc", true]. If more than one is wrong, which of them is reported is
             // not fixed, as C++ leaves the order of evaluating function arguments open.
             instance<TourneyManager>("TourneyManager")
                 .UserMoneyUpdate(intArg(a, 0), textArg(a, 1), boolArg(a, 2));
         }},
        {"TourneyManager.OnPlay",
         [](const json& a) {
             // args: [race, match type 1..4 (default 1), with leaderboard (default true)]
             TourneyMatch m;
             // The match is filled before the manager is looked up, so here a bad argument is
             // reported ahead of a missing TourneyManager, the reverse of the other entries.
             m.metaData["Race"] = textArg(a, 0);
             // Defaults depend on the length of the list, so the leaderboard flag can only be
             // given together with a match type: ["A"] uses both defaults, ["A", 2] keeps the
             // leaderboard, ["A", 2, false] turns it off. A null in second place counts as given
             // and is refused as no integer.
             m.matchType = a.size() > 1 ? static_cast<EMatchType>(intArg(a, 1)) : EMatchType::Tournament;
             m.hasLeaderboard = a.size() > 2 ? boolArg(a, 2) : true;
             instance<TourneyManager>("TourneyManager").OnPlay(m);
         }},
    };
    return t;
}

}  // namespace

// Looks only at the table and touches no game object, so a name can be checked before any scene is
// loaded. The match is exact, including upper and lower case.
bool hasCall(const std::string& name) {
    return table().count(name) != 0;
}

// Uses find rather than operator[], which a const map does not offer and which would otherwise add
// an empty function for an unknown name. An unknown name raises the same exception type as a bad
// argument list, so the two differ only in their message.
void runCall(const std::string& name, const json& args) {
    auto it = table().find(name);
    if (it == table().end()) throw std::invalid_argument("unknown call " + name);
    it->second(args);
}

// The order is the byte order of std::string, with capitals ahead of small letters:
// "DriftRaceController.TolvynSubmitScore" comes before "DriftRaceController.changeControl".
std::vector<std::string> callNames() {
    std::vector<std::string> out;
    for (const auto& [k, v] : table()) out.push_back(k);
    return out;
}

}  // namespace scenario
