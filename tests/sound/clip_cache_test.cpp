// The clip player's decoder and cache, without a sound server: what a clip file decodes to (any
// rate and channel count to mono at the output rate; anything damaged, empty or not a regular file
// to silence, and never waited on), and a clip asked for that the preload has not reached.
#include "audio_analysis.h"
#include "platform/flash/clip_cache.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <future>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::sound::Clip;
using platform::sound::kRate;
using sound_test::WavBytes;

// `seconds` of a sine at `hz`, sampled at `rate`.
std::vector<std::int16_t> Sine(double hz, int rate, double seconds)
{
    std::vector<std::int16_t> frames(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i] = static_cast<std::int16_t>(std::lround(12000 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate)));
    return frames;
}

// The pitch of a decoded clip at the output rate, by its rising zero crossings.
double PitchHz(const Clip& clip)
{
    int rises = 0;
    for (std::size_t i = 1; i < clip.samples.size(); ++i)
        if (clip.samples[i - 1] < 0 && clip.samples[i] >= 0) ++rises;
    return rises / (static_cast<double>(clip.samples.size()) / kRate);
}

void Write(const std::string& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

TEST(DecodeClip, WhatAFileDecodesTo)
{
    const std::string sound = WavBytes(kRate, 1, Sine(440, kRate, 0.5));
    struct Case {
        const char* what;
        std::string bytes;
        bool silent;
        std::size_t frames;  // at the output rate, mono; 0: none at all
        double hz;           // the pitch heard, where it sounds
    } const cases[] = {
        {"mono at the output rate, as it is", sound, false, static_cast<std::size_t>(kRate / 2), 440},
        {"stereo at 44.1 kHz, mixed down and resampled", WavBytes(44100, 2, Sine(440, 44100, 0.5)), false,
         static_cast<std::size_t>(kRate / 2), 440},
        {"mono at 22.05 kHz, resampled", WavBytes(22050, 1, Sine(330, 22050, 0.5)), false, static_cast<std::size_t>(kRate / 2), 330},
        {"nothing but zeros (a rest)", WavBytes(kRate, 1, std::vector<std::int16_t>(4800)), true, 4800, 0},
        {"cut off inside its header", sound.substr(0, 30), true, 0, 0},
        {"not a WAV file at all", std::string(4096, 'x'), true, 0, 0},
        {"empty", "", true, 0, 0},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = dir.filePath(QStringLiteral("clip.swf")).toStdString();
        Write(file, c.bytes);
        const auto clip = platform::sound::DecodeClip(file);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->silent, c.silent);
        if (c.frames == 0) {
            EXPECT_TRUE(clip->samples.empty());
        } else {
            EXPECT_NEAR(static_cast<double>(clip->samples.size()), static_cast<double>(c.frames), static_cast<double>(c.frames) * 0.01);
        }
        if (!c.silent) {
            EXPECT_NEAR(PitchHz(*clip), c.hz, c.hz * 0.01);
        }
    }
    EXPECT_TRUE(platform::sound::DecodeClip(dir.filePath(QStringLiteral("missing.swf")).toStdString())->silent);
    EXPECT_TRUE(platform::sound::DecodeClip(dir.path().toStdString())->silent) << "a folder named like a clip";
}

// A FIFO named like a clip has no writer: a reader that opened it would wait for ever.
TEST(DecodeClip, AFifoIsSilenceAndNeverWaitedOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string fifo = dir.filePath(QStringLiteral("fifo.swf")).toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto decoded = std::async(std::launch::async, [&] { return platform::sound::DecodeClip(fifo)->silent; });
    const bool returned = decoded.wait_for(10s) == std::future_status::ready;
    if (!returned) {
        // Lets the stuck reader go, so that the test fails rather than hangs.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    ASSERT_TRUE(returned) << "the decoder waited on a FIFO";
    EXPECT_TRUE(decoded.get());
}

// A clip outside the preload: not found before it is asked for, decoded on the cache's thread
// when asked, then found by the same path without the disk, and handed at once when asked again.
TEST(ClipCache, AClipAskedForIsDecodedOnceAndKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.filePath(QStringLiteral("late.swf")).toStdString();
    Write(file, WavBytes(kRate, 1, Sine(220, kRate, 0.2)));
    platform::sound::ClipCache cache("");
    ASSERT_TRUE(cache.WaitUntilPreloaded(10s));
    EXPECT_EQ(cache.Find(file), nullptr);

    std::promise<std::pair<const Clip*, std::thread::id>> handed;
    cache.Request(file, [&](const Clip* clip) { handed.set_value({clip, std::this_thread::get_id()}); });
    auto answer = handed.get_future();
    ASSERT_EQ(answer.wait_for(10s), std::future_status::ready) << "the clip asked for was never handed over";
    const auto [clip, thread] = answer.get();
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->silent);
    EXPECT_NE(thread, std::this_thread::get_id()) << "decoded on the caller's thread";

    std::remove(file.c_str());  // kept: no second read
    EXPECT_EQ(cache.Find(file), clip);
    const Clip* again = nullptr;
    cache.Request(file, [&](const Clip* c) { again = c; });
    EXPECT_EQ(again, clip) << "a decoded clip is handed at once, on the caller's thread";
}

}  // namespace
