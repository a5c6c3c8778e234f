/*
 * Header-only measuring helpers shared by the sound tests. ReadWav turns a 16-bit PCM file into a
 * Wav whose samples hold only the first channel as floats in -1..1, and WavBytes builds such a
 * file's bytes so tests can write clips of their own. Slice, Rms, PitchHz and LevelAt all work on
 * a plain float vector plus a sample rate, so they measure decoded files and monitor recordings
 * alike. None of them keeps any state between calls.
 */
#pragma once
// Small measuring tools for the sound tests: a WAV writer and reader, a pitch detector (YIN's
// cumulative mean normalised difference) and the level of one frequency (a Hann-windowed
// single-bin DFT).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace sound_test {

struct Wav {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    std::vector<float> samples;  // first channel, -1..1
    // A zero sampleRate gives 0 rather than dividing by zero; 24000 samples at 48000 Hz give 0.5
    // s.
    double seconds() const { return sampleRate ? static_cast<double>(samples.size()) / sampleRate : 0.0; }
    // How many samples `duration` seconds of it hold.
    std::size_t Frames(double duration) const { return static_cast<std::size_t>(std::lround(duration * sampleRate)); }
};

// Assembles `size` bytes from `at` as little-endian, taking the last byte first: bytes 0x34 0x12
// with size 2 give 0x1234.
inline std::uint32_t ReadLe(const std::vector<unsigned char>& b, std::size_t at, int size)
{
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

// A 16-bit PCM WAV file's bytes: `channels` interleaved, each frame's channels alike.
inline std::string WavBytes(int rate, int channels, const std::vector<std::int16_t>& frames)
{
    std::string bytes;
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    // The data chunk's byte count: 24000 mono frames take 48000 bytes.
    const auto data = static_cast<std::uint32_t>(frames.size() * static_cast<std::size_t>(channels) * 2);
    bytes += "RIFF";
    // The RIFF size counts everything after its own 8 bytes: "WAVE" (4), the fmt chunk (8 + 16)
    // and the data header (8) make 36, plus the samples.
    put(36 + data, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(static_cast<std::uint32_t>(channels), 2);
    put(static_cast<std::uint32_t>(rate), 4);
    // Byte rate, then block align: 2 bytes per channel per frame.
    put(static_cast<std::uint32_t>(rate * channels * 2), 4);
    put(static_cast<std::uint32_t>(channels * 2), 2);
    put(16, 2);
    bytes += "data";
    put(data, 4);
    for (const std::int16_t v : frames)
        for (int c = 0; c < channels; ++c) put(static_cast<std::uint16_t>(v), 2);
    return bytes;
}

// Reads 16-bit PCM WAV; nullopt for anything else.
inline std::optional<Wav> ReadWav(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
        return std::nullopt;
    Wav wav;
    // Walks the chunks after the 12-byte RIFF header; each begins with a 4-byte id and a 4-byte
    // size.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + 4));
        const std::size_t size = ReadLe(b, at + 4, 4);
        const std::size_t body = at + 8;
        // A chunk that claims more bytes than the file holds rejects the whole file.
        if (body + size > b.size()) return std::nullopt;
        if (id == "fmt ") {
            // Format tag 1 is PCM; anything else is refused.
            if (ReadLe(b, body, 2) != 1) return std::nullopt;
            wav.channels = static_cast<int>(ReadLe(b, body + 2, 2));
            wav.sampleRate = static_cast<int>(ReadLe(b, body + 4, 4));
            wav.bitsPerSample = static_cast<int>(ReadLe(b, body + 14, 2));
        } else if (id == "data") {
            // A data chunk met before any fmt chunk leaves bitsPerSample at 0 and is refused.
            if (wav.bitsPerSample != 16 || wav.channels < 1) return std::nullopt;
            const std::size_t frame = 2 * static_cast<std::size_t>(wav.channels);
            // Steps a whole frame at a time and reads only its first two bytes, the first channel;
            // a trailing partial frame is dropped.
            for (std::size_t i = body; i + frame <= body + size; i += frame)
                wav.samples.push_back(static_cast<std::int16_t>(ReadLe(b, i, 2)) / 32768.0f);
            return wav;
        }
        // Chunks of odd size carry one pad byte.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

inline std::vector<float> Slice(const std::vector<float>& x, std::size_t from, std::size_t count)
{
    // A start past the end gives nothing, and the count is clipped to what remains.
    if (from >= x.size()) return {};
    return {x.begin() + static_cast<std::ptrdiff_t>(from),
            x.begin() + static_cast<std::ptrdiff_t>(std::min(x.size(), from + count))};
}

inline double Rms(const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x) sum += static_cast<double>(v) * v;
    return x.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(x.size()));
}

// Fundamental in Hz of a steady stretch, searched between minHz and maxHz; 0 when none is found.
inline double PitchHz(const std::vector<float>& x, int sampleRate, double minHz = 40.0, double maxHz = 2000.0)
{
    // At 48000 Hz with the defaults, lags run from 24 to 1200 samples.
    const int maxLag = static_cast<int>(sampleRate / minHz);
    const int minLag = static_cast<int>(sampleRate / maxHz);
    // The input must hold at least 2 * maxLag + 2 samples (2402 at those defaults, about 50 ms),
    // or no pitch is read.
    const int window = static_cast<int>(x.size()) - maxLag - 2;
    if (window < maxLag) return 0.0;
    // Sized to maxLag + 2 so that lag maxLag + 1 exists for the neighbour test; d[0] stays 0.
    std::vector<double> d(static_cast<std::size_t>(maxLag + 2), 0.0);
    for (int lag = 1; lag <= maxLag + 1; ++lag) {
        double sum = 0.0;
        for (int j = 0; j < window; ++j) {
            const double diff = x[static_cast<std::size_t>(j)] - x[static_cast<std::size_t>(j + lag)];
            sum += diff * diff;
        }
        d[static_cast<std::size_t>(lag)] = sum;
    }
    // Cumulative mean normalised difference; the first dip under the threshold is the period.
    std::vector<double> cmnd(d.size(), 1.0);
    double running = 0.0;
    for (std::size_t lag = 1; lag < d.size(); ++lag) {
        running += d[lag];
        // Divides each difference by the mean of the differences up to its lag; silence keeps it
        // at 1, so silence never dips.
        cmnd[lag] = running > 0.0 ? d[lag] * static_cast<double>(lag) / running : 1.0;
    }
    for (int lag = std::max(2, minLag); lag <= maxLag; ++lag) {
        const auto l = static_cast<std::size_t>(lag);
        // Takes the first local minimum under 0.15, not the deepest, so that a multiple of the
        // period is not chosen.
        if (cmnd[l] < 0.15 && cmnd[l] <= cmnd[l + 1] && cmnd[l] <= cmnd[l - 1]) {
            const double a = d[l - 1], b = d[l], c = d[l + 1];
            // A parabola through three neighbouring differences refines the lag: lag 109 with a
            // shift of 0.09 at 48000 Hz reads about 440 Hz.
            const double shift = (a - 2 * b + c) != 0.0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0.0;
            return sampleRate / (lag + shift);
        }
    }
    return 0.0;
}

// Amplitude of the component at hz (Hann window, so leakage from neighbours stays small).
inline double LevelAt(const std::vector<float>& x, int sampleRate, double hz)
{
    double re = 0.0, im = 0.0, weight = 0.0;
    const double n = static_cast<double>(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / n);
        const double phase = 2 * std::numbers::pi * hz * static_cast<double>(i) / sampleRate;
        re += w * x[i] * std::cos(phase);
        im -= w * x[i] * std::sin(phase);
        weight += w;
    }
    // Dividing by the window's summed weight, and doubling, makes a sine of amplitude A read about
    // A.
    return 2.0 * std::hypot(re, im) / weight;
}

}  // namespace sound_test
