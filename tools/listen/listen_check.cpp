#include "listen_check.h"

#include "audio_analysis.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace listen {

namespace {

using Signal = std::vector<float>;

constexpr long long kMs = kRate / 1000;
constexpr long long kHead = 40 * kMs;       // what finds a clip and judges its start
constexpr long long kShortHead = 10 * kMs;  // what picks the places worth the whole head
constexpr double kFound = 0.9;              // correlation of the head that counts as the clip
constexpr double kLsb = 1.0 / 32768.0;
constexpr float kAudible = 0.01f;
constexpr double kPitchTolerance = 0.015;   // a quarter of a semitone is 1.5 %

// Running sums of squares, so that a window's energy costs nothing.
class Energy {
public:
    explicit Energy(const Signal& x) : sum_(x.size() + 1, 0.0)
    {
        for (std::size_t i = 0; i < x.size(); ++i) sum_[i + 1] = sum_[i] + static_cast<double>(x[i]) * x[i];
    }
    double Of(long long from, long long count) const
    {
        return sum_[static_cast<std::size_t>(from + count)] - sum_[static_cast<std::size_t>(from)];
    }

private:
    std::vector<double> sum_;
};

long long Size(const Signal& x) { return static_cast<long long>(x.size()); }
float At(const Signal& x, long long i) { return x[static_cast<std::size_t>(i)]; }

double Dot(const Signal& x, long long at, const Signal& y, long long count)
{
    double sum = 0.0;
    for (long long i = 0; i < count; ++i) sum += static_cast<double>(At(x, at + i)) * At(y, i);
    return sum;
}

// Normalised correlation of the recording at `at` with the clip's first `count` frames.
double Correlation(const Signal& heard, const Energy& energy, long long at, const Signal& clip, long long count,
                   double clipEnergy)
{
    const double heardEnergy = energy.Of(at, count);
    if (heardEnergy <= 0.0 || clipEnergy <= 0.0) return 0.0;
    return Dot(heard, at, clip, count) / std::sqrt(heardEnergy * clipEnergy);
}

struct Place {
    long long frame = 0;
    double correlation = 0.0;
};

// How much louder the recording at `frame` is than the clip: the median ratio over the head's
// clear samples, so that a start the recording lacks does not skew it.
double Gain(const Signal& heard, long long frame, const Signal& clip)
{
    std::vector<double> ratios;
    const long long head = std::min({kHead, Size(clip), Size(heard) - frame});
    for (long long i = 0; i < head; ++i)
        if (std::fabs(At(clip, i)) > 0.02f) ratios.push_back(static_cast<double>(At(heard, frame + i)) / At(clip, i));
    if (ratios.empty()) return 1.0;
    const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
    std::nth_element(ratios.begin(), middle, ratios.end());
    return *middle;
}

// Whether a heard sample is the clip's sample, as far as 16-bit rounding and a gain allow.
bool Same(float heard, float clip, double gain)
{
    return std::fabs(heard - gain * clip) <= 4 * kLsb + 0.01 * std::fabs(clip);
}

// How many of the frames [from, from + count) the recording at `frame` does not follow.
long long Misses(const Signal& heard, long long frame, const Signal& clip, double gain, long long from, long long count)
{
    long long misses = 0;
    const long long end = std::min({from + count, Size(clip), Size(heard) - frame});
    for (long long i = from; i < end; ++i) misses += !Same(At(heard, frame + i), At(clip, i), gain);
    return misses;
}

// Where in [from, to] the clip starts: of the places where its head correlates well, the one
// where the recording follows the head sample by sample the most (a note's head correlates almost
// as well a period away, more so when its first milliseconds are missing), then the one that
// correlates best; nullopt for a silent clip or an empty range.
std::optional<Place> Locate(const Signal& heard, const Energy& energy, const Signal& clip, long long from,
                            long long to)
{
    const long long head = std::min(kHead, Size(clip));
    const long long shortHead = std::min(kShortHead, head);
    from = std::max(from, 0LL);
    to = std::min(to, Size(heard) - head);
    const double headEnergy = Dot(clip, 0, clip, head);
    const double shortEnergy = Dot(clip, 0, clip, shortHead);
    if (head <= 0 || headEnergy <= 0.0 || from > to) return std::nullopt;
    std::vector<Place> places;
    double best = 0.0;
    for (long long at = from; at <= to; ++at) {
        if (Correlation(heard, energy, at, clip, shortHead, shortEnergy) < 0.5) continue;
        places.push_back({at, Correlation(heard, energy, at, clip, head, headEnergy)});
        best = std::max(best, places.back().correlation);
    }
    std::optional<Place> chosen;
    long long fewest = 0;
    for (const Place& place : places) {
        if (place.correlation < best - 0.1) continue;
        const long long misses = Misses(heard, place.frame, clip, Gain(heard, place.frame, clip), 0, head);
        if (!chosen || misses < fewest || (misses == fewest && place.correlation > chosen->correlation)) {
            chosen = place;
            fewest = misses;
        }
    }
    return chosen;
}

// The first frame of the clip from `from` on where the recording at `frame` stops following it:
// where a quarter of the millisecond that starts there misses (a stray sample is no end); `limit`
// when it follows all the way.
long long FollowedUntil(const Signal& heard, long long frame, const Signal& clip, double gain, long long from,
                        long long limit)
{
    limit = std::min({limit, Size(clip), Size(heard) - frame});
    for (long long i = from; i < limit; ++i) {
        if (Same(At(heard, frame + i), At(clip, i), gain)) continue;
        if (Misses(heard, frame, clip, gain, i, kMs) >= kMs / 4) return i;
    }
    return std::max(limit, from);
}

// The first frame of the clip in [from, limit) from which the recording follows it for a whole
// millisecond; nullopt when it never does.
std::optional<long long> FollowedFrom(const Signal& heard, long long frame, const Signal& clip, double gain,
                                      long long from, long long limit)
{
    limit = std::min({limit, Size(clip), Size(heard) - frame});
    for (long long i = from; i + kMs <= limit; ++i)
        if (Misses(heard, frame, clip, gain, i, kMs) == 0) return i;
    return std::nullopt;
}

// Frames where sound starts after at least 5 ms of quiet.
std::vector<long long> Onsets(const Signal& heard)
{
    std::vector<long long> onsets;
    long long quiet = 5 * kMs;
    for (long long i = 0; i < Size(heard); ++i) {
        if (std::fabs(At(heard, i)) <= kAudible) {
            ++quiet;
            continue;
        }
        if (quiet >= 5 * kMs) onsets.push_back(i);
        quiet = 0;
    }
    return onsets;
}

std::string Format(const char* format, double a, double b = 0.0, double c = 0.0)
{
    std::array<char, 160> text{};
    std::snprintf(text.data(), text.size(), format, a, b, c);
    return text.data();
}

double MsOf(long long frames) { return static_cast<double>(frames) * 1000.0 / kRate; }

const Signal* FindClip(const ClipSet& clips, std::string_view name)
{
    const auto clip = clips.find(name);
    return clip == clips.end() ? nullptr : &clip->second;
}

// Reads the pitch of the stretch where the clip sounds whole: from 10 ms in, up to 100 ms of it.
void ReadPitch(const Signal& heard, const Signal& clip, Heard& h)
{
    const long long from = h.startCut + 10 * kMs;
    const long long count = std::min(100 * kMs, std::min(h.sounded, h.wanted) - from);
    if (count < 40 * kMs) return;
    const auto stretch = sound_test::Slice(heard, static_cast<std::size_t>(h.frame + from), static_cast<std::size_t>(count));
    if (const auto note = NoteHz(h.expected.clip)) {
        h.wantHz = *note;
        h.pitchHz = sound_test::PitchHz(stretch, kRate, *note / 1.5, *note * 1.5);
    } else {
        const auto own = sound_test::Slice(clip, static_cast<std::size_t>(from), static_cast<std::size_t>(count));
        h.wantHz = sound_test::PitchHz(own, kRate, 60.0, 1000.0);
        if (h.wantHz > 0.0) h.pitchHz = sound_test::PitchHz(stretch, kRate, 60.0, 1000.0);
    }
    if (h.wantHz > 0.0 && std::fabs(h.pitchHz - h.wantHz) > h.wantHz * kPitchTolerance)
        h.faults.push_back(Format("wrong pitch: %.1f Hz, not %.1f Hz", h.pitchHz, h.wantHz));
}

class Judge {
public:
    Judge(const Signal& heard, const ClipSet& clips, const Options& options)
        : heard_(heard), energy_(heard), clips_(clips), options_(options)
    {
    }

