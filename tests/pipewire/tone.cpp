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
    const int frames = static_cast<int>(seconds * rate);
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
    for (int i = 0; i < frames; ++i) {
        const float sample = static_cast<float>(amplitude * std::sin(2 * M_PI * frequency * i / rate));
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
    if (in.size() < 12 || !in.startsWith("RIFF") || in.mid(8, 4) != "WAVE")
        return false;
    bool isFloat = false;
    for (int at = 12; at + 8 <= in.size();) {
        const QByteArray id = in.mid(at, 4);
        const uint32_t size = get<uint32_t>(in, at + 4);
        const int body = at + 8;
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
        at = body + static_cast<int>(size + (size & 1));
    }
    return false;
}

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
