// The OpenAL Soft backend playing for real: OpenAL Soft's wave writer records the whole mix to
// a file, which is then measured (loudness, pitch). Also the clip files the game ships.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipSource.h"
#include "platform/audio/al/AudioBackend.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace {

using namespace engine;

// Builds a 16-bit sine at amplitude 12000, well below the 32767 limit, so the sum cannot clip. For
// 440 Hz and 2 s it makes 44100 samples holding 880 whole cycles, which lets the clip loop without
// a jump at the seam.
PcmClip tone(float hz, float seconds) {
    PcmClip c;
    c.sampleRate = 22050;
    c.samples.resize(static_cast<size_t>(seconds * static_cast<float>(c.sampleRate)));
    for (size_t i = 0; i < c.samples.size(); ++i)
        c.samples[i] =
            static_cast<int16_t>(12000 * std::sin(6.2831853 * hz * static_cast<double>(i) / c.sampleRate));
    return c;
}

struct Measure {
    double rms = 0;
    double hz = 0;
};

/// Loudness and zero-crossing frequency of the loud part of a mix.
Measure measure(const PcmClip& mix) {
    Measure m;
    size_t loud = 0, crossings = 0;
    double sum = 0;
    // Starts at 1 because each step needs the previous sample. A pair is skipped only when both
    // values are below 200 in size, so silence around the tone does not dilute the result, while
    // quick passes through zero inside it still count.
    for (size_t i = 1; i < mix.samples.size(); ++i) {
        const int a = mix.samples[i - 1], b = mix.samples[i];
        if (std::abs(b) < 200 && std::abs(a) < 200) continue;
        ++loud;
        sum += static_cast<double>(b) * b;
        if ((a < 0) != (b < 0)) ++crossings;
    }
    // A silent or empty mix keeps both results at zero instead of dividing by zero; the silence
    // tests rely on this.
    if (loud == 0) return m;
    m.rms = std::sqrt(sum / static_cast<double>(loud)) / 32768.0;
    // A cycle crosses zero twice. For 440 crossings in 11025 loud samples at 22050 Hz, 440 / 2 /
    // 0.5 s gives 440 Hz.
    m.hz = static_cast<double>(crossings) / 2.0 / (static_cast<double>(loud) / mix.sampleRate);
    return m;
}

class AlAudioTest : public ::testing::Test {
protected:
    // OpenAL Soft reads its configuration once per process: one wave file for the whole suite,
    // rewritten each time a device opens.
    static void SetUpTestSuite() {
        // The process id keeps test processes running side by side out of each other's files.
        dir_ = std::filesystem::temp_directory_path() / ("rally-al-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        wav_ = (dir_ / "mix.wav").string();
        // The temporary stream closes at the end of the statement, so the configuration is on disk
        // before a device opens. ALSOFT_DRIVERS is cleared below because it would take precedence
        // over the drivers line.
        std::ofstream(dir_ / "alsoft.conf")
            << "[general]\ndrivers=wave\nfrequency=22050\nchannels=mono\n[wave]\nfile=" << wav_ << "\n";
        ::setenv("ALSOFT_CONF", (dir_ / "alsoft.conf").string().c_str(), 1);
        ::unsetenv("ALSOFT_DRIVERS");
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }
    void SetUp() override {
        // Volume and pause are static, so a value left by an earlier test would change the
        // loudness measured here.
        AudioListener::setVolume(1);
        AudioListener::setPause(false);
        ClipSource::Register("test_tone", [] { return tone(440, 2.0f); });
    }
    void TearDown() override { AudioListener::setVolume(1); }
    /// Plays for `seconds` of real time (the wave writer mixes at the pace of a sound card).
    Measure play(const std::function<void(AudioSource&)>& setup, double seconds = 0.5) {
        Engine e;
        GameObject* go = GameObject::Create("Speaker");
        auto* src = go->AddComponent<AudioSource>();
        src->setClip(std::make_shared<AudioClip>("test_tone"));
        src->loop = true;
        // Runs before the backend exists, so a source started here is already playing when the
        // device opens.
        setup(*src);
        auto audio = audio::CreateAlAudio();
        EXPECT_TRUE(audio->init());
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // Real time bounds the loop, not a frame count, because the length of the recording
        // depends on it.
        while (std::chrono::steady_clock::now() < end) {
            e.Frame(1.0 / 60);
            audio->update();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        // The device has to be closed before the file is read, since it is still being written
        // while open.
        audio->shutdown();
        auto mix = ReadSoundFile(wav_);
        EXPECT_TRUE(mix.has_value());
        // An unreadable file gives a zero measure, which would pass the silence checks by itself;
        // the expectation above is what fails the test then.
        return mix ? measure(*mix) : Measure{};
    }
    // Static because SetUpTestSuite is static and every test in the suite shares the one file.
    static inline std::filesystem::path dir_;
    static inline std::string wav_;
};

TEST_F(AlAudioTest, APlayingSourceIsHeardAtItsPitch) {
    const Measure normal = play([](AudioSource& s) { s.Play(); });
    EXPECT_GT(normal.rms, 0.05);
    EXPECT_NEAR(normal.hz, 440, 30);
    // Pitch 2 plays the same samples twice as fast, so 440 Hz becomes 880 Hz, and the tolerance
    // doubles with it.
    const Measure octave = play([](AudioSource& s) {
        s.setPitch(2);
        s.Play();
    });
    EXPECT_NEAR(octave.hz, 880, 60);
}

TEST_F(AlAudioTest, SilentWhenStoppedMutedOrTheListenerIsAtZero) {
    EXPECT_LT(play([](AudioSource&) {}).rms, 0.005) << "never played";
    EXPECT_LT(play([](AudioSource& s) {
                  s.mute = true;
                  s.Play();
              }).rms,
              0.005);
    // Stays last: the zero volume is put back only by TearDown, so a case after it would be silent
    // for the wrong reason.
    EXPECT_LT(play([](AudioSource& s) {
                  AudioListener::setVolume(0);
                  s.Play();
              }).rms,
              0.005);
}

// No clip is registered under this name, so playing it must neither fail nor leave noise in the
// mix.
TEST_F(AlAudioTest, AMissingClipRunsSilent) {
    EXPECT_LT(play([](AudioSource& s) {
                  s.setClip(std::make_shared<AudioClip>("no_such_clip"));
                  s.Play();
              }).rms,
              0.005);
}

TEST(ShippedClips, EveryCoDriverCallDecodesAndSpeaks) {
    for (const char* set : {"A", "B"})
        for (int code = 0; code < 14; ++code) {
            const std::string path =
                std::string(RALLY_ASSETS_DIR) + "/audio/call" + set + "_" + std::to_string(code) + ".ogg";
            SCOPED_TRACE(path);
            const auto clip = ReadSoundFile(path);
            // Stops at the first file that does not decode, because the checks below dereference
            // the clip.
            ASSERT_TRUE(clip.has_value());
            EXPECT_GT(clip->seconds(), 0.2f);
            EXPECT_LT(clip->seconds(), 2.5f);
            EXPECT_GT(measure(*clip).rms, 0.05);
        }
}

}  // namespace
