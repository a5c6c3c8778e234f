// The real player while the run's sound server goes away and comes back: restarted, killed,
// stalled, or not there at first. Once the server answers again the next click is heard whole at
// its pitch, and a click made while it was gone is never heard late; meanwhile every load
// returns at once, and waiting for the server costs next to nothing. Judged by what the sink's
// monitor records, never by when.
#include "listening.h"
#include "platform/drive/drive_mapping.h"
#include "platform/flash/sound_flash.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>


#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using namespace sound_test;
using platform::SoundFlash;

const std::string kA3Clip = kFolder + "3rdStringA.swf", kE4Clip = kFolder + "2ndStringE.swf";
constexpr auto kComeBackWithin = 10s;  // generous: the fault is a player that never comes back

std::unique_ptr<SoundFlash> Player()
{
    SoundFlash::Options options;
    options.preloadFolder = kFolder;
    return std::make_unique<SoundFlash>(options);
}

// Waits up to kComeBackWithin for `holds`; returns whether it came to hold.
template <typename Condition>
bool Within(Condition holds)
{
    const auto until = std::chrono::steady_clock::now() + kComeBackWithin;
    while (std::chrono::steady_clock::now() < until) {
        if (holds()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// Waits until the player is connected, `connections` times in all; returns whether it is.
bool Connected(const SoundFlash& flash, int connections)
{
    return Within([&] { return !flash.DriverName().empty() && flash.Connections() >= connections; });
}

// Waits until the player's stream rests (the output lets it go after a while of silence).
bool StreamRests(const SoundFlash& flash)
{
    return Within([&] { return !flash.StreamOpen(); });
}

// Where the recording's click begins in the clip: the clip offset whose next 3 ms match the
// recording's first 3 ms best, less the clip's own quiet lead-in (0: from its very start), and how
// well they match (1: exactly). The clip reaches the sink's monitor exact to the rounding of its
// samples, so its own start matches to within that, and any other offset less, even a whole
// period of the tone later; a match well below 1 is not the clip's sound at all. The whole clip
// is searched: a click placed on frames the sink has already played may lose more than a queue.
struct StartHeard {
    std::size_t framesCut = 0;
    double match = 0.0;
};
std::optional<StartHeard> WhereTheClipStarts(const std::vector<float>& heard, const std::string& clip)
{
    const auto wav = ReadWav(platform::ResolveWindowsPath(clip));
    const std::size_t onset = FirstAudible(heard);
    if (!wav || onset + Ms(3) > heard.size()) return std::nullopt;
    const std::vector<float> start = Slice(heard, onset, Ms(3));
    double startEnergy = 0;
    for (const float v : start) startEnergy += static_cast<double>(v) * v;
    StartHeard best;
    std::size_t bestOffset = 0;
    for (std::size_t offset = 0; offset + Ms(3) <= wav->samples.size(); ++offset) {
        double dot = 0, energy = 0;
        for (std::size_t j = 0; j < start.size(); ++j) {
            dot += static_cast<double>(start[j]) * wav->samples[offset + j];
            energy += static_cast<double>(wav->samples[offset + j]) * wav->samples[offset + j];
        }
        if (energy > 0 && startEnergy > 0) {
            if (const double match = dot / std::sqrt(energy * startEnergy); match > best.match) {
                best.match = match;
                bestOffset = offset;
            }
        }
    }
    const std::size_t leadIn = FirstAudible(wav->samples);
    best.framesCut = bestOffset > leadIn ? bestOffset - leadIn : 0;
    return best;
}

// A click of E4 while the monitor is recorded: heard, from its very start, at its pitch, and
// nothing of A3 (the click made while the server was gone) with it.
void ExpectClickHeardWhole(SoundFlash& flash)
{
    MonitorRecording recording;
    ASSERT_TRUE(recording.Start()) << "parec cannot record the default sink's monitor: " << recording.Why();
    std::this_thread::sleep_for(100ms);
    flash.LoadMovie(0, kE4Clip);
    std::this_thread::sleep_for(700ms);
    flash.LoadMovie(0, kFolder + "rest.swf");  // the clip lasts 2 s: cut it before the next click
    std::this_thread::sleep_for(100ms);
    const auto heard = recording.Stop();
    const std::size_t onset = FirstAudible(heard);
    ASSERT_LT(onset, heard.size()) << "the click after the server came back was not heard";
    const auto track = PitchTrack(heard, onset + Ms(20), std::min(LastAudible(heard), onset + Ms(620)), 150, 500);
    EXPECT_GT(ShareAt(track, kE4), 0.8);
    EXPECT_EQ(ShareAt(track, kA3), 0.0) << "the click made while the server was gone sounded late";
    const auto start = WhereTheClipStarts(heard, kE4Clip);
    ASSERT_TRUE(start) << "the clip cannot be read, or the click came at the recording's very end";
    ASSERT_GT(start->match, 0.99) << "the sound heard first is not the click's clip";
    EXPECT_LT(start->framesCut, Ms(1) / 2)
        << "the click's first " << static_cast<double>(start->framesCut) * 1000.0 / kRate << " ms were cut off";
}


// The check above on recordings made of the clips themselves, without a server: a click heard from
// its start, one that lost its first frames, milliseconds or half a second, and another clip.
TEST(ClickStart, IsToldWholeCutOrNotTheClip)
{
    const auto e4 = ReadWav(platform::ResolveWindowsPath(kE4Clip));
    const auto a3 = ReadWav(platform::ResolveWindowsPath(kA3Clip));
    ASSERT_TRUE(e4 && a3) << "the clips cannot be read";
    const auto heardFrom = [](const std::vector<float>& clip, std::size_t from) {
        std::vector<float> heard(Ms(100), 0.0f);
        heard.insert(heard.end(), clip.begin() + static_cast<std::ptrdiff_t>(from), clip.end());
        return heard;
    };
    const std::size_t leadIn = FirstAudible(e4->samples);
    struct Case {
        const char* what;
        std::vector<float> heard;
        std::size_t framesCut;
    } const cases[] = {
        {"whole", heardFrom(e4->samples, 0), 0},
        {"its first 10 frames cut", heardFrom(e4->samples, leadIn + 10), 10},
        {"its first 10 ms cut", heardFrom(e4->samples, leadIn + Ms(10)), Ms(10)},
        {"its first 500 ms cut", heardFrom(e4->samples, leadIn + Ms(500)), Ms(500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = WhereTheClipStarts(c.heard, kE4Clip);
        ASSERT_TRUE(start);
        EXPECT_GT(start->match, 0.999);
        // To a few frames: a cut that lands near a zero crossing is heard a little later.
        EXPECT_NEAR(static_cast<double>(start->framesCut), static_cast<double>(c.framesCut), 8.0);
    }
    const auto other = WhereTheClipStarts(heardFrom(a3->samples, 0), kE4Clip);
    ASSERT_TRUE(other);
    EXPECT_LT(other->match, 0.99) << "another clip's start passed for this one's";
}

// Loads made while the server is gone return at once. The bound is generous: the fault it catches
// is a load that waits for the server.
void ExpectLoadsReturnAtOnce(SoundFlash& flash)
{
    for (const std::string& clip : {kA3Clip, kFolder + "rest.swf", kA3Clip}) {
        const auto before = std::chrono::steady_clock::now();
        flash.LoadMovie(0, clip);
        EXPECT_LT(std::chrono::steady_clock::now() - before, 100ms) << "a load waited while the server was gone";
    }
}

class ServerComeback : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (server.Kind() != ServerKind::kNone) return;
        if (qEnvironmentVariable("STRUMWELL_SOUND_SERVER") == QStringLiteral("required"))
            FAIL() << "the sound server started for this run does not answer";
        GTEST_SKIP() << "no sound server reachable: start one with eval \"$(tools/pulse-null-sink.sh)\""
                        " or eval \"$(tools/pipewire-null-sink.sh)\"";
    }

    SoundServer server;
};

// What the player is doing when its server goes.
enum class Doing {
    kPlaying,   // a clip sounds in its open stream
    kResting,   // its stream rests after a while of silence (closed, or inactive on PipeWire)
    kStarting,  // it is only being made, and connects to a server that does not answer
};

// While a clip sounds the server goes away in one of four ways and comes back; a click made
// meanwhile is loaded at once and never heard. A stall is also tried while another client records
// the sink and so holds it to a short latency, as on a desktop: the server then works off the
// time it stood still, and a click placed by a stale idea of when frames are heard loses its
// start. And a stall while the stream rests, the click made meanwhile opening it again, and one
// through the player's start.
TEST_F(ServerComeback, TheNextClickIsHeardWholeOnceTheServerAnswers)
{
    struct Case {
        const char* what;
        std::function<bool(const SoundServer&)> away;
        std::chrono::milliseconds gone;
        std::function<bool(const SoundServer&)> back;
        bool newConnection;
        bool recordedMeanwhile = false;
        Doing doing = Doing::kPlaying;
    } const cases[] = {
        {"restarted", [](const SoundServer& s) { return s.End(SIGTERM); }, 500ms,
         [](const SoundServer& s) { return s.Start(); }, true},
        {"killed", [](const SoundServer& s) { return s.End(SIGKILL); }, 500ms,
         [](const SoundServer& s) { return s.Start(); }, true},
        {"stalled for 1 s", [](const SoundServer& s) { return s.Signal(SIGSTOP); }, 1000ms,
         [](const SoundServer& s) { return s.Signal(SIGCONT); }, false},
        {"stalled for 4 s, longer than a connection is waited for", [](const SoundServer& s) { return s.Signal(SIGSTOP); },
         4000ms, [](const SoundServer& s) { return s.Signal(SIGCONT); }, false},
        {"stalled for 1 s while the sink is recorded", [](const SoundServer& s) { return s.Signal(SIGSTOP); }, 1000ms,
         [](const SoundServer& s) { return s.Signal(SIGCONT); }, false, true},
        {"stalled for 4 s while the sink is recorded", [](const SoundServer& s) { return s.Signal(SIGSTOP); }, 4000ms,
         [](const SoundServer& s) { return s.Signal(SIGCONT); }, false, true},
        {"stalled for 1 s while the stream rests", [](const SoundServer& s) { return s.Signal(SIGSTOP); }, 1000ms,
         [](const SoundServer& s) { return s.Signal(SIGCONT); }, false, false, Doing::kResting},
        {"stalled for 4 s through the player's start", [](const SoundServer& s) { return s.Signal(SIGSTOP); }, 4000ms,
         [](const SoundServer& s) { return s.Signal(SIGCONT); }, false, false, Doing::kStarting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<SoundFlash> flash;
        const ServerComesBack mended(server);  // before the player goes, which may wait for the server
        if (c.doing == Doing::kStarting) {
            ASSERT_TRUE(c.away(server)) << "the server could not be sent away";
            flash = Player();
            ASSERT_TRUE(flash->WaitUntilReady(10s));
        } else {
            flash = Player();
            ASSERT_TRUE(flash->WaitUntilReady(10s));
            ASSERT_TRUE(Connected(*flash, 1)) << "the player found no server at first";
        }
        MonitorRecording meanwhile;
        if (c.recordedMeanwhile) {
            ASSERT_TRUE(meanwhile.Start()) << "parec cannot record the default sink's monitor: " << meanwhile.Why();
        }
        if (c.doing == Doing::kPlaying) {
            flash->LoadMovie(0, kE4Clip);  // a stream is open and playing when the server goes
            std::this_thread::sleep_for(300ms);
        } else if (c.doing == Doing::kResting) {
            flash->LoadMovie(0, kE4Clip);
            std::this_thread::sleep_for(300ms);
            flash->LoadMovie(0, kFolder + "rest.swf");
            ASSERT_TRUE(StreamRests(*flash)) << "the stream did not rest after silence";
        }
        if (c.doing != Doing::kStarting) {
            ASSERT_TRUE(c.away(server)) << "the server could not be sent away";
        }
        // The bound is far above what waiting costs and far below what a thread that spins takes,
        // also on a busy machine: the fault it catches is a loop that does not wait.
        const ProcessorTime whileGone;
        std::this_thread::sleep_for(c.gone / 2);
        ExpectLoadsReturnAtOnce(*flash);
        std::this_thread::sleep_for(c.gone / 2);
        EXPECT_LT(whileGone.ShareOfACore(), 0.2) << "the player kept a processor busy while the server was gone";
        ASSERT_TRUE(c.back(server)) << "the server did not come back";
        ASSERT_NE(AnsweringServer(), ServerKind::kNone) << "the server does not answer";
        ASSERT_TRUE(Connected(*flash, c.newConnection ? 2 : 1)) << "the player did not come back";
        EXPECT_EQ(flash->DriverName(), DriverFor(server.Kind())) << "not back on the server's own interface";
        ExpectClickHeardWhole(*flash);
        ExpectClickHeardWhole(*flash);  // and the one after: the player is not mute now
        if (c.recordedMeanwhile) meanwhile.Stop();
    }
}

// A player started before its server: silent at first, it finds the server once it is started.
TEST_F(ServerComeback, AServerStartedLaterIsFound)
{
    QTemporaryDir dir(QStringLiteral("/tmp/strumwell-later-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const SoundServer later(server.Kind(), dir.path().toStdString());
    ScopedEnv pulse("PULSE_SERVER", later.PulseServer().c_str());
    ScopedEnv runtime("XDG_RUNTIME_DIR", later.Dir().c_str());
    ScopedEnv pipewire("PIPEWIRE_RUNTIME_DIR", later.Dir().c_str());
    auto flash = Player();
    ASSERT_TRUE(flash->WaitUntilReady(10s));
    EXPECT_EQ(flash->DriverName(), "");
    std::this_thread::sleep_for(500ms);
    ExpectLoadsReturnAtOnce(*flash);
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(later.Start()) << "a server could not be started in " << later.Dir();
    struct Stop {
        const SoundServer& server;
        ~Stop() { server.Stop(); }
    } const stop{later};
    ASSERT_TRUE(Connected(*flash, 1)) << "the player did not find the server started after it";
    EXPECT_EQ(flash->DriverName(), DriverFor(server.Kind()));
    ExpectClickHeardWhole(*flash);
}

}  // namespace