    std::vector<Heard> Run(const std::vector<Expected>& song)
    {
        std::vector<Heard> verdicts;
        int step = 0;
        for (std::size_t i = 0; i < song.size(); ++i) {
            Heard h;
            h.expected = song[i];
            h.index = i;
            h.step = step;
            step += song[i].steps;
            if (!h.expected.IsRest()) Find(h);
            verdicts.push_back(std::move(h));
        }
        for (std::size_t i = 0; i < verdicts.size(); ++i) {
            Heard& h = verdicts[i];
            if (!h.found) h.frame = GridFrame(verdicts, h.step);
            if (h.expected.IsRest()) JudgeRest(h);
            else if (h.found) JudgeClip(h, i + 1 < verdicts.size() ? &verdicts[i + 1] : nullptr);
            else JudgeMissing(h, verdicts);
        }
        return verdicts;
    }

private:
    long long Step() const { return options_.stepFrames; }

    // Finds the clip on the grid that the clips found before it set, or, before the first one,
    // at the first sound that is this clip.
    void Find(Heard& h)
    {
        const Signal* clip = FindClip(clips_, h.expected.clip);
        if (!clip) {
            h.faults.push_back("no such clip in the clip folder");
            return;
        }
        std::optional<Place> place;
        long long predicted = -1;
        if (anchor_) {
            predicted = anchor_->second + (h.step - anchor_->first) * Step();
            place = Locate(heard_, energy_, *clip, predicted - Step() / 2, predicted + Step() / 2);
        } else {
            for (const long long onset : Onsets(heard_)) {
                place = Locate(heard_, energy_, *clip, onset - 20 * kMs, onset + 20 * kMs);
                if (place && place->correlation >= kFound) break;
            }
        }
        if (!place || place->correlation < kFound) return;
        h.found = true;
        h.frame = place->frame;
        h.correlation = place->correlation;
        h.offGrid = predicted >= 0 ? h.frame - predicted : 0;
        h.gain = Gain(heard_, h.frame, *clip);
        anchor_ = {h.step, h.frame};
    }

