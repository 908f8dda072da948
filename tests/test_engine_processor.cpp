// The processing of one stream: untouched flat audio, the limiter, smooth changes, the profile a
// stream gets, separate channels and bad input.
#include "stream_processor.h"
#include "test_engine_records.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace
{

using LevelBytes = std::array<uint8_t, kProfileLevels>;

const LevelBytes kBoostAll = levelsOf({24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24});
const LevelBytes kCutAll = levelsOf({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
const LevelBytes kAlternate = levelsOf({12, 24, 0, 24, 0, 24, 0, 24, 0, 24, 0});
const LevelBytes kGainOnly = levelsOf({20});

void publishOne(EngineState& state, const LevelBytes& levels, const std::u16string& exe = u"")
{
    ProfileRecord* list = makeList({{exe, true, levels}});
    state.publish(list);
    freeList(list);
}

std::vector<float> sine(double freq, double amplitude, double fs, unsigned ch, std::size_t frames,
                        std::size_t start = 0)
{
    std::vector<float> out(frames * ch);
    for (std::size_t n = 0; n < frames; ++n)
        for (unsigned c = 0; c < ch; ++c)
            out[n * ch + c] = float(amplitude * std::sin(2 * M_PI * freq * double(n + start) / fs));
    return out;
}

std::vector<float> noise(std::size_t samples, float amplitude, unsigned seed = 5)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-amplitude, amplitude);
    std::vector<float> out(samples);
    for (auto& v : out)
        v = d(rng);
    return out;
}

} // namespace

Q_DECLARE_METATYPE(LevelBytes)
Q_DECLARE_METATYPE(std::vector<RecordSpec>)
Q_DECLARE_METATYPE(std::vector<LevelBytes>)

class TestEngineProcessor : public QObject
{
    Q_OBJECT
private slots:
    void flatIsUntouched_data()
    {
        QTest::addColumn<std::vector<LevelBytes>>("history"); // settings applied before, last one flat
        QTest::newRow("flat record") << std::vector<LevelBytes>{kFlatLevels};
        QTest::newRow("empty list") << std::vector<LevelBytes>{};
        QTest::newRow("back to flat after a boost") << std::vector<LevelBytes>{kBoostAll, kFlatLevels};
        QTest::newRow("flat after gain and cuts") << std::vector<LevelBytes>{kGainOnly, kCutAll, kFlatLevels};
    }

    // With flat levels the output is the input bit for bit, even above full scale or not a number.
    void flatIsUntouched()
    {
        QFETCH(std::vector<LevelBytes>, history);
        EngineState state;
        StreamProcessor p(state, 48000, 2, "player");
        for (const LevelBytes& l : history) {
            publishOne(state, l);
            auto warm = noise(2 * 48000 / 10, 0.5f);
            p.process(warm.data(), warm.size() / 2);
        }
        auto in = noise(2 * 4800, 1.5f, 9);
        in[10] = std::numeric_limits<float>::quiet_NaN();
        in[11] = std::numeric_limits<float>::infinity();
        in[12] = std::numeric_limits<float>::denorm_min();
        in[13] = -0.0f;
        auto out = in;
        p.process(out.data(), out.size() / 2);
        QVERIFY(std::memcmp(in.data(), out.data(), in.size() * sizeof(float)) == 0);
    }

    void limiterKeepsFullScale_data()
    {
        QTest::addColumn<LevelBytes>("levels");
        QTest::addColumn<double>("freq");
        QTest::newRow("all +12, 70 Hz") << kBoostAll << 70.0;
        QTest::newRow("all +12, 1 kHz") << kBoostAll << 1000.0;
        QTest::newRow("gain +8, 14 kHz") << kGainOnly << 14000.0;
    }

    // A full-scale sine boosted by up to 24 dB never leaves full scale, and once the limiter has
    // caught it the peaks sit below it at a steady level (no pumping within the waveform, no flat tops).
    void limiterKeepsFullScale()
    {
        QFETCH(LevelBytes, levels);
        QFETCH(double, freq);
        EngineState state;
        publishOne(state, levels);
        StreamProcessor p(state, 48000, 2, "player");
        auto buf = sine(freq, 1.0, 48000, 2, 48000);
        p.process(buf.data(), 48000);
        float peak = 0;
        for (float v : buf)
            peak = std::max(peak, std::fabs(v));
        QVERIFY2(peak <= 1.0f, qPrintable(QString::number(peak)));
        // Peaks of successive stretches of 20 ms over the settled second half.
        float lowest = 1, highest = 0;
        for (std::size_t from = buf.size() / 2; from + 1920 <= buf.size(); from += 1920) {
            const float p =
                std::fabs(*std::max_element(buf.begin() + long(from), buf.begin() + long(from + 1920),
                                            [](float a, float b) { return std::fabs(a) < std::fabs(b); }));
            lowest = std::min(lowest, p);
            highest = std::max(highest, p);
        }
        QVERIFY2(highest < 0.95f && lowest > 0.8f, qPrintable(QString("%1..%2").arg(lowest).arg(highest)));
        QVERIFY2(highest - lowest < 0.01f * highest, qPrintable(QString("%1..%2").arg(lowest).arg(highest)));
    }

