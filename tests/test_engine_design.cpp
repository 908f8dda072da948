// The equalizer design against its analytic response, and the processing against the design.
#include "eq_design.h"
#include "stream_processor.h"
#include "test_engine_records.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <random>

namespace
{

struct Errors {
    double centreMax = 0, centreP95 = 0, midMax = 0, midP95 = 0;
};

double percentile95(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[std::size_t(0.95 * double(v.size() - 1))];
}

// All sliders at +12, all at -12, alternating both ways, then 1000 random settings.
std::vector<BandGains> settingsUnderTest()
{
    std::vector<BandGains> sets(4);
    for (int i = 0; i < kBands; ++i) {
        sets[0][i] = 12;
        sets[1][i] = -12;
        sets[2][i] = i % 2 ? -12 : 12;
        sets[3][i] = i % 2 ? 12 : -12;
    }
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> position(0, 24);
    for (int k = 0; k < 1000; ++k) {
        BandGains s;
        for (auto& db : s)
            db = position(rng) - 12;
        sets.push_back(s);
    }
    return sets;
}

// Errors of a design (settings -> filter gains) at the centres and at the geometric midpoints.
template <typename Design> Errors measure(const GraphicEqDesign& eq, Design design)
{
    std::vector<double> centre, mid;
    for (const BandGains& s : settingsUnderTest()) {
        const BandGains g = design(s);
        for (int i = 0; i < kBands; ++i)
            centre.push_back(std::fabs(eq.responseDb(g, kBandCentres[i]) - s[i]));
        for (int i = 0; i + 1 < kBands; ++i) {
            const double f = std::sqrt(kBandCentres[i] * kBandCentres[i + 1]);
            mid.push_back(std::fabs(eq.responseDb(g, f) - (s[i] + s[i + 1]) / 2));
        }
    }
    return {*std::max_element(centre.begin(), centre.end()), percentile95(centre),
            *std::max_element(mid.begin(), mid.end()), percentile95(mid)};
}

// Gain of the processor for a sine, from the sine's amplitude in the settled second half of the
// output (correlation over whole periods), on every channel; the worst channel is returned.
double steadyGainDb(StreamProcessor& p, double freq, double amplitude)
{
    const double fs = p.sampleRate();
    const unsigned ch = p.channels();
    const std::size_t frames = std::size_t(0.3 * fs);
    std::vector<float> buf(frames * ch);
    for (std::size_t n = 0; n < frames; ++n)
        for (unsigned c = 0; c < ch; ++c)
            buf[n * ch + c] = float(amplitude * std::sin(2 * M_PI * freq * double(n) / fs));
    p.process(buf.data(), frames);
    const std::size_t window = std::size_t(std::round(std::floor(0.1 * freq) * fs / freq));
    double worst = 0;
    for (unsigned c = 0; c < ch; ++c) {
        double si = 0, co = 0;
        for (std::size_t n = frames - window; n < frames; ++n) {
            si += buf[n * ch + c] * std::sin(2 * M_PI * freq * double(n) / fs);
            co += buf[n * ch + c] * std::cos(2 * M_PI * freq * double(n) / fs);
        }
        const double db = 20 * std::log10(2 * std::hypot(si, co) / double(window) / amplitude);
        if (c == 0 || std::fabs(db) > std::fabs(worst))
            worst = db;
    }
    return worst;
}

} // namespace

class TestEngineDesign : public QObject
{
    Q_OBJECT
private slots:
    void accuracy_data()
    {
        QTest::addColumn<double>("fs");
        QTest::newRow("44.1 kHz") << 44100.0;
        QTest::newRow("48 kHz") << 48000.0;
        QTest::newRow("96 kHz") << 96000.0;
    }