    // Where the grid puts a step: from the nearest clip found before it, else after it.
    static long long GridFrame(const std::vector<Heard>& verdicts, int step, long long stepFrames)
    {
        const Heard* nearest = nullptr;
        for (const Heard& h : verdicts) {
            if (!h.found) continue;
            if (h.step <= step || !nearest) nearest = &h;
            if (h.step > step) break;
        }
        return nearest ? nearest->frame + (step - nearest->step) * stepFrames : -1;
    }
    long long GridFrame(const std::vector<Heard>& verdicts, int step) const
    {
        return GridFrame(verdicts, step, Step());
    }

    void JudgeRest(Heard& h) const
    {
        h.wanted = h.expected.steps * Step();
        if (h.frame < 0) {
            h.faults.push_back("no clip was found to place it by");
            return;
        }
        h.found = true;
        const long long from = h.frame + options_.tolerance;
        const long long to = std::min(h.frame + h.wanted - options_.tolerance, Size(heard_));
        long long loudestAt = -1;
        for (long long i = from; i < to; ++i) {
            const double level = std::fabs(At(heard_, i));
            if (level > h.loudest) {
                h.loudest = level;
                loudestAt = i;
            }
        }
        if (to <= from) h.faults.push_back("the recording ends before it");
        else if (h.loudest > 4 * kLsb)
            h.faults.push_back(Format("sounds during the rest: %.4f at +%.1f ms", h.loudest, MsOf(loudestAt - h.frame)));
    }

