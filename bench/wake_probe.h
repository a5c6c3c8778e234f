#pragma once
// How late the machine wakes a real-time thread while a bench measures: the floor under every
// sound figure. A SCHED_FIFO thread sleeps to absolute due times one PipeWire quantum (256 frames
// at 48 kHz) apart, as a graph cycle does, and notes how late it woke. It runs at the lowest
// real-time priority: above all ordinary work (stress-ng), below every audio thread, which it must
// not hold up while they are measured. On a machine whose scheduler keeps its promise to a
// real-time thread it wakes within a fraction of a millisecond whatever else runs; a wake later
// than a quantum is a cycle no sound server could have kept there, whatever its clients do. (A
// virtual machine's host may stop the virtual core the thread runs on: the steal time shows how
// much of the machine it took.)

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "percentile.h"

namespace bench {

class WakeProbe {
public:
    static constexpr long kPeriodNs = 256L * 1'000'000'000 / 48'000;  // one quantum
    static constexpr int kPriority = 1;

    WakeProbe() : before_(StealNow()), thread_([this] { Run(); }) {}
    ~WakeProbe() { Stop(); }
    WakeProbe(const WakeProbe&) = delete;
    WakeProbe& operator=(const WakeProbe&) = delete;

    // Ends the probe and says what it saw, on one line after `indent`.
    std::string Report(const char* indent = "  ")
    {
        Stop();
        char line[400];
        if (!realtime_) {
            std::snprintf(line, sizeof line, "%sthe machine's real-time wakes: not measured (no real-time scheduling here)", indent);
            return line;
        }
        if (lateMs_.empty()) return std::string(indent) + "the machine's real-time wakes: none measured";
        const auto over = [&](double ms) {
            return std::count_if(lateMs_.begin(), lateMs_.end(), [ms](double late) { return late > ms; });
        };
        std::snprintf(line, sizeof line,
                      "%sthe machine woke a real-time thread late by median %.3f ms, p99 %.3f ms, max %.3f ms; later than"
                      " 2 ms %td times, than a quantum (%.2f ms) %td times, in %zu wakes; steal time %.1f %%",
                      indent, Percentile(lateMs_, 0.5), Percentile(lateMs_, 0.99),
                      *std::max_element(lateMs_.begin(), lateMs_.end()), over(2.0), kPeriodNs / 1e6, over(kPeriodNs / 1e6),
                      lateMs_.size(), stealPercent_);
        return line;
    }

private:
    struct Ticks {
        unsigned long long steal = 0, total = 0;
    };
    static Ticks StealNow()
    {
        std::ifstream stat("/proc/stat");
        std::string cpu;
        stat >> cpu;
        Ticks t;
        unsigned long long field = 0;
        for (int i = 0; i < 8 && stat >> field; ++i) {
            t.total += field;
            if (i == 7) t.steal = field;
        }
        return t;
    }
    static long long NsOf(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

    void Run()
    {
        // Reset on fork: whatever this process starts later (stress-ng) must not inherit it.
        const sched_param param{kPriority};
        realtime_ = sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0;
        if (!realtime_) return;
        timespec next{};
        clock_gettime(CLOCK_MONOTONIC, &next);
        while (!stop_.load(std::memory_order_relaxed)) {
            next.tv_nsec += kPeriodNs;
            while (next.tv_nsec >= 1'000'000'000) {
                next.tv_nsec -= 1'000'000'000;
                ++next.tv_sec;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            lateMs_.push_back(static_cast<double>(NsOf(now) - NsOf(next)) / 1e6);
        }
    }

    void Stop()
    {
        if (!thread_.joinable()) return;
        stop_ = true;
        thread_.join();
        const Ticks after = StealNow();
        if (after.total > before_.total)
            stealPercent_ = 100.0 * static_cast<double>(after.steal - before_.steal) /
                            static_cast<double>(after.total - before_.total);
    }

    Ticks before_;
    std::atomic<bool> stop_{false};
    bool realtime_ = false;        // the thread's; read after it ends
    std::vector<double> lateMs_;   // the thread's; read after it ends
    double stealPercent_ = 0;
    std::thread thread_;  // last: starts after every member above exists
};

}  // namespace bench
