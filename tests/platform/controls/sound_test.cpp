/*
 * Runs sndPlaySoundA against the program's Gst player, a handler that only records calls, a player
 * function the test sets, and no player at all, and checks that vb::Shell starts or refuses a
 * program. Tests that play through the Gst player first point KESTO_AUDIO_SINK at fakesink and
 * KESTO_GST_MODULE at the built module. Each test that sets a player or handler sets it back to
 * null before it ends, since the functions it sets capture the test's locals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "platform/controls/Sounds.h"
#include "platform/vb/Error.h"
#include "platform/vb/Shell.h"
#include "platform/win/sound.h"
#include "tests/support/media_files.h"
#include "tests/support/test_support.h"

using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteFile;

using testing_support::Wav;

// The sound player of the program for the length of a test.
class InstalledPlayer {
public:
    // Declared after a test's ScopedEnv values, so it is built once they are set and torn down
    // before they are restored, leaving no player for the tests that follow.
    InstalledPlayer() { controls::InstallGstSoundPlayer(); }
    ~InstalledPlayer() { platform::win::SetSoundPlayer(nullptr); }
};

TEST(SndPlaySound, PlaysAWaveFileToItsEndAndFallsBackToTheDefaultSound) {
    ScopedEnv sink("KESTO_AUDIO_SINK", std::string("fakesink"));
    ScopedEnv module("KESTO_GST_MODULE", std::string(KESTO_GST_MODULE_FILE));
    InstalledPlayer player;
    TempDir dir;
    WriteFile(dir / "aah.wav", Wav(0.2));
    // The file is found though the case of the name differs from the one written.
    EXPECT_TRUE(sndPlaySoundA((dir / "AAH.WAV").c_str(), SND_SYNC));
    EXPECT_TRUE(sndPlaySoundA((dir / "aah.wav").c_str(), SND_ASYNC));
    EXPECT_FALSE(sndPlaySoundA((dir / "missing.wav").c_str(), SND_ASYNC));
    WriteFile(dir / "bad.wav", "not a sound");
    // With SND_NODEFAULT nothing plays in place of a file that is no sound, and the call fails.
    EXPECT_FALSE(sndPlaySoundA((dir / "bad.wav").c_str(), SND_SYNC | SND_NODEFAULT));
    // Played on without waiting, a file that is no sound still gives way to the default sound.
    EXPECT_FALSE(sndPlaySoundA((dir / "bad.wav").c_str(), SND_ASYNC));
    // A new sound takes the place of one still playing.
    WriteFile(dir / "long.wav", Wav(2));
    EXPECT_TRUE(sndPlaySoundA((dir / "long.wav").c_str(), SND_ASYNC));
    EXPECT_TRUE(sndPlaySoundA((dir / "aah.wav").c_str(), SND_ASYNC));
}

TEST(SndPlaySound, APipeInTheSoundsPlaceIsNotWaitedOn) {
    ScopedEnv sink("KESTO_AUDIO_SINK", std::string("fakesink"));
    ScopedEnv module("KESTO_GST_MODULE", std::string(KESTO_GST_MODULE_FILE));
    TempDir dir;
    testing_support::WatchedPipe pipe(dir / "aah.wav");
    // Neither waiting nor asynchronous playing opens the pipe, which has no writer.
    EXPECT_FALSE(sndPlaySoundA(pipe.path().c_str(), SND_SYNC | SND_NODEFAULT));
    EXPECT_FALSE(sndPlaySoundA(pipe.path().c_str(), SND_ASYNC | SND_NODEFAULT));
    EXPECT_FALSE(pipe.Opened());
}

TEST(SndPlaySound, ATestCanListenInstead) {
    std::vector<std::string> heard;
    // The handler receives the path as given and the raw flags, so SND_ASYNC appears as 1 in the
    // record.
    platform::win::SetSoundHandler([&](const std::string& p, UINT f) {
        heard.push_back(p + ":" + std::to_string(f));
        return true;
    });
    EXPECT_TRUE(sndPlaySoundA("/prog/aah.wav", SND_ASYNC));
    // Cleared before the check, as the handler holds a reference to heard, which ends with the
    // test.
    platform::win::SetSoundHandler(nullptr);
    EXPECT_EQ(heard, std::vector<std::string>{"/prog/aah.wav:1"});
}

TEST(SndPlaySound, ThePlayerGetsTheFoundFileAndWhetherTheCallWaits) {
    TempDir dir;
    WriteFile(dir / "aah.wav", "RIFF");
    std::vector<std::string> played;
    bool plays = true;
    // The player receives the path as found on disk and whether the call returns without waiting;
    // plays sets its answer.
    platform::win::SetSoundPlayer([&](const std::string& path, bool async) {
        played.push_back(path + (async ? " async" : " sync"));
        return plays;
    });
    EXPECT_TRUE(sndPlaySoundA((dir / "AAH.WAV").c_str(), SND_ASYNC));
    EXPECT_TRUE(sndPlaySoundA((dir / "aah.wav").c_str(), SND_SYNC | SND_NODEFAULT));
    EXPECT_FALSE(sndPlaySoundA((dir / "missing.wav").c_str(), SND_ASYNC | SND_NODEFAULT));
    EXPECT_FALSE(sndPlaySoundA("", SND_SYNC | SND_NODEFAULT));
    plays = false;
    // The player is reached but its false answer is passed on, so this call still adds a record.
    EXPECT_FALSE(sndPlaySoundA((dir / "aah.wav").c_str(), SND_ASYNC | SND_NODEFAULT));
    EXPECT_EQ(played, (std::vector<std::string>{dir / "aah.wav async", dir / "aah.wav sync",
                                                dir / "aah.wav async"}))
        << "a missing file never reaches the player";
    platform::win::SetSoundPlayer(nullptr);
}

TEST(SndPlaySound, WithoutAPlayerEverySoundIsTheDefaultSound) {
    platform::win::SetSoundPlayer(nullptr);
    TempDir dir;
    WriteFile(dir / "aah.wav", Wav(0.2));
    EXPECT_FALSE(sndPlaySoundA((dir / "aah.wav").c_str(), SND_SYNC | SND_NODEFAULT));
    EXPECT_FALSE(sndPlaySoundA((dir / "aah.wav").c_str(), SND_ASYNC));
}

TEST(Shell, StartsAProgramWithoutWaitingAndRefusesAMissingOne) {
    EXPECT_GT(vb::Shell("/bin/true", vb::vbNormalFocus), 0);
    TempDir dir;
    try {
        vb::Shell(dir / "sysoff", vb::vbNormalFocus);
        FAIL() << "a missing program started";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.Number(), vb::vbErrFileNotFound);
    }
}
