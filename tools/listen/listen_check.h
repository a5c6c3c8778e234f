#pragma once
// The playback listener's judgement: given a recording of the sink's monitor and the clips a song
// should sound, in order, each with the number of playback steps it lasts, it finds each clip on
// the step grid by correlating the clip's first 40 ms, follows it sample by sample to where the
// recording stops being that clip, and reads its pitch. A rest is a stretch that must be silent.
//
// The recording and the clips are mono at 48 kHz, -1..1. Everything is in frames of that rate.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace listen {

inline constexpr int kRate = 48000;
inline constexpr std::string_view kRest = "rest.swf";

// One thing the song sounds: a clip ("Am7.swf", "1stStringF#.swf") or a rest ("rest.swf"), and
// the steps it lasts until the next step that loads a clip cuts it.
struct Expected {
    std::string clip;
    int steps = 1;
    bool IsRest() const { return clip == kRest; }
};

// "Am7.swf:2" (the steps default to 1); nullopt for anything else.
std::optional<Expected> ParseExpected(std::string_view text);

// The clip folder's clips by name, decoded.
using ClipSet = std::map<std::string, std::vector<float>, std::less<>>;

// The pitch in Hz of a note clip, from its name ("1stStringF#.swf", "6thStringTopE.swf"); nullopt
// for a chord, a rest or any other name.
std::optional<double> NoteHz(std::string_view clip);

// What was heard of one expected clip or rest.
struct Heard {
    Expected expected;
    std::size_t index = 0;     // its place in the song, from 0
    int step = 0;              // the step it starts at, counted from the song's first
    bool found = false;        // a clip: found on the grid (a rest: its place on the grid is known)
    long long frame = 0;       // where it starts in the recording (a rest: where the grid puts it)
    long long offGrid = 0;     // frames from where the earlier clips put it (+ late)
    double correlation = 0.0;  // of the clip's first 40 ms at `frame`
    double gain = 1.0;         // recording / clip over the head
    long long startCut = 0;    // frames of the clip's start that the recording lacks
    long long sounded = 0;     // frames the recording follows the clip from its start
    long long wanted = 0;      // frames it should sound: its steps, or the clip's length if shorter
    long long cutLate = 0;     // a clip: how long it sounded past its steps (the next step was late)
    long long gapAt = -1;      // a clip: where it stopped matching before its time (frames from start)
    std::string gap;           // what happened there: "silent 12.0 ms", "jumps 480 frames", ...
    double pitchHz = 0.0;      // heard, 0 when not read
    double wantHz = 0.0;       // the note's or the clip's own, 0 when it has none
    std::string instead;       // the clip heard at its place instead
    long long elsewhere = -1;  // where it was heard off its place, in frames
    double loudest = 0.0;      // a rest: the loudest sample inside it
    std::vector<std::string> faults;
};

struct Options {
    long long stepFrames = kRate / 4;    // one playback step
    long long tolerance = kRate / 200;   // how far a cut may stray from its step, 5 ms
};

// Judges the whole song; the verdicts are in the song's order.
std::vector<Heard> Listen(const std::vector<float>& recording, const ClipSet& clips,
                          const std::vector<Expected>& song, const Options& options);

// One line per verdict, as the listener prints it.
std::string Describe(const Heard& heard);

}  // namespace listen
