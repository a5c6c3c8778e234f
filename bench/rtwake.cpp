// How late the machine wakes a real-time thread, idle and beside `stress-ng --cpu N` (N: the
// cores): the floor under every sound figure taken on this machine (wake_probe.h). The sound
// benches print the same line for each of their runs.
// Needs CAP_SYS_NICE (or root) for real-time scheduling.
//
//   build/bench/rtwake [seconds]   (default 20 s each)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "machine_load.h"
#include "wake_probe.h"

namespace {

void Measure(const char* condition, int seconds)
{
    const std::string load = bench::LoadAverage();
    bench::WakeProbe probe;
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const std::string report = probe.Report();
    std::printf("%s (load average %s, then %s, on %d cores):\n%s\n", condition, load.c_str(),
                bench::LoadAverage().c_str(), bench::Cores(), report.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    Measure("idle", seconds);
    bench::Stress stress;
    if (!stress.Running()) {
        std::printf("beside stress-ng: not measured, stress-ng is not installed\n");
        return 0;
    }
    Measure("beside stress-ng", seconds);
    return 0;
}
