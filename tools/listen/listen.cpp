// Judges a recording of a song's playback against the clips the song should sound (see
// listen_check.h); tools/listen-playback.sh records the program and runs it:
//     strumwell_listen [--step-ms MS] [--channels N] RECORDING CLIP_FOLDER CLIP[:STEPS]...
// RECORDING is 16-bit at 48 kHz, raw (as `parec --raw` writes it, N channels, default 1) or WAV;
// its first channel is judged. Each CLIP names a
// file of CLIP_FOLDER ("Am7.swf", "rest.swf" for a rest) and the playback steps (MS each,
// default 250) it lasts. Prints a line per clip and a summary; exits 1 when a clip is missing, out
// of order, cut at its start, has a gap or is at the wrong pitch, or a rest is not silent, and 2
// when the input cannot be read.

#include "listen_check.h"

#include "audio_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::optional<std::vector<float>> ReadRecording(const std::filesystem::path& file, int channels)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    char magic[4] = {};
    in.read(magic, 4);
    if (in.gcount() == 4 && std::string(magic, 4) == "RIFF") {
        auto wav = sound_test::ReadWav(file);
        if (!wav || wav->sampleRate != listen::kRate) return std::nullopt;
        return std::move(wav->samples);
    }
    in.clear();
    in.seekg(0);
    std::vector<float> samples;
    std::vector<char> frame(2 * static_cast<std::size_t>(channels));
    while (in.read(frame.data(), static_cast<std::streamsize>(frame.size())))
        samples.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(frame[0]) |
                                                    (static_cast<unsigned char>(frame[1]) << 8)) /
                          32768.0f);
    return samples;
}

int Usage(const char* program)
{
    std::fprintf(stderr, "usage: %s [--step-ms MS] [--channels N] RECORDING CLIP_FOLDER CLIP[:STEPS]...\n", program);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    double stepMs = 250.0;
    int channels = 1;
    while (args.size() >= 2 && (args[0] == "--step-ms" || args[0] == "--channels")) {
        if (args[0] == "--step-ms") stepMs = std::atof(args[1].c_str());
        else channels = std::atoi(args[1].c_str());
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() < 3 || stepMs < 10.0 || channels < 1 || channels > 8) return Usage(argv[0]);

    const auto recording = ReadRecording(args[0], channels);
    if (!recording) {
        std::fprintf(stderr, "listen: cannot read the recording %s (16-bit, 48 kHz)\n", args[0].c_str());
        return 2;
    }
    listen::ClipSet clips;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(args[1], error)) {
        if (entry.path().extension() != ".swf") continue;
        auto wav = sound_test::ReadWav(entry.path());
        if (wav && wav->sampleRate == listen::kRate) clips[entry.path().filename().string()] = std::move(wav->samples);
    }
    if (error || clips.empty()) {
        std::fprintf(stderr, "listen: no clips in %s\n", args[1].c_str());
        return 2;
    }
    std::vector<listen::Expected> song;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const auto expected = listen::ParseExpected(args[i]);
        if (!expected) {
            std::fprintf(stderr, "listen: %s is no CLIP[:STEPS]\n", args[i].c_str());
            return Usage(argv[0]);
        }
        song.push_back(*expected);
    }

    listen::Options options;
    options.stepFrames = std::lround(stepMs * listen::kRate / 1000.0);
    const auto verdicts = listen::Listen(*recording, clips, song, options);

    std::printf("%.1f s recorded; %zu clips and rests expected, %.0f ms a step\n",
                static_cast<double>(recording->size()) / listen::kRate, song.size(), stepMs);
    int clipsExpected = 0, clipsFound = 0, clipsWhole = 0, rests = 0, restsSilent = 0, faults = 0, late = 0;
    long long worstOffGrid = 0;
    for (const auto& heard : verdicts) {
        std::printf("%s\n", listen::Describe(heard).c_str());
        faults += !heard.faults.empty();
        if (heard.expected.IsRest()) {
            ++rests;
            restsSilent += heard.found && heard.faults.empty();
            continue;
        }
        ++clipsExpected;
        clipsFound += heard.found;
        clipsWhole += heard.found && heard.faults.empty();
        late += heard.cutLate > 0;
        if (heard.found && std::llabs(heard.offGrid) > std::llabs(worstOffGrid)) worstOffGrid = heard.offGrid;
    }
    std::printf("clips: %d expected, %d found, %d whole, in order and at their pitch; rests: %d of %d silent\n",
                clipsExpected, clipsFound, clipsWhole, restsSilent, rests);
    std::printf("timing: each clip within %.1f ms of where the one before puts it; %d sounded past their steps\n",
                static_cast<double>(worstOffGrid) * 1000.0 / listen::kRate, late);
    std::printf("%s: %d of %zu with faults\n", faults ? "FAILED" : "passed", faults, verdicts.size());
    return faults ? 1 : 0;
}
