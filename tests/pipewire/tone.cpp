/*
 * Writes mono test signals as stereo 32-bit float WAV files and reads recordings back into
 * interleaved samples, indexed as frame * channels + channel. The analysis either measures a
 * tone's level in 100 ms windows, or compares channel 1 with channel 0, or channel 0 with the
 * signal played, to find delays, mismatching runs, jumps and silent gaps. Equality is exact float
 * comparison throughout, so these checks hold only when samples pass through bit for bit.
 */
#include "tone.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <map>

namespace
{

constexpr uint16_t kFloatFormat = 3; // WAVE_FORMAT_IEEE_FLOAT
constexpr uint16_t kExtensible = 0xFFFE;

template <typename T> void put(QByteArray& out, T value)
{
    value = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T> T get(const QByteArray& in, int offset)
{
    T value;
    std::memcpy(&value, in.constData() + offset, sizeof value);
    return qFromLittleEndian(value);
}

} // namespace

bool writeTone(const QString& path, double frequency, double amplitude, double seconds, int rate)
{
    // The number of samples truncates seconds * rate, e.g. 0.5 s at 48000 gives 24000.
    std::vector<float> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(amplitude * std::sin(2 * M_PI * frequency * i / rate));
    return writeSamples(path, samples, rate);
}

// The fixed seed makes every call return the same noise. The top 24 bits of the linear
// congruential state map to [-1, 1), which is then scaled by amplitude.
std::vector<float> noise(double amplitude, double seconds, int rate)
{
    std::vector<float> samples(static_cast<std::size_t>(seconds * rate));
    uint32_t state = 12345;
    for (float& sample : samples) {
        state = state * 1664525u + 1013904223u;
        sample = static_cast<float>(amplitude * ((state >> 8) / double(1 << 24) * 2 - 1));
    }
    return samples;
}

// Sample 0 stays silent and a pulse follows every spacing samples: with spacing 4800 at 48000 for
// 1 s, pulses fall at 4800, 9600, … 43200, nine in all. spacing must be positive.
std::vector<float> impulses(double height, double seconds, int spacing, int rate)
{
    std::vector<float> samples(static_cast<std::size_t>(seconds * rate), 0.0f);
    for (std::size_t i = static_cast<std::size_t>(spacing); i < samples.size();
         i += static_cast<std::size_t>(spacing))
        samples[i] = static_cast<float>(height);
    return samples;
}

// Writes a 44-byte header and then each sample twice, once per channel. The RIFF size is 36 plus
// the data bytes, and the fmt chunk gives format 3, 2 channels, a byte rate of rate * 8, a block
// align of 8 and 32 bits. For example, 48000 samples make 384000 data bytes.
bool writeSamples(const QString& path, const std::vector<float>& samples, int rate)
{
    const int frames = static_cast<int>(samples.size());
    const uint32_t dataBytes = static_cast<uint32_t>(frames) * 2 * sizeof(float);
    QByteArray out("RIFF");
    put<uint32_t>(out, 36 + dataBytes);
    out.append("WAVEfmt ");
    put<uint32_t>(out, 16);
    put<uint16_t>(out, kFloatFormat);
    put<uint16_t>(out, 2);
    put<uint32_t>(out, static_cast<uint32_t>(rate));
    put<uint32_t>(out, static_cast<uint32_t>(rate) * 2 * sizeof(float));
    put<uint16_t>(out, 2 * sizeof(float));
    put<uint16_t>(out, 32);
    out.append("data");
    put<uint32_t>(out, dataBytes);
    for (float sample : samples) {
        put<float>(out, sample);
        put<float>(out, sample);
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

bool readWav(const QString& path, Recording& recording)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray in = file.readAll();
    // Chunks are walked from offset 12. A data chunk met before a float fmt chunk makes the read
    // fail.
    if (in.size() < 12 || !in.startsWith("RIFF") || in.mid(8, 4) != "WAVE")
        return false;
    bool isFloat = false;
    for (int at = 12; at + 8 <= in.size();) {
        const QByteArray id = in.mid(at, 4);
        const uint32_t size = get<uint32_t>(in, at + 4);
        const int body = at + 8;
        // Accepts the plain float and extensible tags with 32 bits per sample; the extensible
        // subformat is not read.
        if (id == "fmt " && size >= 16 && body + 16 <= in.size()) {
            const uint16_t format = get<uint16_t>(in, body);
            recording.channels = get<uint16_t>(in, body + 2);
            recording.rate = static_cast<int>(get<uint32_t>(in, body + 4));
            isFloat = (format == kFloatFormat || format == kExtensible) && get<uint16_t>(in, body + 14) == 32;
        } else if (id == "data") {
            if (!isFloat || recording.channels <= 0)
                return false;
            // A recording cut short may carry a data size beyond the end of the file.
            const qsizetype bytes = std::min<qsizetype>(size, in.size() - body);
            recording.samples.resize(static_cast<std::size_t>(bytes) / sizeof(float));
            for (std::size_t i = 0; i < recording.samples.size(); ++i)
                recording.samples[i] = get<float>(in, body + static_cast<int>(i * sizeof(float)));
            return true;
        }
        // RIFF pads chunks to an even size, so an odd size skips one more byte.
        at = body + static_cast<int>(size + (size & 1));
    }
    return false;
}

// For each 100 ms window (rate / 10 frames), correlates the channel with a complex exponential at
// frequency and reports the amplitude in decibels. 2 * |sum| / window makes a sine of amplitude 1
// read about 0 dB and one of 0.5 read about -6 dB; silence reads -200. A bad rate or channel gives
// an empty result, and a trailing partial window is dropped.
std::vector<double> toneLevels(const Recording& recording, double frequency, int channel)
{
    std::vector<double> levels;
    if (recording.rate <= 0 || channel >= recording.channels)
        return levels;
    const std::size_t window = static_cast<std::size_t>(recording.rate / 10);
    const std::size_t frames = recording.samples.size() / static_cast<std::size_t>(recording.channels);
    const std::complex<double> step = std::polar(1.0, -2 * M_PI * frequency / recording.rate);
    for (std::size_t start = 0; start + window <= frames; start += window) {
        std::complex<double> sum = 0, phase = std::polar(1.0, -2 * M_PI * frequency * start / recording.rate);
        for (std::size_t i = start; i < start + window; ++i) {
            sum += phase * static_cast<double>(recording.samples[i * recording.channels + channel]);
            phase *= step;
        }
        const double amplitude = 2 * std::abs(sum) / window;
        levels.push_back(20 * std::log10(std::max(amplitude, 1e-10)));
    }
    return levels;
}

// Keeps the windows above -60 dB and drops two at each end, where the tone fades in or out. For
// example, 10 sounding windows leave the middle 6; four or fewer leave none.
std::vector<double> soundingWindows(const std::vector<double>& levels)
{
    std::vector<double> sounding;
    for (double level : levels)
        if (level > -60)
            sounding.push_back(level);
    if (sounding.size() <= 4)
        return {};
    return std::vector<double>(sounding.begin() + 2, sounding.end() - 2);
}

// Returns the most common level, rounded to 0.01 dB; ties go to the louder level, and an empty
// input gives -200.
double typicalLevel(const std::vector<double>& windows)
{
    std::map<long, int> votes; // hundredths of a decibel -> windows
    for (double level : windows)
        ++votes[std::lround(level * 100)];
    const auto best = std::max_element(votes.begin(), votes.end(), [](const auto& a, const auto& b) {
        return a.second < b.second || (a.second == b.second && a.first < b.first);
    });
    return best == votes.end() ? -200 : best->first / 100.0;
}

// At each rise of channel 0 above threshold, finds the smallest delay, up to most frames, at which
// channel 1 is above threshold, or -1 if there is none. Rises within most frames of the end are
// not checked.
std::vector<int> impulseDelays(const Recording& recording, float threshold, int most)
{
    std::vector<int> delays;
    if (recording.channels < 2)
        return delays;
    const int channels = recording.channels;
    const int frames = static_cast<int>(recording.samples.size()) / channels;
    const auto at = [&](int frame, int channel) { return recording.samples[frame * channels + channel]; };
    for (int i = 1; i + most < frames; ++i) {
        if (at(i, 0) <= threshold || at(i - 1, 0) > threshold)
            continue;
        int found = -1;
        for (int delay = 0; delay <= most && found < 0; ++delay)
            if (at(i + delay, 1) > threshold)
                found = delay;
        delays.push_back(found);
    }
    return delays;
}

// For each block of window frames on channel 0 that has any nonzero sample, finds the smallest
// delay at which channel 1 repeats the block exactly, or -1. Silent blocks are skipped. window
// must be positive.
std::vector<int> windowDelays(const Recording& recording, int window, int most)
{
    std::vector<int> delays;
    if (recording.channels < 2)
        return delays;
    const int channels = recording.channels;
    const int frames = static_cast<int>(recording.samples.size()) / channels;
    const auto at = [&](int frame, int channel) { return recording.samples[frame * channels + channel]; };
    for (int start = 0; start + window + most <= frames; start += window) {
        bool sounds = false;
        for (int i = start; i < start + window && !sounds; ++i)
            sounds = at(i, 0) != 0.0f;
        if (!sounds)
            continue;
        int found = -1;
        for (int delay = 0; delay <= most && found < 0; ++delay) {
            int i = start;
            while (i < start + window && at(i, 0) == at(i + delay, 1))
                ++i;
            if (i == start + window)
                found = delay;
        }
        delays.push_back(found);
    }
    return delays;
}

// Compares channel 1, delay frames later, with channel 0, from frame from up to channel 0's last
// nonzero frame, so trailing silence never counts. Mismatches fewer than kJoin frames apart join
// into one run: mismatches at 100 and 105 make {start 100, frames 6}. silent stays true only while
// every mismatch in the run has channel 1 at zero.
std::vector<Difference> differences(const Recording& recording, int delay, int from)
{
    constexpr int kJoin = 8; // differing runs this close are one
    std::vector<Difference> found;
    if (recording.channels < 2 || delay < 0)
        return found;
    const int channels = recording.channels;
    const int frames = static_cast<int>(recording.samples.size()) / channels;
    const auto at = [&](int frame, int channel) { return recording.samples[frame * channels + channel]; };
    int last = frames - 1 - delay;
    while (last >= 0 && at(last, 0) == 0.0f)
        --last;
    for (int i = std::max(from, 0); i <= last; ++i) {
        if (at(i + delay, 1) == at(i, 0))
            continue;
        if (!found.empty() && i - (found.back().start + found.back().frames) < kJoin) {
            Difference& run = found.back();
            for (int j = run.start + run.frames; j <= i; ++j)
                if (at(j + delay, 1) != at(j, 0))
                    run.silent = run.silent && at(j + delay, 1) == 0.0f;
            run.frames = i + 1 - run.start;
        } else {
            found.push_back({i, 1, at(i + delay, 1) == 0.0f});
        }
    }
    return found;
}

// Follows channel 0 through signal. While each frame equals the expected signal frame, the
// position advances. Otherwise the signal is searched from that position on for kMatch equal
// frames, and once playback has begun a match records the recording frame i as a drop. Silent
// frames and frames found nowhere are skipped without moving the position.
std::vector<int> recorderDrops(const Recording& recording, const std::vector<float>& signal)
{
    constexpr int kMatch = 4; // frames that place a stretch of the recording in the signal
    std::vector<int> drops;
    if (recording.channels < 1)
        return drops;
    const int frames = static_cast<int>(recording.samples.size()) / recording.channels;
    const auto at = [&](int frame) { return recording.samples[frame * recording.channels]; };
    // Where frames i... are in the signal, searching from the signal's frame from on; -1 if nowhere.
    const auto place = [&](int i, std::size_t from) -> long {
        if (i + kMatch > frames)
            return -1;
        for (std::size_t j = from; j + kMatch <= signal.size(); ++j) {
            int k = 0;
            while (k < kMatch && signal[j + k] == at(i + k))
                ++k;
            if (k == kMatch)
                return static_cast<long>(j);
        }
        return -1;
    };
    long next = -1; // the signal's frame expected next, -1 before the first sound
    for (int i = 0; i < frames; ++i) {
        if (at(i) == 0.0f)
            continue; // silence: the player had nothing (or the recording has not started)
        if (next >= 0 && static_cast<std::size_t>(next) < signal.size() && signal[next] == at(i)) {
            ++next;
            continue;
        }
        const long found = place(i, next < 0 ? 0 : static_cast<std::size_t>(next));
        if (found < 0)
            continue;
        if (next >= 0)
            drops.push_back(i);
        next = found + 1;
    }
    return drops;
}

// Returns (start, length) pairs for runs of zero samples at least least frames long, between the
// channel's first and last nonzero sample, so leading and trailing silence are not counted.
std::vector<std::pair<int, int>> silentRuns(const Recording& recording, int channel, int least)
{
    std::vector<std::pair<int, int>> runs;
    if (channel >= recording.channels)
        return runs;
    const int channels = recording.channels;
    const int frames = static_cast<int>(recording.samples.size()) / channels;
    int first = 0, last = frames - 1;
    while (first < frames && recording.samples[first * channels + channel] == 0.0f)
        ++first;
    while (last > first && recording.samples[last * channels + channel] == 0.0f)
        --last;
    for (int i = first; i <= last;) {
        int end = i;
        while (end <= last && recording.samples[end * channels + channel] == 0.0f)
            ++end;
        if (end - i >= least)
            runs.emplace_back(i, end - i);
        // When frame i is nonzero, end equals i, so i + 1 keeps the loop moving.
        i = std::max(end, i + 1);
    }
    return runs;
}
