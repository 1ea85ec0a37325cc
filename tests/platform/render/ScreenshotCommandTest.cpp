// `rallydrift --screenshot FILE --frames N [--scene NAME] [--size WxH]` run as a user runs it
// (the suite runs under a virtual X display): the PNG has the asked size and shows a scene.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "platform/render/TextureSource.h"

namespace {

namespace fs = std::filesystem;

int run(const std::string& args) {
    const std::string cmd =
        std::string("ALSOFT_DRIVERS=null ") + RALLYDRIFT_EXE + " " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ScreenshotCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("rally-shot-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(ScreenshotCommand, WritesTheFrameOfTheNamedSceneAtTheAskedSize) {
    const fs::path png = dir / "garage.png";
    ASSERT_EQ(run("--data-dir " + (dir / "data").string() +
                  " --scene garage --size 400x240 --frames 20 --screenshot " + png.string()),
              0);
    const auto img = engine::ReadImage(png.string());
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->width, 400);
    EXPECT_EQ(img->height, 240);
    // A drawn scene, not a cleared frame: many different colours.
    std::set<uint32_t> colours;
    for (size_t i = 0; i < img->rgba.size(); i += 4 * 7)
        colours.insert(img->rgba[i] << 16 | img->rgba[i + 1] << 8 | img->rgba[i + 2]);
    EXPECT_GT(colours.size(), 200u);
}

TEST_F(ScreenshotCommand, RefusesWhatItCannotDo) {
    const std::string out =
        " --data-dir " + (dir / "data").string() + " --screenshot " + (dir / "x.png").string();
    EXPECT_EQ(run(out), 2) << "no --frames";
    EXPECT_EQ(run(out + " --frames 2 --headless"), 2);
    EXPECT_EQ(run(out + " --frames 2 --size 10x10"), 2);
    EXPECT_EQ(run(out + " --frames 2 --scene NoSuchScene"), 2);
    EXPECT_EQ(run(out + " --frames 2 --timeline " + (dir / "missing.json").string()), 2);
    EXPECT_FALSE(fs::exists(dir / "x.png"));
}

}  // namespace