    void JudgeClip(Heard& h, const Heard* next)
    {
        const Signal* found = FindClip(clips_, h.expected.clip);
        if (!found) return;
        const Signal& clip = *found;
        h.wanted = std::min(h.expected.steps * Step(), Size(clip));
        // A start that the recording lacks: the clip is followed only from some way in.
        const auto whole = FollowedFrom(heard_, h.frame, clip, h.gain, 0, kHead);
        h.startCut = whole.value_or(kHead);
        if (h.startCut > kMs / 2)
            h.faults.push_back(Format("cut at its start: the first %.1f ms are missing", MsOf(h.startCut)));
        h.sounded = FollowedUntil(heard_, h.frame, clip, h.gain, h.startCut, Size(clip));
        if (h.sounded < h.wanted - options_.tolerance) Shortfall(h, clip, next);
        if (h.wanted == h.expected.steps * Step() && h.sounded > h.wanted + options_.tolerance)
            h.cutLate = h.sounded - h.wanted;
        ReadPitch(heard_, clip, h);
    }

    // The clip stopped being heard before its time: another clip took its place, the next step
    // came early, or the sound has a hole.
    void Shortfall(Heard& h, const Signal& clip, const Heard* next)
    {
        h.gapAt = h.sounded;
        const std::string other = LongestFollowed(h.frame, h.sounded + options_.tolerance, h.expected.clip);
        if (!other.empty()) {
            h.instead = other;
            h.faults.push_back("heard " + other + " instead");
            return;
        }
        if (next && next->found && std::llabs(next->frame - (h.frame + h.sounded)) <= options_.tolerance) {
            h.faults.push_back(Format("cut short: the next step came %.1f ms early", MsOf(h.wanted - h.sounded)));
            return;
        }
        const long long end = h.wanted;
        if (const auto back = FollowedFrom(heard_, h.frame, clip, h.gain, h.sounded, end)) {
            // The clip goes on in step after the hole: what was heard there is lost to it.
            long long zeros = 0;
            for (long long i = h.sounded; i < *back; ++i) zeros += At(heard_, h.frame + i) == 0.0f;
            h.gap = std::string(zeros == *back - h.sounded ? "silent" : "another sound") +
                    Format(" for %.1f ms, then the clip goes on in time", MsOf(*back - h.sounded));
        } else if (const auto shift = Shift(h, clip)) {
            h.gap = Format("the clip goes on %.0f frames (%.1f ms) off its time", static_cast<double>(*shift),
                           MsOf(*shift));
        } else {
            long long zeros = 0;
            const long long from = h.frame + h.sounded;
            for (long long i = from; i < std::min(from + 2 * kMs, Size(heard_)) && At(heard_, i) == 0.0f; ++i) ++zeros;
            h.gap = zeros >= 2 * kMs ? "silence from there" : "the recording is another sound from there";
        }
        h.faults.push_back(Format("gap at +%.1f ms of its %.1f ms: ", MsOf(h.sounded), MsOf(h.wanted)) + h.gap);
    }

    // After a hole, where the clip is heard again, if it is but off its time: frames late (+) or
    // early (-), within 50 ms.
    std::optional<long long> Shift(const Heard& h, const Signal& clip) const
    {
        const long long probe = h.frame + h.sounded + kMs;  // 10 ms of the recording after the break
        if (probe + kShortHead > Size(heard_) || h.sounded + 60 * kMs > Size(clip)) return std::nullopt;
        const Signal chunk = sound_test::Slice(heard_, static_cast<std::size_t>(probe), static_cast<std::size_t>(kShortHead));
        const double chunkEnergy = Dot(chunk, 0, chunk, kShortHead);
        const Energy clipEnergy(clip);
        std::optional<Place> best;
        for (long long at = std::max(0LL, h.sounded - 50 * kMs); at <= h.sounded + 50 * kMs; ++at) {
            const double c = Correlation(clip, clipEnergy, at, chunk, kShortHead, chunkEnergy);
            if (!best || c > best->correlation) best = Place{at, c};
        }
        if (!best || best->correlation < 0.99) return std::nullopt;
        const long long shift = (probe - h.frame) - best->frame;
        return shift == 0 ? std::nullopt : std::optional<long long>(shift);
    }