    void changesAreSmooth_data()
    {
        QTest::addColumn<LevelBytes>("from");
        QTest::addColumn<LevelBytes>("to");
        QTest::addColumn<double>("freq");
        QTest::newRow("flat to boost") << kFlatLevels << kBoostAll << 1000.0;
        QTest::newRow("boost to cut") << kBoostAll << kCutAll << 1000.0;
        QTest::newRow("cut to flat") << kCutAll << kFlatLevels << 1000.0;
        QTest::newRow("alternating to flat, 14 kHz") << kAlternate << kFlatLevels << 14000.0;
        QTest::newRow("flat to gain, 70 Hz") << kFlatLevels << kGainOnly << 70.0;
        QTest::newRow("alternating to its opposite, 40 Hz")
            << kAlternate << levelsOf({12, 0, 24, 0, 24, 0, 24, 0, 24, 0, 24}) << 40.0;
        QTest::newRow("boost to alternating, 13 kHz") << kBoostAll << kAlternate << 13000.0;
    }

    // A change of setting under a steady sine adds no step: the second difference of the output stays
    // within that of a sine of the largest amplitude seen, plus 0.2% of that amplitude (a switch would
    // jump by the change of amplitude, tens of percent).
    void changesAreSmooth()
    {
        QFETCH(LevelBytes, from);
        QFETCH(LevelBytes, to);
        QFETCH(double, freq);
        const double fs = 48000;
        EngineState state;
        publishOne(state, from);
        StreamProcessor p(state, fs, 1, "player");
        auto before = sine(freq, 0.05, fs, 1, 9600);
        p.process(before.data(), before.size());
        publishOne(state, to);
        auto after = sine(freq, 0.05, fs, 1, 9600, before.size());
        for (std::size_t off = 0; off < after.size(); off += 256) // the way a stream delivers it
            p.process(after.data() + off, std::min<std::size_t>(256, after.size() - off));

        std::vector<float> out(before.end() - 2000, before.end());
        out.insert(out.end(), after.begin(), after.end());
        double peak = 0, jump = 0;
        for (std::size_t n = 2; n < out.size(); ++n) {
            peak = std::max(peak, double(std::fabs(out[n])));
            jump = std::max(jump, double(std::fabs(out[n] - 2 * out[n - 1] + out[n - 2])));
        }
        const double w = 2 * M_PI * freq / fs;
        const double bound = peak * (1.2 * std::min(4.0, w * w) + 0.002);
        QVERIFY2(jump <= bound, qPrintable(QString("jump %1, bound %2").arg(jump).arg(bound)));
    }

    // Ten equal band sliders are a pure gain without delay: once the setting has glided in, every
    // output sample is the input sample times the gain (the sections rest at 0 dB).
    void equalSlidersArePureGain()
    {
        EngineState state;
        publishOne(state, levelsOf({12, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20}));
        StreamProcessor p(state, 48000, 2, "player");
        auto warm = noise(2 * 4800, 0.01f);
        p.process(warm.data(), 4800);
        const auto in = noise(2 * 4800, 0.01f, 3);
        auto out = in;
        p.process(out.data(), 4800);
        const double gain = std::pow(10.0, 8 / 20.0);
        for (std::size_t i = 0; i < in.size(); ++i)
            QVERIFY2(std::fabs(out[i] - gain * in[i]) <= 1e-7, qPrintable(QString::number(i)));
    }

