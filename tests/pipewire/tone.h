// Test signals and their measurement: sine tones written as 32-bit float WAV files, and the level of a
// tone in a recording, window by window.
#pragma once

#include <QString>

#include <utility>
#include <vector>

struct Recording {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples; // interleaved
};

// A stereo file with a sine of the given frequency and peak amplitude in both channels.
bool writeTone(const QString& path, double frequency, double amplitude, double seconds, int rate = 48000);
// A stereo file with the same samples in both channels.
bool writeSamples(const QString& path, const std::vector<float>& samples, int rate = 48000);
// White noise of the given peak amplitude, the same on every call.
std::vector<float> noise(double amplitude, double seconds, int rate = 48000);
// Single-sample impulses of the given height, one every spacing frames, silence between them.
std::vector<float> impulses(double height, double seconds, int spacing, int rate = 48000);
// Reads a 32-bit float WAV file such as pw-record writes; false for anything else.
bool readWav(const QString& path, Recording& recording);

// The level of the frequency in the channel, in dBFS of a sine's peak, for each 100 ms window.
std::vector<double> toneLevels(const Recording& recording, double frequency, int channel = 0);
// The windows in which the tone sounds (above -60 dBFS), without the first and last two of them
// (the start and the end of the tone).
std::vector<double> soundingWindows(const std::vector<double>& levels);
// The level most of the windows agree on, to 0.01 dB: clean windows of a steady tone all measure the
// same, while one with a dropout (a busy machine) measures less. -200 for no windows.
double typicalLevel(const std::vector<double>& windows);

// For each impulse in channel 0 (a sample above threshold after one that is not): the frames until
// channel 1 first rises above threshold, at most most frames later; -1 where it does not.
std::vector<int> impulseDelays(const Recording& recording, float threshold, int most);
// For each window of the given frames in which channel 0 sounds: the delay, in frames up to most, at
// which channel 1 repeats that window exactly; -1 where it does not (a gap, a jump or a change).
std::vector<int> windowDelays(const Recording& recording, int window, int most);
// Where channel 1 does not repeat channel 0 exactly delay frames later, from the frame from on while
// channel 0 sounds: runs of differing frames (runs closer than a few frames apart are one), as the
// frame of channel 0 they start at, their length, and whether channel 1 is exact silence all along
// (a gap) rather than other sound (a jump).
struct Difference {
    int start = 0;
    int frames = 0;
    bool silent = false;
};
std::vector<Difference> differences(const Recording& recording, int delay, int from);
// Where the recorder itself lost frames: the frames of channel 0 at which the signal it recorded (the
// samples played, with silence where the player had none) skips ahead. Both channels lose the same
// frames there, so channel 1 differs from channel 0 delay frames later for the delay frames before.
std::vector<int> recorderDrops(const Recording& recording, const std::vector<float>& signal);
// The runs of exact zeros in a channel between its first and last sound, as (start, frames), of at
// least the given frames.
std::vector<std::pair<int, int>> silentRuns(const Recording& recording, int channel, int least);
