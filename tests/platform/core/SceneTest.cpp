/*
 * Checks how scenes replace one another, using two small registered scenes whose objects write
 * their callbacks to a journal. Loads requested through SceneManager take effect while frames are
 * stepped, whereas loadSceneNow switches at once and is used to set up a starting scene. The tests
 * then look at the active scene, at which objects can still be found, and at the order of journal
 * lines. Asynchronous loads are followed through their operation object, which reports progress,
 * can be held back and can be awaited by a routine.
 */
#include <gtest/gtest.h>

#include "TestRecorder.h"
#include "platform/core/Engine.h"

using namespace engine;
using enginetest::Journal;
using enginetest::makeRecorder;
using enginetest::Recorder;

namespace {

class SceneTest : public ::testing::Test {
protected:
    // The builders run at load time, not here, and reach the journal through this, so the fixture
    // must stay in place while scenes can load.
    SceneTest() {
        engine.registerScene("boot", 0, [this] { makeRecorder(j, "bootObj"); });
        engine.registerScene("garage", 1, [this] {
            makeRecorder(j, "garageObj");
            // Find relies on the line above having created the parent in the same build.
            GameObject::Create("garageChild", GameObject::Find("garageObj")->transform());
        });
    }
    Journal j;  // outlives the engine, whose shutdown still records callbacks
    Engine engine;
};

TEST_F(SceneTest, LoadByNameAndIndexHappensAtNextFrameStart) {
    engine.loadSceneNow("boot");
    EXPECT_EQ(SceneManager::GetActiveScene().name, "boot");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 0);
    SceneManager::LoadScene(1);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "boot");  // not before the next frame
    engine.step(1);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "garage");
    EXPECT_NE(GameObject::Find("garageObj"), nullptr);
    EXPECT_EQ(GameObject::Find("bootObj"), nullptr);
    // Has to be checked by presence: indexOf gives -1 for a missing line, which would satisfy the
    // comparison below. That comparison in turn proves that OnDestroy was recorded.
    EXPECT_TRUE(j.has("bootObj.OnDisable"));
    EXPECT_LT(j.indexOf("bootObj.OnDisable"), j.indexOf("bootObj.OnDestroy"));
    EXPECT_LT(j.indexOf("bootObj.OnDestroy"), j.indexOf("garageObj.Awake"));
    EXPECT_TRUE(j.has("garageObj.Start"));  // the start step follows the load in the same frame
    EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 2);
}

TEST_F(SceneTest, KeptObjectsSurviveWithTheirChildrenOthersAreDestroyed) {
    engine.loadSceneNow("boot");
    Recorder* kept = makeRecorder(j, "kept");
    GameObject* keptChild = GameObject::Create("keptChild", kept->transform());
    DontDestroyOnLoad(kept->gameObject());
    // A Ref turns false once its object is destroyed, so it can be tested after the load where a
    // raw pointer could not.
    Ref<GameObject> bootObj = GameObject::Find("bootObj");
    // An object parented under a kept one comes along too.
    GameObject* adopted = GameObject::Create("adopted");
    adopted->transform()->SetParent(kept->transform());
    Ref<GameObject> keptChildRef = keptChild, adoptedRef = adopted;

    SceneManager::LoadScene("garage");
    engine.step(1);
    EXPECT_FALSE(bootObj);
    EXPECT_TRUE(keptChildRef);
    EXPECT_TRUE(adoptedRef);
    EXPECT_FALSE(j.has("kept.OnDisable"));
    // Kept objects belong to no loaded scene and carry the handle -1.
    EXPECT_EQ(kept->gameObject()->sceneHandle(), -1);
    // A second load shows that being kept lasts beyond the first swap.
    SceneManager::LoadScene("boot");
    engine.step(1);
    EXPECT_TRUE(keptChildRef);
}

TEST_F(SceneTest, AsyncLoadReportsProgressEachFrameAndCompletesLater) {
    engine.loadSceneNow("boot");
    auto op = SceneManager::LoadSceneAsync("garage");
    ASSERT_TRUE(op);
    std::vector<float> progress;
    // Stays -1 if the completion callback never fires, which then fails the frame comparison at
    // the end.
    int completedFrame = -1;
    op->completed.Subscribe([&](AsyncOperation&) { completedFrame = static_cast<int>(Time::frameCount()); });
    const int64_t startFrame = Time::frameCount();
    // The limit of 20 frames ends the loop even if the load never completes; the ASSERT after it
    // then reports the failure.
    while (!op->isDone() && Time::frameCount() < startFrame + 20) {
        progress.push_back(op->progress());
        engine.step(1);
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_EQ(op->progress(), 1.0f);
    EXPECT_GE(progress.size(), 2u);
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
    EXPECT_EQ(progress.front(), 0.0f);
    // Completion must come later than the first stepped frame, so the load really spreads over
    // several frames.
    EXPECT_GT(completedFrame, startFrame + 1);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "garage");
}

TEST_F(SceneTest, AsyncLoadWaitsWhileActivationIsHeldAndRoutineCanAwaitIt) {
    engine.loadSceneNow("boot");
    struct Loader : Component {
        bool resumed = false;
        std::shared_ptr<AsyncOperation> op;
    };
    auto* loader = GameObject::Create("loader")->AddComponent<Loader>();
    // The load destroys the objects of the old scene, and a routine dies with its object, so the
    // loader must be kept to see the end of the wait.
    DontDestroyOnLoad(loader->gameObject());
    loader->op = SceneManager::LoadSceneAsync("garage");
    loader->op->allowSceneActivation = false;
    auto r = [](Loader* l) -> Routine {
        co_await *l->op;
        l->resumed = true;
    };
    loader->StartCoroutine(r(loader));
    engine.step(10);
    EXPECT_FALSE(loader->op->isDone());
    // While activation is held, progress stops at 0.9, and ten frames do not move it further.
    EXPECT_FLOAT_EQ(loader->op->progress(), 0.9f);
    loader->op->allowSceneActivation = true;
    // One frame both activates the scene and resumes the routine that awaits the operation.
    engine.step(1);
    EXPECT_TRUE(loader->op->isDone());
    EXPECT_TRUE(loader->resumed);
}

TEST_F(SceneTest, UnknownSceneIsAnErrorNotACrash) {
    engine.loadSceneNow("boot");
    SceneManager::LoadScene("nowhere");
    // An unknown index gives a null operation, so callers have to test the result before using it.
    EXPECT_EQ(SceneManager::LoadSceneAsync(9), nullptr);
    engine.step(1);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "boot");
    EXPECT_THROW(engine.registerScene("boot", 5, [] {}), std::invalid_argument);
}

}  // namespace