    void profileForExecutable_data()
    {
        QTest::addColumn<std::vector<RecordSpec>>("records");
        QTest::addColumn<QString>("exe");
        QTest::addColumn<int>("expected"); // index of the record that applies, -1 for flat
        const auto a = levelsOf({1}), b = levelsOf({2}), c = levelsOf({3});
        QTest::newRow("bound profile wins over active")
            << std::vector<RecordSpec>{{u"", true, a}, {u"vlc", false, b}} << "vlc" << 1;
        QTest::newRow("other program gets active")
            << std::vector<RecordSpec>{{u"", true, a}, {u"vlc", false, b}} << "mpv" << 0;
        QTest::newRow("path in profile matches file name")
            << std::vector<RecordSpec>{{u"", true, a}, {u"/usr/bin/vlc", false, b}} << "vlc" << 1;
#if !defined(_WIN32)
        QTest::newRow("case matters on Linux")
            << std::vector<RecordSpec>{{u"", true, a}, {u"VLC", false, b}} << "vlc" << 0;
#endif
        QTest::newRow("first of two bound")
            << std::vector<RecordSpec>{{u"vlc", false, a}, {u"vlc", true, b}} << "vlc" << 0;
        QTest::newRow("active bound to another program")
            << std::vector<RecordSpec>{{u"", false, a}, {u"mpv", true, b}, {u"", false, c}} << "vlc" << 1;
        QTest::newRow("nothing active")
            << std::vector<RecordSpec>{{u"", false, a}, {u"mpv", false, b}} << "vlc" << -1;
        QTest::newRow("unnamed stream")
            << std::vector<RecordSpec>{{u"mpv", false, a}, {u"", true, b}} << "" << 1;
        QTest::newRow("empty list") << std::vector<RecordSpec>{} << "vlc" << -1;
        QTest::newRow("non-ASCII name")
            << std::vector<RecordSpec>{{u"", true, a}, {u"плеер", false, b}} << "плеер" << 1;
    }

    void profileForExecutable()
    {
        QFETCH(std::vector<RecordSpec>, records);
        QFETCH(QString, exe);
        QFETCH(int, expected);
        EngineState state;
        ProfileRecord* list = makeList(records);
        state.publish(list);
        freeList(list);
        Levels got;
        state.levelsFor(exe.toStdString(), got);
        QCOMPARE(got, expected < 0 ? kFlatLevels : records[std::size_t(expected)].levels);
    }

    void channelsAreSeparate_data()
    {
        QTest::addColumn<unsigned>("channels");
        QTest::newRow("stereo") << 2u;
        QTest::newRow("3 channels") << 3u;
    }

    // Each channel has its own filter state: every channel of the stream comes out as the same
    // signal alone in a mono stream (a silent channel stays exactly silent).
    void channelsAreSeparate()
    {
        QFETCH(unsigned, channels);
        EngineState state;
        publishOne(state, kAlternate);
        const std::size_t frames = 4800;
        std::vector<std::vector<float>> mono = {std::vector<float>(frames, 0.0f),
                                                sine(1000, 0.05, 48000, 1, frames),
                                                sine(90, 0.05, 48000, 1, frames)};
        std::vector<float> interleaved(frames * channels);
        for (std::size_t n = 0; n < frames; ++n)
            for (unsigned c = 0; c < channels; ++c)
                interleaved[n * channels + c] = mono[c][n];
        StreamProcessor multi(state, 48000, channels, "player");
        multi.process(interleaved.data(), frames);
        for (unsigned c = 0; c < channels; ++c) {
            StreamProcessor single(state, 48000, 1, "player");
            single.process(mono[c].data(), frames);
            for (std::size_t n = 0; n < frames; ++n)
                QVERIFY(std::fabs(interleaved[n * channels + c] - mono[c][n]) <= 1e-6f);
        }
        for (std::size_t n = 0; n < frames; ++n)
            QCOMPARE(interleaved[n * channels], 0.0f);
    }

    // Null buffers, no frames or channels do nothing; a NaN in the input does not stay in the filters.
    void badInput()
    {
        EngineState state;
        publishOne(state, kBoostAll);
        StreamProcessor none(state, 48000, 0, "player");
        float sample = 0.5f;
        none.process(&sample, 1);
        QCOMPARE(sample, 0.5f);
        StreamProcessor p(state, -1, 2, "player");
        p.process(nullptr, 100);
        p.process(&sample, 0);
        auto buf = sine(1000, 0.1, 48000, 2, 4800);
        buf[100] = std::numeric_limits<float>::quiet_NaN();
        p.process(buf.data(), 4800);
        buf = sine(1000, 0.1, 48000, 2, 4800);
        p.process(buf.data(), 4800);
        for (float v : buf)
            QVERIFY(std::isfinite(v));
    }
};

QTEST_APPLESS_MAIN(TestEngineProcessor)
#include "test_engine_processor.moc"
