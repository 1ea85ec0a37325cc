/*
 * Exercises the services that stand between the game and the device: screen, device identity,
 * application values, clipboard, input and preferences. They are reached through static functions
 * and keep process-wide state, so the fixture calls ResetDeviceServices around each of its tests
 * to make the default values hold. The gamepad test has no fixture and resets Input itself.
 * File-based cases work in temporary directories, and the data path test changes environment
 * variables and restores them by hand.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "ServicesTestSupport.h"
#include "platform/core/Application.h"
#include "platform/core/Clipboard.h"
#include "platform/core/DeviceServices.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Screen.h"
#include "platform/core/SystemInfo.h"

using namespace engine;
using servicestest::LogCapture;
using servicestest::TempDir;

namespace {

class DeviceServicesTest : public ::testing::Test {
protected:
    void SetUp() override { ResetDeviceServices(); }
    // Repeated after the test so that suites without this fixture also find the defaults.
    void TearDown() override { ResetDeviceServices(); }
};

// Accepts exactly 32 characters from 0-9 and a-f. The casts are needed because the cctype
// functions are undefined for negative char values.
bool isLowerHex32(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c)))
            return false;
    return true;
}

TEST_F(DeviceServicesTest, ScreenSizeOrientationAndSafeArea) {
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_EQ(Screen::height(), 720);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 1280, 720));

    // A phone held upright: orientation follows the size until one is set.
    Screen::SetSize(1080, 2400);
    Screen::SetDpi(420);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
    EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 1080, 2400));
    EXPECT_FLOAT_EQ(Screen::dpi(), 420.0f);
    // An orientation set by hand wins over the size, which is still that of an upright screen.
    Screen::SetOrientation(ScreenOrientation::LandscapeRight);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeRight);

    const Rect notch(0, 0, 1080, 2310);
    Screen::SetSafeArea(notch);
    Screen::SetResolution(540, 1200, false);  // the safe area stays what the device said
    EXPECT_EQ(Screen::width(), 540);
    EXPECT_EQ(Screen::height(), 1200);
    EXPECT_FALSE(Screen::fullScreen());
    // The area is not scaled or cut down: it stays 1080 by 2310 although the screen is now 540 by
    // 1200.
    EXPECT_EQ(Screen::safeArea(), notch);
    // Without an override the safe area is the whole current screen again.
    Screen::ClearSafeArea();
    EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 540, 1200));
}

TEST_F(DeviceServicesTest, DeviceIdIsStableHashedAndSettable) {
    const std::string id = SystemInfo::deviceUniqueIdentifier();
    EXPECT_TRUE(isLowerHex32(id)) << id;
    // Getting the same id after a reset shows that it comes from something lasting and is not
    // drawn anew at each start.
    SystemInfo::Reset();
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), id);

    // Derived from the machine id, never the machine id itself.
    TempDir dir;
    const std::string machineId = dir.file("machine-id");
    // The temporary stream is flushed and closed at the end of the statement, so the id can be
    // read right after.
    std::ofstream(machineId) << "3d1219c7c4c5404aaa1f6d2a48adfda4\n";
    SystemInfo::SetMachineIdFiles({machineId});
    const std::string derived = SystemInfo::deviceUniqueIdentifier();
    EXPECT_TRUE(isLowerHex32(derived));
    EXPECT_NE(derived, "3d1219c7c4c5404aaa1f6d2a48adfda4");
    // Another machine id has to give another result, which rules out a constant that merely looks
    // like a hash.
    std::ofstream(machineId) << "0123456789abcdef0123456789abcdef\n";
    SystemInfo::SetMachineIdFiles({machineId});
    EXPECT_NE(SystemInfo::deviceUniqueIdentifier(), derived);

    // Values set by hand are returned unchanged, without hashing or a format check; "test-device"
    // is not 32 hex digits.
    SystemInfo::SetDeviceUniqueIdentifier("test-device");
    SystemInfo::SetDeviceModel("Pixel 7 (Google)");
    SystemInfo::SetDeviceName("Ayse's phone");
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), "test-device");
    EXPECT_EQ(SystemInfo::deviceModel(), "Pixel 7 (Google)");
    EXPECT_EQ(SystemInfo::deviceName(), "Ayse's phone");
}

TEST_F(DeviceServicesTest, DeviceIdWithoutMachineIdIsKeptInTheDataDirectory) {
    TempDir dir;
    Application::SetPersistentDataPath(dir.file("data"));
    // One path does not exist and the other is an empty file. Both count as having no machine id,
    // which forces the fallback to an id stored under the data path.
    SystemInfo::SetMachineIdFiles({dir.file("missing"), dir.file("empty")});
    std::ofstream(dir.file("empty")) << "";
    const std::string id = SystemInfo::deviceUniqueIdentifier();
    EXPECT_TRUE(isLowerHex32(id)) << id;
    std::string stored;
    // Reading with >> takes the first word only, so a line end after the id would not matter.
    std::ifstream(dir.file("data/device-id")) >> stored;
    EXPECT_EQ(stored, id);

    // The next start reads it back.
    SystemInfo::Reset();
    // The list is given again after the reset so that the host's own machine id cannot be picked
    // up. The data path belongs to Application and survives SystemInfo::Reset, so the stored file
    // is found.
    SystemInfo::SetMachineIdFiles({dir.file("missing")});
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), id);
}

TEST_F(DeviceServicesTest, DeviceModelAndNameComeFromTheSystem) {
    // Model and name depend on the host, so the test can only ask that they are not empty.
    EXPECT_FALSE(SystemInfo::deviceModel().empty());
    EXPECT_FALSE(SystemInfo::deviceName().empty());
    // rfind with position 0 matches only at the start, which makes it a prefix test.
    EXPECT_EQ(SystemInfo::operatingSystem().rfind("Linux ", 0), 0u);
}

TEST_F(DeviceServicesTest, ApplicationValues) {
    EXPECT_FALSE(Application::version().empty());
    EXPECT_EQ(Application::platformName(), "LinuxPlayer");
    EXPECT_FALSE(Application::isMobilePlatform());
    // The name and the mobile flag both follow from this one value, so they change together.
    Application::SetPlatform(RuntimePlatform::Android);
    EXPECT_EQ(Application::platformName(), "Android");
    EXPECT_TRUE(Application::isMobilePlatform());
    Application::SetVersion("1.4.2");
    EXPECT_EQ(Application::version(), "1.4.2");
    // -1 is what is reported until a rate is set.
    EXPECT_EQ(Application::targetFrameRate(), -1);
    Application::SetTargetFrameRate(60);
    EXPECT_EQ(Application::targetFrameRate(), 60);

    for (auto r : {NetworkReachability::NotReachable, NetworkReachability::ReachableViaCarrierDataNetwork,
                   NetworkReachability::ReachableViaLocalAreaNetwork}) {
        Application::SetInternetReachability(r);
        EXPECT_EQ(Application::internetReachability(), r);
    }

    Application::SetPersistentDataPath("/tmp/somewhere");
    EXPECT_EQ(Application::persistentDataPath(), "/tmp/somewhere");
}

TEST_F(DeviceServicesTest, DefaultDataPathFollowsXdgThenHome) {
    // Optionals keep "not set" apart from "set but empty", so the environment can be restored
    // exactly. The values are copied at once because setenv may invalidate the pointers getenv
    // returned.
    std::optional<std::string> xdg, home;
    if (const char* v = std::getenv("XDG_DATA_HOME")) xdg = v;
    if (const char* v = std::getenv("HOME")) home = v;
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(Application::persistentDataPath(), "/data/xdg/rallydrift");
    // A relative path is not accepted here, so the lookup moves on to HOME, which is set to a
    // known value before the check.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(Application::persistentDataPath(), "/home/player/.local/share/rallydrift");
    // Always reached, as the EXPECT checks above do not leave the test when they fail.
    if (xdg)
        setenv("XDG_DATA_HOME", xdg->c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    if (home)
        setenv("HOME", home->c_str(), 1);
    else
        unsetenv("HOME");
}

struct QuitProbe : Component {
    int quits = 0;
    void OnApplicationQuit() override { ++quits; }
};

TEST_F(DeviceServicesTest, QuitReachesTheRunningEngine) {
    Application::Quit();  // no engine: nothing happens
    Engine engine;
    auto* probe = engine::GameObject::Create("probe")->AddComponent<QuitProbe>();
    // Gives the probe a normal first frame before the quit.
    engine.step(1);
    Application::Quit();
    EXPECT_TRUE(engine.quitRequested());
    // No step runs between the Quit call and this check, so the callback is delivered during the
    // call itself.
    EXPECT_EQ(probe->quits, 1);
}

TEST_F(DeviceServicesTest, ClipboardInProcessOrThroughABackend) {
    EXPECT_EQ(Clipboard::text(), "");
    Clipboard::SetText("AB12CD");
    EXPECT_EQ(Clipboard::text(), "AB12CD");

    std::string system = "from the desktop";
    // Both functions hold a reference to the local string, so the backend must not be used once
    // the test returns; it is removed below.
    Clipboard::SetBackend([&] { return system; }, [&](const std::string& t) { system = t; });
    EXPECT_EQ(Clipboard::text(), "from the desktop");
    // With a backend the text goes only there. The in-process text stays "AB12CD" and shows again
    // once the backend is gone.
    Clipboard::SetText("share code");
    EXPECT_EQ(system, "share code");
    Clipboard::SetBackend(nullptr, nullptr);
    EXPECT_EQ(Clipboard::text(), "AB12CD");
}

TEST_F(DeviceServicesTest, ResetPutsEveryServiceBack) {
    // Each value differs from its default, so a service that the reset skipped would show up
    // below.
    Screen::SetSize(100, 200);
    Application::SetHeadless(true);
    Application::SetInternetReachability(NetworkReachability::NotReachable);
    SystemInfo::SetDeviceName("x");
    Clipboard::SetText("x");
    Input::SetKey(KeyCode::Escape, true);
    PlayerPrefs::SetInt("x", 1);

    ResetDeviceServices();
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_FALSE(Application::isHeadless());
    // The real name depends on the host, so the test checks only that the override is gone.
    EXPECT_NE(SystemInfo::deviceName(), "x");
    EXPECT_EQ(Clipboard::text(), "");
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    EXPECT_FALSE(PlayerPrefs::HasKey("x"));
}

}  // namespace

namespace {

TEST(GamepadInputTest, AxesAreClampedButtonsEdgeOnceAndDisconnectReleasesEverything) {
    Input::Reset();
    Input::SetGamepadConnected(true);
    // Sticks range from -1 to 1 and triggers from 0 to 1, so -3 becomes -1 and -0.5 becomes 0.
    Input::SetGamepadAxis(GamepadAxis::LeftX, -3.0f);
    Input::SetGamepadAxis(GamepadAxis::RightTrigger, -0.5f);
    Input::SetGamepadButton(GamepadButton::South, true);
    EXPECT_FLOAT_EQ(Input::GetGamepadAxis(GamepadAxis::LeftX), -1.0f);
    EXPECT_FLOAT_EQ(Input::GetGamepadAxis(GamepadAxis::RightTrigger), 0.0f) << "triggers do not go negative";
    EXPECT_TRUE(Input::GetGamepadButtonDown(GamepadButton::South));
    // Ends the "down" edge but keeps the held state, so a press is reported as new for one frame
    // only.
    Input::EndFrame();
    EXPECT_FALSE(Input::GetGamepadButtonDown(GamepadButton::South));
    EXPECT_TRUE(Input::GetGamepadButton(GamepadButton::South));
    // Backends may report a held button repeatedly; only a change from up to down counts as a
    // press.
    Input::SetGamepadButton(GamepadButton::South, true);
    EXPECT_FALSE(Input::GetGamepadButtonDown(GamepadButton::South)) << "held, not pressed again";

    // No release events are sent for the button or the stick, so the disconnect itself has to
    // clear them or they would stay stuck.
    Input::SetGamepadConnected(false);
    EXPECT_FALSE(Input::gamepadConnected());
    EXPECT_FALSE(Input::GetGamepadButton(GamepadButton::South));
    EXPECT_FLOAT_EQ(Input::GetGamepadAxis(GamepadAxis::LeftX), 0.0f);
    Input::Reset();
}

}  // namespace
