// How soon sound comes back after the sound server went away: restarted, killed (SIGKILL),
// stalled (SIGSTOP for 1, 5 and 10 s while a clip sounds, 1 s while the stream rests, and through
// the player's start, then SIGCONT), or not there when the player started. From the moment the
// server answers again, a click is loaded every 50 ms (each cut by a rest 40 ms later) while the
// sink's monitor is recorded; the first click heard says when sound was back, and the clicks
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
#include "monitor_recorder.h"
#include "player_options.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <signal.h>
#include <unistd.h>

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
const std::string kClip = sound_test::kFolder + "2ndStringB.swf";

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
    bool doubled = false;    // more onsets heard than clicks made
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

// From `answeredNs` on, clicks every kEvery; the first heard of them. The recorder is the one the
// other benches take for the server's kind (PipeWire's own on PipeWire).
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
        flash.LoadMovie(0, kClip);
        std::this_thread::sleep_until(at + 40ms);
        flash.LoadMovie(0, sound_test::kFolder + "rest.swf");
        at += kEvery;
    }
    std::this_thread::sleep_for(300ms);
    if (!recording) return outcome;
    const std::vector<float> heard = recorder.Samples();
    outcome.holes = recorder.Holes();
    std::vector<std::size_t> onsets;
    for (std::size_t on = NextOnset(heard, 0); on < heard.size(); on = NextOnset(heard, on + sound_test::kRate / 100))
        onsets.push_back(on);
    if (onsets.empty()) return outcome;
    outcome.heard = true;
    if (onsets.size() > calls.size()) {
        outcome.doubled = true;  // more onsets than clicks: something sounded twice
        return outcome;
    }
    // Counted back from the last, each onset is the click made as many calls before the last one;
    // the clicks before the first heard were lost while sound was not back. The last click's delay
    // is when the monitor delivered it, long after the comeback; each other click's, beside it, is
    // read on the sink's own samples, so that a recorder still unsettled by the comeback puts no
    // delivery time into it.
    const std::size_t lost = calls.size() - onsets.size();
    const double lastNs = recorder.DeliveredNs(onsets.back(), recorder.Around(onsets.back(), recorder.Clock(answeredNs)));
    outcome.lastMs = (lastNs - static_cast<double>(calls.back())) / 1e6;
    const auto delayMs = [&](std::size_t i) {
        const double heardApart = static_cast<double>(onsets.back() - onsets[i]) * 1000.0 / sound_test::kRate;
        const double madeApart = static_cast<double>(calls.back() - calls[lost + i]) / 1e6;
        return outcome.lastMs + madeApart - heardApart;
    };
    outcome.firstMs = delayMs(0);
    outcome.backMs = static_cast<double>(calls[lost] - answeredNs) / 1e6 + outcome.firstMs;
    outcome.nextMs = onsets.size() > 1 ? delayMs(1) : 1e9;
    for (std::size_t i = 1; i < onsets.size(); ++i)
        outcome.strayMs = std::max(outcome.strayMs, std::fabs(delayMs(i) - outcome.lastMs));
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
        flash->LoadMovie(0, kClip);  // a stream is open when the server goes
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
    flash->LoadMovie(0, kClip);  // made while the server is gone: never heard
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
        const bool ok = o.heard && !o.doubled && o.backMs <= 1000 && o.gonePercent <= 1 && o.lastMs <= 10 && o.strayMs <= 1;
        met = met && ok;
        if (!o.heard)
            std::printf("  %-26s no click heard within %.1f s   MISSED\n", what,
                        std::chrono::duration<double>(kListen).count());
        else if (o.doubled)
            std::printf("  %-26s more onsets heard than clicks made   MISSED\n", what);
        else
            std::printf("  %-26s sound back %.0f ms after the server answered (that click %.2f ms after its call,"
                        " the next %.2f ms, the last %.2f ms, the clicks after the first %.2f ms at most from the last"
                        " one's delay; the recording lost %zu samples); player while gone %.2f %% of a core   %s\n",
                        what, o.backMs, o.firstMs, o.nextMs, o.lastMs, o.strayMs, o.holes, o.gonePercent, ok ? "met" : "MISSED");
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