    // Of the other clips, the one the recording at `frame` follows longest, if any follows for
    // at least `atLeast` frames.
    std::string LongestFollowed(long long frame, long long atLeast, std::string_view except) const
    {
        std::string best;
        long long longest = atLeast;
        for (const auto& [name, clip] : clips_) {
            if (name == except || name == kRest) continue;
            if (frame + std::min(kHead, Size(clip)) > Size(heard_)) continue;
            const double gain = Gain(heard_, frame, clip);
            const long long followed = FollowedUntil(heard_, frame, clip, gain, 0, Size(clip));
            if (followed > longest) {
                longest = followed;
                best = name;
            }
        }
        return best;
    }

    void JudgeMissing(Heard& h, const std::vector<Heard>& verdicts)
    {
        const Signal* known = FindClip(clips_, h.expected.clip);
        if (!known) return;
        const Signal& clip = *known;
        h.wanted = std::min(h.expected.steps * Step(), Size(clip));
        if (h.frame < 0) {
            h.faults.push_back("missing: not heard anywhere");
            return;
        }
        // Another clip on its place?
        std::optional<Place> other;
        for (const auto& [name, candidate] : clips_) {
            if (name == kRest || name == h.expected.clip) continue;
            const auto place = Locate(heard_, energy_, candidate, h.frame - 20 * kMs, h.frame + 20 * kMs);
            if (place && place->correlation >= kFound && (!other || place->correlation > other->correlation)) {
                other = place;
                h.instead = name;
            }
        }
        if (other) {
            h.faults.push_back("missing: heard " + h.instead +
                               Format(" instead, %+.1f ms from its place", MsOf(other->frame - h.frame)));
            return;
        }
        // Heard off its place, on a step where the song has no such clip?
        for (long long at = h.frame % Step(); at + kHead < Size(heard_); at += Step()) {
            const long long step = h.step + (at - h.frame) / Step();
            const bool expectedThere = std::any_of(verdicts.begin(), verdicts.end(), [&](const Heard& v) {
                return v.expected.clip == h.expected.clip && v.step == step;
            });
            if (expectedThere) continue;
            const auto place = Locate(heard_, energy_, clip, at - 20 * kMs, at + 20 * kMs);
            if (place && place->correlation >= kFound) {
                h.elsewhere = place->frame;
                h.faults.push_back(Format("out of order: heard at %.3f s, %+.0f steps from its place",
                                          static_cast<double>(place->frame) / kRate,
                                          static_cast<double>(step - h.step)));
                return;
            }
        }
        const auto there = sound_test::Slice(heard_, static_cast<std::size_t>(h.frame), static_cast<std::size_t>(h.wanted));
        if (sound_test::Rms(there) <= kAudible) {
            h.faults.push_back("missing: silence on its place");
            return;
        }
        if (const auto note = NoteHz(h.expected.clip); note && h.wanted > 60 * kMs) {
            h.wantHz = *note;
            h.pitchHz = sound_test::PitchHz(sound_test::Slice(there, static_cast<std::size_t>(10 * kMs),
                                                              static_cast<std::size_t>(std::min(h.wanted - 10 * kMs, 100 * kMs))),
                                            kRate, *note / 1.5, *note * 1.5);
            if (std::fabs(h.pitchHz - h.wantHz) > h.wantHz * kPitchTolerance) {
                h.faults.push_back(Format("wrong pitch: another sound on its place, at %.1f Hz, not %.1f Hz", h.pitchHz,
                                          h.wantHz));
                return;
            }
        }
        h.faults.push_back("missing: another sound on its place");
    }

