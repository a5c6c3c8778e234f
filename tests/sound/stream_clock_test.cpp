// The stream clock without a server: when it may be trusted for writing over queued frames. A new
// stream's first reading may (a click that opens the stream is then written over its first,
// silent request); a clock set afresh by a jump (a server working off a stall) may not until a
// few readings agree with it.
#include "platform/flash/stream_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using platform::sound::StreamClock;

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kFramesPerMs = 48;

struct Reading {
    std::int64_t frame;
    std::int64_t heardNs;
};

TEST(StreamClock, IsTrustedOnItsFirstReadingAndAfterAJumpOnlyOnceReadingsAgree)
{
    struct Case {
        const char* what;
        std::vector<Reading> readings;
        bool settled;
    } const cases[] = {
        {"no reading yet", {}, false},
        {"a new stream's first reading", {{0, 100 * kMs}}, true},
        {"readings that agree", {{0, 100 * kMs}, {48, 101 * kMs}, {96, 102 * kMs}}, true},
        {"jitter within the tolerance", {{0, 100 * kMs}, {48, 101 * kMs + kMs}}, true},
        {"a jump of a second (a stall)", {{0, 100 * kMs}, {48, 1101 * kMs}}, false},
        {"a jump, then two readings that agree", {{0, 100 * kMs}, {48, 1101 * kMs}, {96, 1102 * kMs}, {144, 1103 * kMs}},
         false},
        {"a jump, then three that agree",
         {{0, 100 * kMs}, {48, 1101 * kMs}, {96, 1102 * kMs}, {144, 1103 * kMs}, {192, 1104 * kMs}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamClock clock;
        for (const Reading& r : c.readings) clock.Update(r.frame, r.heardNs, 0);
        EXPECT_EQ(clock.Settled(), c.settled);
    }
}

// Where the clock puts a frame after its readings: jitter is averaged away, so a step is not moved
// by one late wake-up; a timing that moved (a stall, a new sink) is followed at once when it is far
// off, or once it stays off; and nothing is heard before it could have been rendered.
TEST(StreamClock, FollowsTheServersTimingButNotItsJitter)
{
    struct Update {
        std::int64_t frame;
        std::int64_t heardNs;
        std::int64_t earliestNs = 0;
    };
    struct Case {
        const char* what;
        std::vector<Update> updates;
        std::int64_t frame;     // asked for afterwards
        std::int64_t heardNs;   // where the clock puts it
        std::int64_t within;    // to the nanosecond, or this close
    } const cases[] = {
        {"one reading", {{0, 100 * kMs}}, 480, 110 * kMs, 0},
        {"readings 1 ms late and early by turns average out",
         {{0, 100 * kMs}, {48, 102 * kMs}, {96, 101 * kMs}, {144, 104 * kMs}, {192, 103 * kMs}}, 480, 110 * kMs, kMs / 4},
        {"one reading 1.5 ms late moves the clock by a share of it", {{0, 100 * kMs}, {48, 102 * kMs + kMs / 2}}, 480,
         110 * kMs + 3 * kMs / 4, 1000},
        {"a reading a second late (a stall) is followed at once", {{0, 100 * kMs}, {48, 1101 * kMs}}, 480, 1110 * kMs, 0},
        {"readings 5 ms late twice are jitter yet", {{0, 100 * kMs}, {48, 106 * kMs}, {96, 107 * kMs}}, 480, 110 * kMs, 0},
        {"readings 5 ms late three times in a row are followed",
         {{0, 100 * kMs}, {48, 106 * kMs}, {96, 107 * kMs}, {144, 108 * kMs}}, 480, 115 * kMs, 0},
        {"a reading earlier than its buffer could be rendered counts as then",
         {{0, 100 * kMs}, {48, 101 * kMs, 150 * kMs}}, 480, 159 * kMs, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamClock clock;
        for (const Update& u : c.updates) clock.Update(u.frame, u.heardNs, u.earliestNs);
        EXPECT_NEAR(static_cast<double>(clock.HeardAt(c.frame)), static_cast<double>(c.heardNs),
                    static_cast<double>(c.within));
    }
}

TEST(StreamClock, ANewStreamIsTrustedAgainAfterAReset)
{
    StreamClock clock;
    clock.Update(0, 100 * kMs, 0);
    clock.Update(48, 1101 * kMs, 0);
    ASSERT_FALSE(clock.Settled());
    clock.Reset();
    clock.Update(0, 2000 * kMs, 0);
    EXPECT_TRUE(clock.Settled());
    EXPECT_EQ(clock.FrameAt(2000 * kMs + 10 * kMs), 10 * kFramesPerMs);
}

}  // namespace
