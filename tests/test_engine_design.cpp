// The equalizer design against the curve the sliders draw, and the processing against the design.
#include "eq_design.h"
#include "judged.h"
#include "stream_processor.h"
#include "test_engine_records.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <random>

Q_DECLARE_METATYPE(BandGains)

namespace
{

struct Errors {
    double worst = 0, worstHz = 0, centres = 0;
};

// How far the designed response strays from the curve of the settings, over the judged frequencies
// and at the band centres.
Errors errorsOf(const GraphicEqDesign& eq, const BandGains& settings)
{
    const EqDesign d = eq.solve(settings);
    Errors e;
    for (double f : judgedFrequencies(eq.sampleRate())) {
        const double err = std::fabs(eq.responseDb(d, f) - targetDb(settings, f));
        if (err > e.worst) {
            e.worst = err;
            e.worstHz = f;
        }
    }
    for (int i = 0; i < kBands; ++i)
        if (kBandCentres[i] < 0.45 * eq.sampleRate())
            e.centres = std::max(e.centres, std::fabs(eq.responseDb(d, kBandCentres[i]) - settings[i]));
    return e;
}

// Band settings in dB from 70 Hz up; missing ones 0.
BandGains bands(std::initializer_list<double> db)
{
    BandGains g{};
    std::copy(db.begin(), db.end(), g.begin());
    return g;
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
    // The curve itself: through every slider at its centre, flat beyond the outer bands, never past
    // two neighbouring sliders between them (monotone), smooth where a slider is a turning point.
    void targetCurve()
    {
        const BandGains s = bands({6, -3, 12, 12, -12, 0, 4, 9, -12, 12});
        for (int i = 0; i < kBands; ++i)
            QCOMPARE(targetDb(s, kBandCentres[i]), s[i]);
        QCOMPARE(targetDb(s, 0), 6.0);
        QCOMPARE(targetDb(s, 50), 6.0);
        QCOMPARE(targetDb(s, 19000), 12.0);
        for (int i = 0; i + 1 < kBands; ++i) {
            const double lo = std::min(s[i], s[i + 1]), hi = std::max(s[i], s[i + 1]);
            for (double t = 0.05; t < 1; t += 0.05) {
                const double f = kBandCentres[i] * std::pow(kBandCentres[i + 1] / kBandCentres[i], t);
                const double v = targetDb(s, f);
                QVERIFY2(v >= lo - 1e-9 && v <= hi + 1e-9, qPrintable(QString("%1 Hz: %2 dB").arg(f).arg(v)));
            }
        }
        QCOMPARE(targetDb(s, 400), 12.0); // equal neighbours: flat between them
        // Level at a turning point and where the curve meets the flat end.
        QVERIFY(std::fabs(targetDb(s, 1000 * 1.001) + 12) < 1e-3 &&
                std::fabs(targetDb(s, 1000 / 1.001) + 12) < 1e-3);
        QVERIFY(std::fabs(targetDb(s, 70 * 1.001) - 6) < 1e-3);
    }

    void accuracy_data()
    {
        QTest::addColumn<double>("fs");
        QTest::addColumn<BandGains>("settings");
        QTest::addColumn<double>("worstDb"); // the largest error allowed at any judged frequency
        for (double fs : {44100.0, 48000.0, 96000.0}) {
            const QByteArray rate = QByteArray::number(fs / 1000) + " kHz, ";
            QTest::newRow(rate + "all +12") << fs << bands({12, 12, 12, 12, 12, 12, 12, 12, 12, 12}) << 0.5;
            QTest::newRow(rate + "all -12")
                << fs << bands({-12, -12, -12, -12, -12, -12, -12, -12, -12, -12}) << 0.5;
            QTest::newRow(rate + "all +5") << fs << bands({5, 5, 5, 5, 5, 5, 5, 5, 5, 5}) << 0.5;
        }
        // The outer bands act as shelves; a smile; one band alone.
        QTest::newRow("44.1 kHz, 70 Hz +12") << 44100.0 << bands({12}) << 0.5;
        QTest::newRow("48 kHz, smile") << 48000.0 << bands({9, 6, 2, -2, -4, -2, 2, 5, 7, 8}) << 0.5;
        QTest::newRow("48 kHz, 1 kHz -12") << 48000.0 << bands({0, 0, 0, 0, -12}) << 0.5;
        QTest::newRow("96 kHz, bass and treble")
            << 96000.0 << bands({12, 12, 6, 0, 0, 0, 0, 6, 12, 12}) << 0.5;
        // 12, 14 and 16 kHz lie only 0.2 octave apart: a step there is steeper than second-order sections
        // can follow. Alternating +-12 is the steepest curve there is: it swings by 24 dB within 0.2 octave.
        QTest::newRow("44.1 kHz, 16 kHz +12") << 44100.0 << bands({0, 0, 0, 0, 0, 0, 0, 0, 0, 12}) << 1.0;
        QTest::newRow("44.1 kHz, alternating")
            << 44100.0 << bands({12, -12, 12, -12, 12, -12, 12, -12, 12, -12}) << 1.5;
        QTest::newRow("48 kHz, alternating")
            << 48000.0 << bands({-12, 12, -12, 12, -12, 12, -12, 12, -12, 12}) << 1.5;
        QTest::newRow("96 kHz, alternating")
            << 96000.0 << bands({-12, 12, -12, 12, -12, 12, -12, 12, -12, 12}) << 1.5;
    }

    // The response follows the curve of the settings, and at the band centres within 0.5 dB.
    void accuracy()
    {
        QFETCH(double, fs);
        QFETCH(BandGains, settings);
        QFETCH(double, worstDb);
        const GraphicEqDesign eq(fs);
        const Errors e = errorsOf(eq, settings);
        qInfo("worst %.2f dB at %.0f Hz, centres within %.2f dB", e.worst, e.worstHz, e.centres);
        QVERIFY2(e.worst <= worstDb, qPrintable(QString("%1 dB at %2 Hz").arg(e.worst).arg(e.worstHz)));
        QVERIFY2(e.centres <= 0.5, qPrintable(QString::number(e.centres)));
        for (double g : eq.solve(settings).gains)
            QVERIFY(std::fabs(g) <= GraphicEqDesign::kMaxSectionGainDb);
    }

    void randomSettings_data()
    {
        QTest::addColumn<double>("fs");
        QTest::newRow("44.1 kHz") << 44100.0;
        QTest::newRow("48 kHz") << 48000.0;
        QTest::newRow("96 kHz") << 96000.0;
    }

    // Over random settings in slider steps, 95% of the judged points lie within 0.5 dB of the curve,
    // and every centre within 0.5 dB.
    void randomSettings()
    {
        QFETCH(double, fs);
        const GraphicEqDesign eq(fs);
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> position(0, 24);
        std::vector<double> errors;
        double centres = 0;
        for (int n = 0; n < 100; ++n) {
            BandGains s;
            for (auto& db : s)
                db = position(rng) - 12;
            const EqDesign d = eq.solve(s);
            for (double f : judgedFrequencies(fs))
                errors.push_back(std::fabs(eq.responseDb(d, f) - targetDb(s, f)));
            centres = std::max(centres, errorsOf(eq, s).centres);
        }
        std::sort(errors.begin(), errors.end());
        const double p95 = errors[std::size_t(0.95 * double(errors.size() - 1))];
        qInfo("95th percentile %.2f dB, worst %.2f dB, centres within %.2f dB", p95, errors.back(), centres);
        QVERIFY2(p95 <= 0.5, qPrintable(QString::number(p95)));
        QVERIFY2(centres <= 0.5, qPrintable(QString::number(centres)));
    }

    void lowSampleRates_data()
    {
        QTest::addColumn<double>("fs");
        QTest::newRow("8 kHz") << 8000.0;
        QTest::newRow("22.05 kHz") << 22050.0;
        QTest::newRow("32 kHz") << 32000.0;
    }

    // Up to what the rate can carry, the response still follows the curve; the gains stay bounded.
    void lowSampleRates()
    {
        QFETCH(double, fs);
        const GraphicEqDesign eq(fs);
        for (const BandGains& s :
             {bands({12, 12, 12, 12, 12, 12, 12, 12, 12, 12}), bands({6, -6, 3, 0, 9, -12}),
              bands({0, 0, 0, 0, 0, 12, -12, 12, -12, 12})}) {
            const Errors e = errorsOf(eq, s);
            qInfo("worst %.2f dB at %.0f Hz, centres within %.2f dB", e.worst, e.worstHz, e.centres);
            QVERIFY2(e.worst < 1.5, qPrintable(QString("%1 dB at %2 Hz").arg(e.worst).arg(e.worstHz)));
            for (double g : eq.solve(s).gains)
                QVERIFY(std::fabs(g) <= GraphicEqDesign::kMaxSectionGainDb);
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

    // A sine at each centre, beyond the outer bands and between bands comes out with the gain stage plus
    // the designed response.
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
        const EqDesign design = eq.solve(settings);
        std::vector<double> freqs(kBandCentres.begin(), kBandCentres.end());
        freqs.insert(freqs.end(), {40, 130, 2000, 13000, 18000});
        for (double f : freqs) {
            StreamProcessor p(state, fs, channels, "player");
            const double expected = (positions[0] - 12) + eq.responseDb(design, f);
            const double measured = steadyGainDb(p, f, 0.01);
            QVERIFY2(std::fabs(measured - expected) < 0.1,
                     qPrintable(QString("%1 Hz: %2 dB, expected %3 dB").arg(f).arg(measured).arg(expected)));
        }
    }
};

QTEST_APPLESS_MAIN(TestEngineDesign)
#include "test_engine_design.moc"
