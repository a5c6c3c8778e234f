// How soon sound comes back after the sound server went away: restarted, killed (SIGKILL),
// stalled (SIGSTOP for 1, 5 and 10 s while a clip sounds, 1 s while the stream rests, and through
// the player's start, then SIGCONT), or not there when the player started. From the moment the
// server answers again, a click is loaded every 50 ms (each cut by a rest 40 ms later, six notes
// in turn, by which each onset heard is told apart) while the sink's monitor is recorded; the
// first click heard says when sound was back, and the clicks
// after it, made once sound is back, whether they come on time: the last one delivered within
// 10 ms of its call, as any click, and the others as late as it, to 1 ms, counted in the sink's
// samples. While the server is gone the player's processor time is taken (target: at most 1 % of
// a core, no busy reconnect loop). Targets: sound back within 1 s of the server answering, and
// the clicks after it on time.
// Only against a server the project's scripts started (it is stopped and started again):
//
//   eval "$(tools/pulse-null-sink.sh)" && build/bench/comeback
//   eval "$(tools/pipewire-null-sink.sh)" && build/bench/comeback

#include "listening.h"
#include "platform/files/read_file.h"
#include "installed_clips.h"
#include "monitor_recorder.h"
#include "player_options.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <signal.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using sound_test::ServerKind;
using sound_test::SoundServer;

constexpr auto kEvery = 50ms;
constexpr auto kListen = 2000ms;
// The clicks sound these notes in turn, so that an onset heard tells which click it is even where
// the recording around a comeback loses or splits some of them: the same note comes again only
// 300 ms later, so a click is told from the one of its note before it up to 250 ms late.
const std::array<std::string, 6> kClicks = {"2ndStringB.swf", "1stStringE.swf", "1stStringG.swf",
                                            "1stStringA.swf", "1stStringC.swf", "1stStringD.swf"};
// The note that sounds when the server goes, and the click made while it is gone: none of the
// clicks', so that what the server still held from before is told from them; and that click, whose
// load must be dropped as stale, if it ever sounded late.
const std::string kBefore = "3rdStringG.swf";
const std::string kWhileGone = "3rdStringA.swf";
constexpr std::size_t kHead = sound_test::kRate / 50;  // 20 ms of a note tell which it is
constexpr std::size_t kReach = sound_test::kRate / 500;  // how far before its onset a note may start
constexpr double kEarliestMs = -50;                     // how early a busy recorder may put a delivery

// Whether the server was started by the project's scripts, in a folder of their own.
bool OursToStop(const SoundServer& server)
{
    if (server.Kind() == ServerKind::kPipeWire) return std::filesystem::exists(server.Dir() + "/pipewire.pid");
    const auto cmdline = platform::files::ReadWholeFile("/proc/" + std::to_string(server.Pid()) + "/cmdline");
    return cmdline.bytes && cmdline.bytes->find("sink_name=strumwell_null") != std::string::npos;
}

struct Outcome {
    bool heard = false;
    double backMs = 0;       // from the server answering to the first click heard
    double firstMs = 0;      // that click's own delay from its call (it may have waited for the stream)
    double nextMs = 0;       // the next click's delay from its call: the first made once sound is back
    double lastMs = 0;       // the last click's delay from its call, delivered
    double strayMs = 0;      // how far the clicks after the first strayed from the last one's delay
    bool doubled = false;    // a click heard twice, or out of order
    std::size_t strays = 0;  // onsets of no click made since: a click cut or split, or one from before, late
    std::size_t lost = 0;    // clicks made after the first heard that were not heard
    std::size_t leftover = 0;  // onsets from before the comeback, ahead of the clicks
    double gonePercent = 0;  // the player's processor time while the server was gone
    std::size_t holes = 0;   // samples the recording lost
};

