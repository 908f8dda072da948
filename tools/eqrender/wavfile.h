// Reading and writing WAV files as interleaved 32-bit float samples.
#pragma once

#include <QString>

#include <vector>

struct WavData {
    unsigned sampleRate = 0;
    unsigned channels = 0;
    std::vector<float> samples; // interleaved
};

// Reads PCM (8, 16, 24 or 32 bit) or 32/64-bit float WAV; error gets a message on failure.
bool readWav(const QString& path, WavData& out, QString& error);

// Writes 32-bit float WAV.
bool writeWav(const QString& path, const WavData& wav, QString& error);
