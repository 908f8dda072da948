/*
 * Reads a whole RIFF/WAVE file into memory, walks its chunks for the format and the data, and
 * turns each sample into an interleaved float, scaled so full-scale integer PCM spans about -1 to
 * 1. Writing always produces 32-bit float with a fixed 46-byte header, byte-swapping only on a
 * big-endian host.
 */
#include "wavfile.h"

#include <QFile>
#include <QtEndian>

#include <cstring>
#include <vector>

namespace
{

// For an extensible format chunk, the real format code is read from the first two bytes of its
// subformat, 24 bytes into the chunk body.
constexpr quint16 kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

quint16 u16(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}
quint32 u32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

// 8-bit samples are unsigned around 128, so byte 0 gives -1 and 255 gives 127/128; every integer
// width is scaled by its own full scale.
float sampleAt(const char* p, quint16 format, unsigned bits)
{
    if (format == kFloat)
        return bits == 32 ? qFromLittleEndian<float>(p) : float(qFromLittleEndian<double>(p));
    switch (bits) {
    case 8:
        return (quint8(*p) - 128) / 128.0f;
    case 16:
        return qint16(u16(p)) / 32768.0f;
    // Example: the bytes 00 00 80 (-8388608) become the word 0x80000000 after masking, giving
    // -1.0, the same scale as 32-bit.
    case 24:
        return float(qint32(u32(p - 1) & 0xFFFFFF00u)) / 2147483648.0f; // reads the byte before too
    default:
        return float(qint32(u32(p)) / 2147483648.0);
    }
}

} // namespace

bool readWav(const QString& path, WavData& out, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        error = "not a RIFF/WAVE file";
        return false;
    }
    quint16 format = 0, channels = 0, bits = 0;
    quint32 rate = 0;
    const char* data = nullptr;
    qint64 dataSize = 0;
    // Each chunk's length is clipped to what the file actually holds, so a truncated data chunk
    // yields fewer samples rather than a read past the end. Odd sizes skip one pad byte, and a
    // later fmt or data chunk replaces an earlier one.
    for (qint64 pos = 12; pos + 8 <= bytes.size();) {
        const char* chunk = bytes.constData() + pos;
        const qint64 size = u32(chunk + 4);
        const qint64 avail = std::min<qint64>(size, bytes.size() - pos - 8);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && avail >= 16) {
            format = u16(chunk + 8);
            channels = u16(chunk + 10);
            rate = u32(chunk + 12);
            bits = u16(chunk + 22);
            if (format == kExtensible && avail >= 26)
                format = u16(chunk + 32);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = avail;
        }
        pos += 8 + size + (size & 1);
    }
    const bool pcm = format == kPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool flt = format == kFloat && (bits == 32 || bits == 64);
    if (!data || channels == 0 || rate == 0 || !(pcm || flt)) {
        error = "unsupported WAV format (PCM 8/16/24/32-bit or float 32/64-bit expected)";
        return false;
    }
    const unsigned step = bits / 8;
    // The count is rounded down to whole frames: 1002 bytes of 16-bit stereo give 501 samples,
    // kept as 500.
    const qint64 count = dataSize / step / channels * channels;
    out.sampleRate = rate;
    out.channels = channels;
    out.samples.resize(std::size_t(count));
    // 24-bit samples are read as 32-bit words ending at the sample; the first one needs a byte before.
    QByteArray padded;
    if (bits == 24) {
        padded = QByteArray(1, 0) + QByteArray(data, int(count * step));
        data = padded.constData() + 1;
    }
    // Little-endian 32-bit float already matches the layout in memory, so it is copied without
    // converting.
    if (format == kFloat && bits == 32 && QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        std::memcpy(out.samples.data(), data, std::size_t(count) * 4);
        return true;
    }
    for (qint64 i = 0; i < count; ++i)
        out.samples[std::size_t(i)] = sampleAt(data + i * step, format, bits);
    return true;
}

bool writeWav(const QString& path, const WavData& wav, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = file.errorString();
        return false;
    }
    // A float WAV carries the 18-byte format chunk (with its empty extension size).
    const quint32 dataBytes = quint32(wav.samples.size() * sizeof(float));
    // 12 bytes of RIFF header, 26 of format chunk and 8 of data header; the RIFF size excludes its
    // own first 8 bytes, hence 38 plus the data. At 48 kHz stereo the byte rate is 384000 and the
    // block align 8.
    char h[46] = {};
    std::memcpy(h, "RIFF", 4);
    qToLittleEndian<quint32>(38 + dataBytes, h + 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(18, h + 16);
    qToLittleEndian<quint16>(kFloat, h + 20);
    qToLittleEndian<quint16>(quint16(wav.channels), h + 22);
    qToLittleEndian<quint32>(wav.sampleRate, h + 24);
    qToLittleEndian<quint32>(wav.sampleRate * wav.channels * 4, h + 28);
    qToLittleEndian<quint16>(quint16(wav.channels * 4), h + 32);
    qToLittleEndian<quint16>(32, h + 34);
    std::memcpy(h + 38, "data", 4);
    qToLittleEndian<quint32>(dataBytes, h + 42);
    std::vector<char> body;
    const char* bytes = reinterpret_cast<const char*>(wav.samples.data());
    // On a big-endian host each float is swapped into a separate buffer, because the file must be
    // little-endian.
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian) {
        body.resize(dataBytes);
        for (std::size_t i = 0; i < wav.samples.size(); ++i)
            qToLittleEndian<float>(wav.samples[i], body.data() + i * 4);
        bytes = body.data();
    }
    if (file.write(h, sizeof h) != qint64(sizeof h) ||
        file.write(bytes, qint64(dataBytes)) != qint64(dataBytes)) {
        error = file.errorString();
        return false;
    }
    return true;
}
