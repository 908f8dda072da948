// The WAV render tool: the WAV formats it reads, and a render by profile name from a database.
#include "wavfile.h"

#include <QtEndian>
#include <QtSql>
#include <QtTest>

namespace
{

QByteArray u32le(quint32 v)
{
    char b[4];
    qToLittleEndian<quint32>(v, b);
    return QByteArray(b, 4);
}

// A WAV file of the given format tag and sample size holding the raw sample bytes.
QByteArray wavBytes(quint16 format, quint16 bits, const QByteArray& samples, bool extensible = false)
{
    // The fields that are never written, such as the valid bits and channel mask of the extensible
    // form, stay zero. Only the first 16 bytes are used for a plain fmt chunk, and all 40 for the
    // extensible one.
    char fmt[40] = {};
    // The tag 0xFFFE marks the extensible layout. The real format tag then goes at the start of
    // the sub-format, at offset 24.
    qToLittleEndian<quint16>(extensible ? 0xFFFE : format, fmt);
    qToLittleEndian<quint16>(1, fmt + 2);
    qToLittleEndian<quint32>(8000, fmt + 4);
    // The header describes 8000 Hz mono, so the byte rate is 8000 times the bytes per sample:
    // 16000 for 16 bits and 64000 for 64 bits.
    qToLittleEndian<quint32>(8000u * bits / 8, fmt + 8);
    qToLittleEndian<quint16>(bits / 8, fmt + 12);
    qToLittleEndian<quint16>(bits, fmt + 14);
    if (extensible) {
        qToLittleEndian<quint16>(22, fmt + 16);
        qToLittleEndian<quint16>(format, fmt + 24); // the sub-format GUID starts with the tag
    }
    // Each chunk is its id, the body size without padding, the body, and one zero pad byte when
    // the size is odd. The 5-byte "info!" body gets such a pad, so the reader must skip an unknown
    // chunk together with its pad before it reaches data.
    auto chunk = [](const char* id, const QByteArray& body) {
        return QByteArray(id, 4) + u32le(quint32(body.size())) + body +
               (body.size() % 2 ? QByteArray(1, 0) : QByteArray());
    };
    const QByteArray body = QByteArray("WAVE") + chunk("fmt ", QByteArray(fmt, extensible ? 40 : 16)) +
                            chunk("LIST", "info!") + chunk("data", samples);
    // The RIFF size counts everything after the size field: "WAVE" and all the chunks.
    return "RIFF" + u32le(quint32(body.size())) + body;
}

// Packs each value little-endian, back to back. The same code serves integers, float and double.
template <typename T> QByteArray le(std::initializer_list<T> values)
{
    QByteArray out;
    for (T v : values) {
        char b[sizeof(T)];
        qToLittleEndian<T>(v, b);
        out.append(b, int(sizeof(T)));
    }
    return out;
}

// Each row writes the same file name, so every call replaces the previous row's file.
QString writeTemp(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

} // namespace

// One temporary directory lives as long as the test object and is shared by every row of both
// tests.
class TestEngineEqrender : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void readsFormats_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("ok");
        const QByteArray pcm24("\x00\x00\x00\x00\x00\x40\x00\x00\xc0\x00\x00\x80", 12);
        QTest::newRow("pcm 8") << wavBytes(1, 8, QByteArray("\x80\xc0\x40\x00", 4)) << true;
        // 16384 over 32768 is 0.5, and -32768 reads as -1. Every supported row encodes the same
        // four values in its own format.
        QTest::newRow("pcm 16") << wavBytes(1, 16, le<qint16>({0, 16384, -16384, -32768})) << true;
        QTest::newRow("pcm 24") << wavBytes(1, 24, pcm24) << true;
        // Here 1 << 30 over 2^31 gives 0.5, and INT32_MIN gives -1.
        QTest::newRow("pcm 32") << wavBytes(1, 32, le<qint32>({0, 1 << 30, -(1 << 30), INT32_MIN})) << true;
        QTest::newRow("float 32") << wavBytes(3, 32, le<float>({0, 0.5f, -0.5f, -1})) << true;
        QTest::newRow("float 64") << wavBytes(3, 64, le<double>({0, 0.5, -0.5, -1})) << true;
        QTest::newRow("extensible pcm 16")
            << wavBytes(1, 16, le<qint16>({0, 16384, -16384, -32768}), true) << true;
        QTest::newRow("ADPCM") << wavBytes(2, 4, QByteArray(4, 0)) << false;
        QTest::newRow("not a WAV") << QByteArray("ID3 tag and more bytes") << false;
        // The first 36 bytes are the 12-byte RIFF header plus the 8-byte header and 16-byte body
        // of the fmt chunk. The file therefore ends right after fmt, and its RIFF size still
        // claims more bytes than there are.
        QTest::newRow("no data chunk") << wavBytes(1, 16, QByteArray()).left(36) << false;
    }

    // Supported formats read as 0, 0.5, -0.5, -1; others fail with a message.
    void readsFormats()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, ok);
        WavData wav;
        QString error;
        QCOMPARE(readWav(writeTemp(dir, "in.wav", file), wav, error), ok);
        if (!ok) {
            // A failed read must also leave an error message.
            QVERIFY(!error.isEmpty());
            return;
        }
        QCOMPARE(wav.sampleRate, 8000u);
        QCOMPARE(wav.channels, 1u);
        // The comparison is exact, since 0, 0.5, -0.5 and -1 are all exact in float.
        QCOMPARE(wav.samples, std::vector<float>({0.0f, 0.5f, -0.5f, -1.0f}));
    }

    void rendersProfile_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        // The first number of an eq text sets the gain, with 12 as 0 dB. So 24 gives 10^(12/20),
        // about 3.98, and 6 gives 10^(-6/20), about 0.501.
        QTest::addColumn<double>("expectedGain"); // output over input; 0: no output expected
        QTest::newRow("profile by name, +12 dB")
            << QStringList{"--profile", "Loud"} << 0 << std::pow(10.0, 12 / 20.0);
        QTest::newRow("flat eq text") << QStringList{"--eq", "12,12,12,12,12,12,12,12,12,12,12"} << 0 << 1.0;
        QTest::newRow("short eq text, -6 dB") << QStringList{"--eq", "6"} << 0 << std::pow(10.0, -6 / 20.0);
        QTest::newRow("unknown profile") << QStringList{"--profile", "Quiet"} << 1 << 0.0;
        QTest::newRow("neither eq nor profile") << QStringList{} << 1 << 0.0;
    }

    // A quiet tone at 1 kHz comes out with the profile's gain (its bands flat), once settled.
    void rendersProfile()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(double, expectedGain);
        const QString db = dir.filePath("db.sqlite");
        {
            QSqlDatabase conn = QSqlDatabase::addDatabase("QSQLITE", "fixture");
            conn.setDatabaseName(db);
            QVERIFY(conn.open());
            QSqlQuery q(conn);
            q.exec(
                "CREATE TABLE IF NOT EXISTS profiles(id INTEGER PRIMARY KEY NOT NULL, name TEXT, exe TEXT, "
                "type INT, eq TEXT)");
            // The database file survives from row to row in the shared directory, hence IF NOT
            // EXISTS and the emptying here.
            q.exec("DELETE FROM profiles");
            QVERIFY(q.exec("INSERT INTO profiles(name, exe, type, eq) VALUES('Loud', '', 1, "
                           "'24,12,12,12,12,12,12,12,12,12,12')"));
        }
        QSqlDatabase::removeDatabase("fixture");
        WavData in;
        in.sampleRate = 48000;
        in.channels = 2;
        // Half a second of a 1 kHz tone, with the same value in both channels. Even at +12 dB the
        // amplitude stays near 0.04.
        for (int n = 0; n < 24000; ++n)
            in.samples.insert(in.samples.end(), 2, float(0.01 * std::sin(2 * M_PI * 1000 * n / 48000.0)));
        QString error;
        QVERIFY(writeWav(dir.filePath("tone.wav"), in, error));
        // Removes any output left by an earlier row, so the no-output check speaks only for this
        // run.
        QFile::remove(dir.filePath("out.wav"));

        QProcess tool;
        tool.start(qEnvironmentVariable("KVOR_BUILD_DIR") + "/tools/eqrender/eqrender",
                   args + QStringList{"--db", db, dir.filePath("tone.wav"), dir.filePath("out.wav")});
        QVERIFY(tool.waitForFinished(20000));
        QCOMPARE(tool.exitCode(), exitCode);
        // An expected gain of 0 marks the rows that must fail without writing a file.
        if (expectedGain == 0) {
            QVERIFY(!QFile::exists(dir.filePath("out.wav")));
            return;
        }
        WavData out;
        QVERIFY(readWav(dir.filePath("out.wav"), out, error));
        QCOMPARE(out.samples.size(), in.samples.size());
        // Only the second half, from sample 24000 on, is compared, so the time the setting takes
        // to settle is left out.
        for (std::size_t i = in.samples.size() / 2; i < in.samples.size(); ++i)
            QVERIFY(std::fabs(out.samples[i] - expectedGain * in.samples[i]) < 1e-5);
    }
};

QTEST_APPLESS_MAIN(TestEngineEqrender)
#include "test_engine_eqrender.moc"
