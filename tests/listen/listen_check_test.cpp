// The playback listener's judgement, on recordings made from the real clips as a sink would hear
// them, whole and then damaged in the ways a player or a server can damage them.
#include "listen_check.h"

#include "audio_analysis.h"
#include "platform/drive/drive_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr long long kStep = listen::kRate / 4;
constexpr long long kLead = listen::kRate / 2;  // silence before PLAY's first step
constexpr long long kMs = listen::kRate / 1000;

const listen::ClipSet& Clips()
{
    static const listen::ClipSet clips = [] {
        listen::ClipSet set;
        const auto folder = platform::ResolveWindowsPath("C:\\Program Files\\Fretlane\\Strumwell\\");
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (auto wav = sound_test::ReadWav(entry.path())) set[entry.path().filename().string()] = wav->samples;
        return set;
    }();
    return clips;
}

// A short song: a crotchet chord, a rest, a quaver pair of one chord, notes at fret 2 and 12, a
// two-step rest, and a last chord.
const std::vector<listen::Expected> kSong{
    {"G.swf", 2}, {"rest.swf", 1}, {"Am7.swf", 1}, {"Am7.swf", 1}, {"1stStringF#.swf", 1},
    {"rest.swf", 2}, {"6thStringTopE.swf", 2}, {"D7.swf", 1}, {"rest.swf", 1},
};

// Where each entry of the song starts in a recording of it.
long long StartOf(std::size_t entry)
{
    long long at = kLead;
    for (std::size_t i = 0; i < entry; ++i) at += kSong[i].steps * kStep;
    return at;
}

// What the monitor holds when every step sounds on its grid point: each clip cut by the next.
std::vector<float> Played(const std::vector<listen::Expected>& song, double gain = 1.0)
{
    std::vector<float> heard(static_cast<std::size_t>(kLead), 0.0f);
    for (const auto& expected : song) {
        const auto& clip = Clips().at(expected.clip);
        for (long long i = 0; i < expected.steps * kStep; ++i) {
            const auto sample = static_cast<std::size_t>(i) < clip.size() ? clip[static_cast<std::size_t>(i)] : 0.0f;
            heard.push_back(static_cast<float>(std::round(gain * sample * 32768.0) / 32768.0));
        }
    }
    heard.resize(heard.size() + static_cast<std::size_t>(kLead), 0.0f);
    return heard;
}

std::vector<listen::Heard> Judge(const std::vector<float>& heard)
{
    listen::Options options;
    options.stepFrames = kStep;
    return listen::Listen(heard, Clips(), kSong, options);
}

std::string Faults(const listen::Heard& heard)
{
    std::string all;
    for (const auto& fault : heard.faults) all += fault + "; ";
    return all;
}

void Fill(std::vector<float>& heard, long long from, long long count, float value = 0.0f)
{
    for (long long i = from; i < from + count; ++i) heard[static_cast<std::size_t>(i)] = value;
}

// Puts the first `frames` of `clip` over the recording at `from`.
void Overwrite(std::vector<float>& heard, long long from, const std::string& clip, long long frames = kStep)
{
    const auto& samples = Clips().at(clip);
    for (long long i = 0; i < frames; ++i)
        heard[static_cast<std::size_t>(from + i)] = static_cast<std::size_t>(i) < samples.size() ? samples[static_cast<std::size_t>(i)] : 0.0f;
}

TEST(Listen, AWholePlaybackPassesAtAnyLevel)
{
    for (const double gain : {1.0, std::sqrt(2.0), 0.5}) {
        const auto verdicts = Judge(Played(kSong, gain));
        ASSERT_EQ(verdicts.size(), kSong.size());
        for (std::size_t i = 0; i < verdicts.size(); ++i) {
            const auto& v = verdicts[i];
            EXPECT_TRUE(v.found && v.faults.empty()) << "gain " << gain << ", " << v.expected.clip << ": " << Faults(v);
            EXPECT_EQ(v.frame, StartOf(i)) << v.expected.clip;
            if (v.expected.IsRest()) continue;
            EXPECT_EQ(v.offGrid, 0) << v.expected.clip;
            EXPECT_EQ(v.startCut, 0) << v.expected.clip;
            EXPECT_GE(v.sounded, v.wanted) << v.expected.clip;
            EXPECT_NEAR(v.gain, gain, 0.01) << v.expected.clip;
        }
        EXPECT_NEAR(verdicts[4].pitchHz, 369.99, 3.0);  // F# on the 1st string
        EXPECT_NEAR(verdicts[6].pitchHz, 164.81, 1.5);  // E at the 12th fret of the 6th
    }
}

// Each case damages one entry of a whole recording; that entry, and no other, is faulted, as said.
struct Damage {
    const char* what;
    std::size_t entry;
    std::function<void(std::vector<float>&)> apply;
    const char* fault;
};

