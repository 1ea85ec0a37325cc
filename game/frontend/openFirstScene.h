#pragma once
// The start-up scene (build index 0): writes the values of every start, then loads the garage
// after 5 s; the introduction panel (shown only while "first open" is not 1) stores the first
// choices and can start a test drive.

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace game {

class openFirstScene : public engine::Component {
public:
    static constexpr double kGarageDelay = 5.0;
    engine::Ref<engine::GameObject> tutoPanel;
    engine::Ref<engine::Text> m_Text;  // loading progress of the test drive

    void controlSelectTutorial(int no);
    void cameraSelectTutorial(int no);
    void copilotSelectTutorial(int no);
    void brakeAssistSelectTutorial(int no);
    void testCarSelectTutorial(int no);

    /// Writes the values of every start ("car0skin0" owned, selection reset, ...).
    static void writeStartValues();

    void Awake() override;
    void Update() override;

private:
    std::shared_ptr<engine::AsyncOperation> loading_;
};

}  // namespace game