    const Signal& heard_;
    Energy energy_;
    const ClipSet& clips_;
    Options options_;
    std::optional<std::pair<int, long long>> anchor_;  // step and frame of the last clip found
};

}  // namespace

std::optional<Expected> ParseExpected(std::string_view text)
{
    Expected expected;
    const auto colon = text.rfind(':');
    expected.clip = std::string(text.substr(0, colon));
    if (colon != std::string_view::npos) {
        const std::string_view steps = text.substr(colon + 1);
        const auto [end, error] = std::from_chars(steps.data(), steps.data() + steps.size(), expected.steps);
        if (error != std::errc() || end != steps.data() + steps.size() || expected.steps < 1) return std::nullopt;
    }
    if (expected.clip.size() <= 4 || !expected.clip.ends_with(".swf")) return std::nullopt;
    return expected;
}

std::optional<double> NoteHz(std::string_view clip)
{
    static constexpr std::array<std::string_view, 6> kOrdinals{"1st", "2nd", "3rd", "4th", "5th", "6th"};
    static constexpr std::array<int, 6> kOpenMidi{64, 59, 55, 50, 45, 40};  // E4 B3 G3 D3 A2 E2
    static constexpr std::array<std::string_view, 12> kNames{"C", "C#", "D", "D#", "E", "F",
                                                             "F#", "G", "G#", "A", "A#", "B"};
    if (clip.size() < 12 || !clip.ends_with(".swf")) return std::nullopt;
    const auto ordinal = std::find(kOrdinals.begin(), kOrdinals.end(), clip.substr(0, 3));
    if (ordinal == kOrdinals.end() || clip.substr(3, 6) != "String") return std::nullopt;
    std::string_view note = clip.substr(9, clip.size() - 13);
    const bool top = note.starts_with("Top");
    if (top) note.remove_prefix(3);
    const auto name = std::find(kNames.begin(), kNames.end(), note);
    if (name == kNames.end()) return std::nullopt;
    const int open = kOpenMidi[static_cast<std::size_t>(ordinal - kOrdinals.begin())];
    const int semitone = static_cast<int>(name - kNames.begin());
    if (top && semitone != open % 12) return std::nullopt;
    const int fret = top ? 12 : (semitone - open % 12 + 12) % 12;
    return 440.0 * std::pow(2.0, (open + fret - 69) / 12.0);
}

std::vector<Heard> Listen(const std::vector<float>& recording, const ClipSet& clips,
                          const std::vector<Expected>& song, const Options& options)
{
    return Judge(recording, clips, options).Run(song);
}

std::string Describe(const Heard& h)
{
    std::string line = Format("%3.0f  step %3.0f  ", static_cast<double>(h.index + 1), static_cast<double>(h.step));
    std::array<char, 32> name{};
    std::snprintf(name.data(), name.size(), "%-20s", h.expected.clip.c_str());
    line += name.data();
    if (h.frame >= 0) line += Format("  at %7.3f s", static_cast<double>(h.frame) / kRate);
    if (h.expected.IsRest()) {
        if (h.found && h.faults.empty()) line += Format("  silent for %.1f ms", MsOf(h.wanted));
    } else if (h.found) {
        line += Format("  %+6.1f ms  start %.5f", MsOf(h.offGrid), h.correlation);
        line += Format("  sounds %6.1f of %6.1f ms", MsOf(h.sounded), MsOf(h.wanted));
        if (h.cutLate > 0) line += Format(" (cut %.1f ms late)", MsOf(h.cutLate));
        if (h.wantHz > 0.0) line += Format("  %.1f Hz (%.1f)", h.pitchHz, h.wantHz);
        if (std::fabs(h.gain - 1.0) > 0.01) line += Format("  gain %.3f", h.gain);
    }
    if (h.faults.empty()) return line + "  ok";
    for (const std::string& fault : h.faults) line += "  FAULT: " + fault;
    return line;
}

}  // namespace listen