    // Every setting is met within 1 dB at the centres; between neighbours the response stays within
    // 2 dB of their mean for 95% of settings and midpoints. The plain design is measured for comparison.
    void accuracy()
    {
        QFETCH(double, fs);
        const GraphicEqDesign eq(fs);
        const Errors ours = measure(eq, [&](const BandGains& s) { return eq.solve(s); });
        const Errors plain = measure(eq, [](const BandGains& s) { return s; });
        const GraphicEqDesign octave(fs, 1.0);
        const Errors plainOctave = measure(octave, [](const BandGains& s) { return s; });
        qInfo("%.1f kHz compensated: centres max %.2f dB p95 %.2f dB, midpoints max %.2f dB p95 %.2f dB",
              fs / 1000, ours.centreMax, ours.centreP95, ours.midMax, ours.midP95);
        qInfo("%.1f kHz plain, same filters: centres max %.2f dB p95 %.2f dB, midpoints max %.2f dB p95 %.2f "
              "dB",
              fs / 1000, plain.centreMax, plain.centreP95, plain.midMax, plain.midP95);
        qInfo("%.1f kHz plain, 1-octave filters: centres max %.2f dB p95 %.2f dB, midpoints max %.2f dB p95 "
              "%.2f dB",
              fs / 1000, plainOctave.centreMax, plainOctave.centreP95, plainOctave.midMax,
              plainOctave.midP95);
        QVERIFY2(ours.centreMax < 1.0, qPrintable(QString::number(ours.centreMax)));
        QVERIFY2(ours.midP95 < 2.0, qPrintable(QString::number(ours.midP95)));
        // The filter gains stay within the bound the design promises.
        for (const BandGains& s : settingsUnderTest())
            for (double g : eq.solve(s))
                QVERIFY(std::fabs(g) <= GraphicEqDesign::kMaxFilterGainDb);
    }

    void lowSampleRates_data()
    {
        QTest::addColumn<double>("fs");
        QTest::newRow("8 kHz") << 8000.0;
        QTest::newRow("22.05 kHz") << 22050.0;
        QTest::newRow("32 kHz") << 32000.0;
    }

    // Bands the rate cannot carry stay at 0 dB; the others still meet their settings.
    void lowSampleRates()
    {
        QFETCH(double, fs);
        const GraphicEqDesign eq(fs);
        for (const BandGains& s : settingsUnderTest()) {
            const BandGains g = eq.solve(s);
            for (int i = 0; i < kBands; ++i) {
                if (kBandCentres[i] >= 0.45 * fs) {
                    QCOMPARE(g[i], 0.0);
                    continue;
                }
                QVERIFY(std::fabs(g[i]) <= GraphicEqDesign::kMaxFilterGainDb);
                QVERIFY(std::fabs(eq.responseDb(g, kBandCentres[i]) - s[i]) < 1.0);
            }
        }
    }

    void processingFollowsDesign_data()
    {
        QTest::addColumn<double>("fs");
        QTest::addColumn<unsigned>("channels");
        QTest::addColumn<QVector<int>>("positions");
        QTest::newRow("48k stereo alternating")
            << 48000.0 << 2u << QVector<int>{12, 24, 0, 24, 0, 24, 0, 24, 0, 24, 0};
        QTest::newRow("44.1k mono top bands")
            << 44100.0 << 1u << QVector<int>{12, 12, 12, 12, 12, 12, 12, 18, 0, 24, 3};
        QTest::newRow("96k 6 channels with gain")
            << 96000.0 << 6u << QVector<int>{6, 20, 5, 14, 9, 24, 2, 17, 11, 7, 21};
    }

    // A sine at each centre comes out with the gain stage plus the designed response.
    void processingFollowsDesign()
    {
        QFETCH(double, fs);
        QFETCH(unsigned, channels);
        QFETCH(QVector<int>, positions);
        EngineState state;
        std::array<uint8_t, kProfileLevels> levels;
        BandGains settings;
        for (int i = 0; i < kProfileLevels; ++i)
            levels[i] = uint8_t(24 - positions[i]);
        for (int i = 0; i < kBands; ++i)
            settings[i] = positions[i + 1] - 12;
        ProfileRecord* list = makeList({{u"", true, levels}});
        state.publish(list);
        freeList(list);
        const GraphicEqDesign eq(fs);
        const BandGains gains = eq.solve(settings);
        for (double f : kBandCentres) {
            StreamProcessor p(state, fs, channels, "player");
            const double expected = (positions[0] - 12) + eq.responseDb(gains, f);
            const double measured = steadyGainDb(p, f, 0.01);
            QVERIFY2(std::fabs(measured - expected) < 0.1,
                     qPrintable(QString("%1 Hz: %2 dB, expected %3 dB").arg(f).arg(measured).arg(expected)));
        }
    }
};

QTEST_APPLESS_MAIN(TestEngineDesign)
#include "test_engine_design.moc"