// The next onset at or after `from` that rises out of at least 5 ms of silence (after `from`, but
// for the recording's start, which rises out of silence). What the recording lost (NaN) is not
// silence: sound after it is no onset.
std::size_t NextOnset(const std::vector<float>& heard, std::size_t from)
{
    std::size_t quiet = from == 0 ? sound_test::kRate : 0;
    for (std::size_t i = from; i < heard.size(); ++i) {
        if (std::isnan(heard[i])) {
            quiet = 0;
        } else if (std::fabs(heard[i]) > sound_test::kAudible) {
            if (quiet >= static_cast<std::size_t>(sound_test::kRate / 200)) return i;
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return heard.size();
}

// The notes' first samples, as the player has them: the clicks', then kBefore's and kWhileGone's.
struct Note {
    std::vector<float> head;
    std::size_t lead = 0;  // where the head turns audible
    double hz = 0;
};
const std::vector<Note>& Notes()
{
    static const std::vector<Note> notes = [] {
        std::vector<Note> all;
        std::vector<std::string> names(kClicks.begin(), kClicks.end());
        names.push_back(kBefore);
        names.push_back(kWhileGone);
        for (const std::string& name : names) {
            const std::vector<float>& samples = bench::ClipSamples(sound_test::kFolder + name);
            Note note;
            note.head = sound_test::Slice(samples, 0, kHead);
            note.lead = sound_test::FirstAudible(note.head);
            note.hz = sound_test::PitchHz(sound_test::Slice(samples, sound_test::Ms(20), sound_test::Ms(100)), sound_test::kRate, 100, 1000);
            all.push_back(std::move(note));
        }
        return all;
    }();
    return notes;
}
constexpr std::size_t kBeforeNote = kClicks.size();
constexpr std::size_t kWhileGoneNote = kClicks.size() + 1;

// Which note starts at the onset `onset`: the one whose head the recording follows there, to a
// normalised correlation of 0.9; none where no head fits, or where the recording lost samples.
std::optional<std::size_t> NoteAt(const std::vector<float>& heard, std::size_t onset)
{
    std::optional<std::size_t> best;
    double bestCorrelation = 0.9;
    for (std::size_t k = 0; k < Notes().size(); ++k) {
        const Note& note = Notes()[k];
        if (note.lead >= note.head.size()) continue;
        // Where the note would start: where its head turns audible at the onset, or up to 2 ms
        // either way where the recording has it at another level than the clip (PipeWire's mono
        // capture of a stereo monitor is 3 dB louder).
        for (std::size_t shifted = 0; shifted <= 2 * kReach; ++shifted) {
            if (onset + kReach < note.lead + shifted) continue;
            const std::size_t at = onset + kReach - note.lead - shifted;
            if (at + note.head.size() > heard.size()) continue;
            double xy = 0, xx = 0, yy = 0;
            for (std::size_t i = 0; i < note.head.size(); ++i) {
                const double x = heard[at + i], y = note.head[i];
                if (std::isnan(x)) return std::nullopt;
                xy += x * y;
                xx += x * x;
                yy += y * y;
            }
            const double correlation = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
            if (correlation > bestCorrelation) {
                bestCorrelation = correlation;
                best = k;
            }
        }
    }
    return best;
}

// Whether the sound from `onset` on is kBefore's note somewhere in its course.
bool BeforeNoteAt(const std::vector<float>& heard, std::size_t onset)
{
    const double hz = sound_test::PitchHz(sound_test::Slice(heard, onset, sound_test::Ms(30)), sound_test::kRate, 100, 1000);
    const double want = Notes()[kBeforeNote].hz;
    return want > 0 && std::fabs(hz - want) < want * 0.04;
}

// From `answeredNs` on, clicks every kEvery, each a note of kClicks in turn; the first heard of
// them. The recorder is the one the other benches take for the server's kind (PipeWire's own on
// PipeWire).
Outcome ListenForTheFirstClick(platform::SoundFlash& flash, std::int64_t answeredNs, ServerKind kind)
{
    Outcome outcome;
    bench::MonitorRecorder recorder(bench::ChooseRecorder(sound_test::DriverFor(kind)));
    std::vector<std::int64_t> calls;
    const bool recording = recorder.Start();
    auto at = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(answeredNs));
    const auto until = std::chrono::steady_clock::now() + kListen;
    while (at < until) {
        std::this_thread::sleep_until(at);
        calls.push_back(bench::NowNs());
        flash.LoadMovie(0, sound_test::kFolder + kClicks[(calls.size() - 1) % kClicks.size()]);
        std::this_thread::sleep_until(at + 40ms);
        flash.LoadMovie(0, sound_test::kFolder + "rest.swf");
        at += kEvery;
    }
    std::this_thread::sleep_for(300ms);
    if (!recording) return outcome;
    const std::vector<float> heard = recorder.Samples();
    outcome.holes = recorder.Holes();
    // Each onset of a click's note is the latest click of that note made before its delivery
    // (less kEarliestMs). What comes well ahead of the first click heard, or just ahead of it with
    // the note that sounded when the server went, is from before the comeback (a null sink that
    // was stalled renders the time it stood still at once when it goes on). Anything else is a
    // stray: a click cut or split, the click made while the server was gone (wherever it sounds),
    // or a click never made; with no click heard, every onset is. The monitor's rate is taken as it
    // should be: a stalled sink's catching up delivers seconds of samples at once, which would tilt
    // a rate fitted to the deliveries.
    const bench::MonitorRecorder::SampleClock nominal;
    struct Heard {
        std::size_t onset;
        std::size_t call;
    };
    std::vector<Heard> clicks;
    std::vector<std::size_t> others;
    for (std::size_t on = NextOnset(heard, 0); on < heard.size(); on = NextOnset(heard, on + sound_test::kRate / 100)) {
        const auto note = NoteAt(heard, on);
        std::optional<std::size_t> call;
        if (note && *note < kClicks.size()) {
            const double deliveredNs = recorder.DeliveredNs(on, recorder.Around(on, nominal));
            for (std::size_t c = *note; c < calls.size(); c += kClicks.size())
                if (static_cast<double>(calls[c]) <= deliveredNs - kEarliestMs * 1e6) call = c;
        }
        if (note == kWhileGoneNote) {
            ++outcome.strays;
        } else if (!call) {
            others.push_back(on);
        } else if (!clicks.empty() && *call <= clicks.back().call) {
            outcome.doubled = true;
        } else {
            clicks.push_back({on, *call});
        }
    }
    for (const std::size_t on : others) {
        const bool before = !clicks.empty() && (on + sound_test::Ms(100) < clicks.front().onset ||
                                                (on < clicks.front().onset && BeforeNoteAt(heard, on)));
        ++(before ? outcome.leftover : outcome.strays);
    }
    if (clicks.empty()) return outcome;
    outcome.heard = true;
    // Every click from the first heard on sounds after a rest, so each has an onset of its own.
    outcome.lost = calls.size() - clicks.front().call - clicks.size();
    // The last click's delay is when the monitor delivered it, long after the comeback; each other
    // click's, beside it, is read on the sink's own samples, so that a recorder still unsettled by
    // the comeback puts no delivery time into it. The clicks before the first heard were lost
    // while sound was not back.
    const Heard& last = clicks.back();
    const double lastNs = recorder.DeliveredNs(last.onset, recorder.Around(last.onset, nominal));
    outcome.lastMs = (lastNs - static_cast<double>(calls[last.call])) / 1e6;
    const auto delayMs = [&](const Heard& click) {
        const double heardApart = static_cast<double>(last.onset - click.onset) * 1000.0 / sound_test::kRate;
        const double madeApart = static_cast<double>(calls[last.call] - calls[click.call]) / 1e6;
        return outcome.lastMs + madeApart - heardApart;
    };
    outcome.firstMs = delayMs(clicks.front());
    outcome.backMs = static_cast<double>(calls[clicks.front().call] - answeredNs) / 1e6 + outcome.firstMs;
    outcome.nextMs = clicks.size() > 1 ? delayMs(clicks[1]) : 1e9;
    for (std::size_t i = 1; i < clicks.size(); ++i)
        outcome.strayMs = std::max(outcome.strayMs, std::fabs(delayMs(clicks[i]) - outcome.lastMs));
    return outcome;
}

// What the player is doing when its server goes: a clip sounds in its open stream; its stream
// rests after a while of silence; or it is only being made (its first attempt to connect waits
// out its time, and the server stays stalled for `gone` after that). A click is made halfway
// through, which wakes the player and is never heard.
enum class Doing { kPlaying, kResting, kStarting };

struct Scenario {
    const char* what;
    std::function<bool(const SoundServer&)> away;
    std::chrono::milliseconds gone;
    std::function<bool(const SoundServer&)> back;
    Doing doing = Doing::kPlaying;
};

Outcome Run(const Scenario& scenario, const SoundServer& server)
{
    Outcome outcome;
    std::optional<platform::SoundFlash> flash;
    if (scenario.doing == Doing::kStarting) {
        if (!scenario.away(server)) return outcome;
        flash.emplace(bench::PlayerOptions());
        flash->WaitUntilReady(10s);  // its first attempt to connect has ended, its clips are decoded
    } else {
        flash.emplace(bench::PlayerOptions());
        flash->WaitUntilReady(10s);
        flash->LoadMovie(0, sound_test::kFolder + kBefore);  // a stream is open when the server goes
        std::this_thread::sleep_for(500ms);
        if (scenario.doing == Doing::kResting) {
            flash->LoadMovie(0, sound_test::kFolder + "rest.swf");
            for (int i = 0; i < 1000 && flash->StreamOpen(); ++i) std::this_thread::sleep_for(10ms);
            if (flash->StreamOpen()) std::printf("  (%s: the stream did not rest within 10 s)\n", scenario.what);
        }
        if (!scenario.away(server)) return outcome;
    }
    const sound_test::ProcessorTime whileGone;
    std::this_thread::sleep_for(scenario.gone / 2);
    flash->LoadMovie(0, sound_test::kFolder + kWhileGone);  // made while the server is gone: never heard
    std::this_thread::sleep_for(scenario.gone / 2);
    const double cpu = whileGone.ShareOfACore() * 100;
    if (!scenario.back(server)) return outcome;
    outcome = ListenForTheFirstClick(*flash, bench::NowNs(), server.Kind());
    outcome.gonePercent = cpu;
    return outcome;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);  // the server scripts run as child processes
    const SoundServer server;
    if (server.Kind() == ServerKind::kNone || !OursToStop(server)) {
        std::printf("comeback: no sound server of the project's scripts answers; start one with eval "
                    "\"$(tools/pulse-null-sink.sh)\" or eval \"$(tools/pipewire-null-sink.sh)\"\n");
        return 1;
    }
    const auto start = [](const SoundServer& s) { return s.Start(); };
    const auto resume = [](const SoundServer& s) { return s.Signal(SIGCONT); };
    const auto stall = [](const SoundServer& s) { return s.Signal(SIGSTOP); };
    const Scenario scenarios[] = {
        {"restarted", [](const SoundServer& s) { return s.End(SIGTERM); }, 2000ms, start},
        {"killed (SIGKILL)", [](const SoundServer& s) { return s.End(SIGKILL); }, 2000ms, start},
        {"stalled 1 s", stall, 1000ms, resume},
        {"stalled 5 s", stall, 5000ms, resume},
        {"stalled 10 s", stall, 10000ms, resume},
        {"stalled 1 s, resting", stall, 1000ms, resume, Doing::kResting},
        {"stalled through its start", stall, 3000ms, resume, Doing::kStarting},
    };
    bool met = true;
    std::printf("comeback on %s (%s); %s\n", sound_test::DriverFor(server.Kind()).c_str(), server.Dir().c_str(),
                bench::MonitorRecorder::Describe(bench::ChooseRecorder(sound_test::DriverFor(server.Kind()))));
    const auto print = [&](const char* what, const Outcome& o) {
        const bool ok = o.heard && !o.doubled && o.strays == 0 && o.lost == 0 && o.backMs <= 1000 && o.gonePercent <= 1 &&
                        o.firstMs >= 0 && o.nextMs >= 0 && o.lastMs >= 0 && o.lastMs <= 10 && o.strayMs <= 1;
        met = met && ok;
        if (!o.heard)
            std::printf("  %-26s no click heard within %.1f s (%zu onsets heard, none a click's)   MISSED\n", what,
                        std::chrono::duration<double>(kListen).count(), o.strays);
        else if (o.doubled)
            std::printf("  %-26s a click heard twice, or out of order   MISSED\n", what);
        else
            std::printf("  %-26s sound back %.0f ms after the server answered (that click %.2f ms after its call,"
                        " the next %.2f ms, the last %.2f ms, the clicks after the first %.2f ms at most from the last"
                        " one's delay; %zu clicks lost after it, %zu onsets of no click made since, %zu from before"
                        " the comeback; the recording lost %zu samples); player while gone %.2f %% of a core   %s\n",
                        what, o.backMs, o.firstMs, o.nextMs, o.lastMs, o.strayMs, o.lost, o.strays, o.leftover,
                        o.holes, o.gonePercent, ok ? "met" : "MISSED");
        std::fflush(stdout);  // each case as it ends, also into a file, where a later one may not end
    };
    for (const Scenario& scenario : scenarios) {
        const sound_test::ServerComesBack mended(server);
        print(scenario.what, Run(scenario, server));
    }
    {
        // Not there at first: a server of the same kind in a folder of its own, started later.
        QTemporaryDir dir(QStringLiteral("/tmp/strumwell-later-XXXXXX"));
        const SoundServer later(server.Kind(), dir.path().toStdString());
        sound_test::ScopedEnv pulse("PULSE_SERVER", later.PulseServer().c_str());
        sound_test::ScopedEnv runtime("XDG_RUNTIME_DIR", later.Dir().c_str());
        sound_test::ScopedEnv pipewire("PIPEWIRE_RUNTIME_DIR", later.Dir().c_str());
        platform::SoundFlash flash(bench::PlayerOptions());
        flash.WaitUntilReady(10s);
        const sound_test::ProcessorTime whileGone;
        std::this_thread::sleep_for(5s);
        const double cpu = whileGone.ShareOfACore() * 100;
        Outcome outcome;
        if (later.Start()) outcome = ListenForTheFirstClick(flash, bench::NowNs(), later.Kind());
        outcome.gonePercent = cpu;
        print("started after it", outcome);
        later.Stop();
    }
    std::printf("  targets (sound back within 1 s of the server answering; the last click within 10 ms of its call,"
                " those after the first within 1 ms of its delay; <= 1 %% of a core while it was gone): %s\n",
                met ? "met" : "MISSED");
    return met ? 0 : 1;
}