TEST(Listen, EachDamageIsFaultedOnItsClipAlone)
{
    const std::vector<Damage> cases{
        {"a 10 ms dropout inside a quaver", 4,
         [](auto& heard) { Fill(heard, StartOf(4) + 80 * kMs, 10 * kMs); }, "gap at +80.0 ms"},
        {"a crotchet whose first 5 ms are silence", 6,
         [](auto& heard) { Fill(heard, StartOf(6), 5 * kMs); }, "cut at its start: the first 5.0 ms"},
        {"a step silenced by a rest", 2,
         [](auto& heard) { Fill(heard, StartOf(2), kStep); }, "missing: silence on its place"},
        {"the note a fret lower", 4,
         [](auto& heard) { Overwrite(heard, StartOf(4), "1stStringF.swf"); }, "heard 1stStringF.swf instead"},
        {"the plain chord for the seventh", 7,
         [](auto& heard) { Overwrite(heard, StartOf(7), "D.swf"); }, "heard D.swf instead"},
        {"a clip cut 40 ms early by silence", 0,
         [](auto& heard) { Fill(heard, StartOf(1) - 40 * kMs, 40 * kMs); }, "gap at +460.0 ms"},
        {"a crotchet that a rest does not cut", 1,
         [](auto& heard) { Overwrite(heard, StartOf(0), "G.swf", 3 * kStep); }, "sounds during the rest"},
    };
    for (const auto& damage : cases) {
        auto heard = Played(kSong);
        damage.apply(heard);
        const auto verdicts = Judge(heard);
        for (std::size_t i = 0; i < verdicts.size(); ++i) {
            if (i == damage.entry)
                EXPECT_NE(Faults(verdicts[i]).find(damage.fault), std::string::npos)
                    << damage.what << ": " << Faults(verdicts[i]);
            else
                EXPECT_TRUE(verdicts[i].faults.empty()) << damage.what << ", " << verdicts[i].expected.clip << ": "
                                                        << Faults(verdicts[i]);
        }
    }
}

TEST(Listen, LostRecordingShowsAsAJumpAndLaterClipsStayFound)
{
    auto heard = Played(kSong);
    const auto lost = static_cast<std::ptrdiff_t>(StartOf(6) + 100 * kMs);
    heard.erase(heard.begin() + lost, heard.begin() + lost + 7 * kMs);
    const auto verdicts = Judge(heard);
    EXPECT_NE(Faults(verdicts[6]).find("7.0 ms) off its time"), std::string::npos) << Faults(verdicts[6]);
    EXPECT_TRUE(verdicts[7].found && verdicts[7].faults.empty()) << Faults(verdicts[7]);
    EXPECT_EQ(verdicts[7].offGrid, -7 * kMs);
}

TEST(Listen, ALateStepLengthensTheClipBeforeIt)
{
    // The quaver pair's second chord comes 20 ms late: the first sounds on, whole.
    auto heard = Played(kSong);
    Overwrite(heard, StartOf(2), "Am7.swf", kStep + 20 * kMs);
    Overwrite(heard, StartOf(3) + 20 * kMs, "Am7.swf", kStep - 20 * kMs);
    const auto verdicts = Judge(heard);
    EXPECT_TRUE(verdicts[2].faults.empty()) << Faults(verdicts[2]);
    EXPECT_EQ(verdicts[2].cutLate, 20 * kMs);
    EXPECT_EQ(verdicts[3].offGrid, 20 * kMs);
}

TEST(Listen, ANoteOutOfTuneIsAWrongPitch)
{
    // The F# played 3 % fast, as a player resampling at the wrong rate would.
    auto heard = Played(kSong);
    const auto& clip = Clips().at("1stStringF#.swf");
    for (long long i = 0; i < kStep; ++i) {
        const double at = static_cast<double>(i) * 1.03;
        const auto k = static_cast<std::size_t>(at);
        const double frac = at - static_cast<double>(k);
        heard[static_cast<std::size_t>(StartOf(4) + i)] =
            static_cast<float>((1.0 - frac) * clip[k] + frac * clip[k + 1]);
    }
    const auto verdicts = Judge(heard);
    EXPECT_NE(Faults(verdicts[4]).find("wrong pitch"), std::string::npos) << Faults(verdicts[4]);
}

TEST(Listen, ClipsSwappedAreFaultedBothWays)
{
    // The pair's second Am7 and the F# change places.
    auto heard = Played(kSong);
    Overwrite(heard, StartOf(3), "1stStringF#.swf");
    Overwrite(heard, StartOf(4), "Am7.swf");
    const auto verdicts = Judge(heard);
    EXPECT_FALSE(verdicts[3].faults.empty());
    EXPECT_FALSE(verdicts[4].faults.empty());
}

TEST(Listen, ReadsItsArgumentsAndNoteNames)
{
    const struct {
        const char* text;
        bool valid;
        int steps;
    } args[]{{"Am7.swf:2", true, 2}, {"rest.swf", true, 1}, {"1stStringF#.swf:1", true, 1},
             {"G.swf:0", false, 0},  {"G:2", false, 0},      {"G.swf:x", false, 0}, {"G.swf:2x", false, 0}};
    for (const auto& arg : args) {
        const auto parsed = listen::ParseExpected(arg.text);
        EXPECT_EQ(parsed.has_value(), arg.valid) << arg.text;
        if (parsed) {
            EXPECT_EQ(parsed->steps, arg.steps) << arg.text;
        }
    }
    const struct {
        const char* clip;
        double hz;  // 0: no note
    } notes[]{{"1stStringF#.swf", 369.99}, {"1stStringE.swf", 329.63}, {"6thStringTopE.swf", 164.81},
              {"2ndStringC.swf", 261.63},  {"5thStringA#.swf", 116.54}, {"4thStringTopD.swf", 293.66},
              {"Am7.swf", 0},              {"1stStringTopF.swf", 0},   {"7thStringE.swf", 0}, {"rest.swf", 0}};
    for (const auto& note : notes) {
        const auto hz = listen::NoteHz(note.clip);
        EXPECT_EQ(hz.has_value(), note.hz > 0) << note.clip;
        if (hz) {
            EXPECT_NEAR(*hz, note.hz, 0.01) << note.clip;
        }
    }
}

}  // namespace
