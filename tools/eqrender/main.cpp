// eqrender: renders a WAV file through an equalizer profile, the way the engine shapes a stream.
//
//   eqrender --eq 16,12,14,12,12,12,12,12,18,20,24 in.wav out.wav
//   eqrender --profile Rock [--db config/db.sqlite] in.wav out.wav
//
// The eq text is the panel's: eleven slider positions 0..24 (gain first, 12 neutral). The output is a
// 32-bit float WAV at the input's rate and channel count.
#include "stream_processor.h"
#include "wavfile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <cstdio>
#include <ctime>

namespace
{

// The panel's reading of an eq text: comma-separated, a bad part counts 0, above 24 counts 24,
// missing ones are neutral. Each level byte is 24 minus the position.
Levels levelsFromEqText(const QString& text)
{
    Levels levels = kFlatLevels;
    const QStringList parts = text.split(',');
    for (int i = 0; i < parts.size() && i < kProfileLevels; ++i)
        levels[std::size_t(i)] = uint8_t(24 - std::min(parts[i].toUInt(), 24u));
    return levels;
}

bool eqTextOfProfile(const QString& db, const QString& name, QString& eq, QString& error)
{
    bool found = false;
    {
        QSqlDatabase conn = QSqlDatabase::addDatabase("QSQLITE", "eqrender");
        conn.setDatabaseName(db);
        conn.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (!conn.open()) {
            error = "cannot open " + db;
        } else {
            QSqlQuery q(conn);
            q.prepare("SELECT eq FROM profiles WHERE name = ?");
            q.addBindValue(name);
            if (q.exec() && q.next()) {
                eq = q.value(0).toString();
                found = true;
            } else {
                error = "no profile named \"" + name + "\" in " + db;
            }
        }
    }
    QSqlDatabase::removeDatabase("eqrender");
    return found;
}

int fail(const QString& message)
{
    std::fprintf(stderr, "eqrender: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("eqrender");
    QCommandLineParser parser;
    parser.setApplicationDescription("Renders a WAV file through an equalizer profile.");
    parser.addHelpOption();
    parser.addOption({"eq", "Eq text: eleven slider positions 0..24, gain first.", "text"});
    parser.addOption({"profile", "Name of a profile in the database.", "name"});
    parser.addOption({"db", "Profile database (default config/db.sqlite).", "file", "config/db.sqlite"});
    parser.addOption({"block", "Frames per processing block (default 1024).", "frames", "1024"});
    parser.addPositionalArgument("input", "WAV file to read.");
    parser.addPositionalArgument("output", "WAV file to write (32-bit float).");
    parser.process(app);

    const QStringList files = parser.positionalArguments();
    if (files.size() != 2 || parser.isSet("eq") == parser.isSet("profile"))
        return fail("give either --eq or --profile, an input and an output file (see --help)");
    QString eq = parser.value("eq"), error;
    if (parser.isSet("profile") && !eqTextOfProfile(parser.value("db"), parser.value("profile"), eq, error))
        return fail(error);
    const std::size_t block = std::max(1u, parser.value("block").toUInt());

    WavData wav;
    if (!readWav(files[0], wav, error))
        return fail(files[0] + ": " + error);

    ProfileRecord record{};
    record.active = 1;
    const Levels levels = levelsFromEqText(eq);
    std::copy(levels.begin(), levels.end(), record.levels);
    EngineState state;
    state.publish(&record);

    const std::clock_t started = std::clock(); // processor time: what the shaping costs, whatever else runs
    StreamProcessor processor(state, wav.sampleRate, wav.channels, "eqrender");
    const std::size_t frames = wav.samples.size() / wav.channels;
    for (std::size_t f = 0; f < frames; f += block)
        processor.process(wav.samples.data() + f * wav.channels, std::min(block, frames - f));
    const double seconds = double(std::clock() - started) / CLOCKS_PER_SEC;

    if (!writeWav(files[1], wav, error))
        return fail(files[1] + ": " + error);
    std::fprintf(
        stderr,
        "eqrender: %zu frames, %u channels, %u Hz; processing %.3f s of processor time (%.1f Mframes/s)\n",
        frames, wav.channels, wav.sampleRate, seconds, seconds > 0 ? double(frames) / seconds / 1e6 : 0.0);
    return 0;
}
