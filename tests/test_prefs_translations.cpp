// No text used in code or forms may ship untranslated: lupdate collects every source text of the
// program's windows, and each must have a finished translation in both translation sources, keeping
// the accelerator and the leading and trailing blanks that the source text carries.
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace
{

// One translation from a .ts file, with its state taken from the type attribute.
struct Translation {
    QString text;
    QString type; // empty when finished; "unfinished", "vanished", "obsolete" otherwise
};

// context + '\n' + source -> its translation.
using Catalog = QMap<QString, Translation>;

// If the file cannot be opened, error is set and an empty catalog comes back. Keys are built from
// the last context <name> and <source> seen, for example "Eq\nAdd profile". A repeated key
// replaces the earlier entry, since QMap::insert overwrites.
Catalog readTs(const QString& path, QString* error)
{
    Catalog catalog;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open ") + path;
        return catalog;
    }
    QXmlStreamReader xml(&file);
    QString context, source;
    while (!xml.atEnd()) {
        // Only start elements matter; text, end elements and everything else are skipped.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            // The type attribute is read before readElementText, which moves the reader past the
            // start element.
            const QString type = xml.attributes().value(QStringLiteral("type")).toString();
            catalog.insert(context + '\n' + source, {xml.readElementText(), type});
        }
    }
    // On a parse error the path and message go into error, and the entries read so far are still
    // returned.
    if (xml.hasError())
        *error = path + QStringLiteral(": ") + xml.errorString();
    return catalog;
}

// Counts spaces only, not tabs: "Settings " has 0 leading and 1 trailing.
int leadingBlanks(const QString& s)
{
    int n = 0;
    while (n < s.size() && s.at(n) == ' ')
        ++n;
    return n;
}

int trailingBlanks(const QString& s)
{
    int n = 0;
    // Walks back from the end; an all-blank string gives the same count from both sides.
    while (n < s.size() && s.at(s.size() - 1 - n) == ' ')
        ++n;
    return n;
}

// What is wrong with the translation of one source text, or nothing.
QString fault(const QString& source, const Translation* translation)
{
    // Checks run in this order and the first fault is reported: missing, a non-empty type, empty,
    // blanks, accelerator.
    if (!translation)
        return QStringLiteral("missing");
    if (!translation->type.isEmpty())
        return translation->type;
    const QString& text = translation->text;
    // A translation of only whitespace counts as empty.
    if (text.trimmed().isEmpty())
        return QStringLiteral("empty");
    if (leadingBlanks(text) != leadingBlanks(source) || trailingBlanks(text) != trailingBlanks(source))
        return QStringLiteral("blanks differ: '") + text + '\'';
    // Every '&' is counted, so an escaped "&&" counts as two. "&Quit" and "&Выход" both have one.
    if (source.count('&') != text.count('&'))
        return QStringLiteral("accelerator differs: '") + text + '\'';
    return QString();
}

} // namespace

class TestPrefsTranslations : public QObject
{
    Q_OBJECT

    Catalog used;

private slots:
    void initTestCase()
    {
        const QString lupdate = QString::fromLocal8Bit(qgetenv("KVOR_LUPDATE"));
        const QString sources = QString::fromLocal8Bit(qgetenv("KVOR_SOURCE_DIR"));
        QVERIFY2(QFile::exists(lupdate), "KVOR_LUPDATE names no lupdate");
        // The temporary folder, with scan.ts, is removed when initTestCase returns, after the
        // catalog has been read.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString scan = dir.filePath(QStringLiteral("scan.ts"));

        QProcess process;
        process.setWorkingDirectory(sources);
        process.setProcessChannelMode(QProcess::MergedChannels);
        // The source folders are named relative to the working directory; -I gives lupdate the
        // source root for includes.
        process.start(lupdate,
                      {QStringLiteral("-silent"), QStringLiteral("-I"), sources, QStringLiteral("app"),
                       QStringLiteral("mainwindow"), QStringLiteral("profiles"), QStringLiteral("prefs"),
                       QStringLiteral("-ts"), scan});
        QVERIFY(process.waitForFinished(30000));
        // Merged channels put lupdate's errors into the failure message.
        QVERIFY2(process.exitCode() == 0, process.readAll().constData());

        QString error;
        used = readTs(scan, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The windows' own texts must be found, or the scan itself went wrong.
        for (const char* known :
             {"EqDialog\nSettings ", "Eq\nAdd profile", "SettingsDialog\nLanguage:", "Settings\nEnabled"})
            QVERIFY2(used.contains(QString::fromUtf8(known)), known);
    }

    void complete_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("Russian") << "eq_rus.ts";
        QTest::newRow("English") << "eq_eng.ts";
    }
    void complete()
    {
        QFETCH(QString, file);
        QString error;
        const Catalog translations = readTs(QString::fromLocal8Bit(qgetenv("KVOR_SOURCE_DIR")) +
                                                QStringLiteral("/prefs/translations/") + file,
                                            &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        QStringList faults;
        // Only texts the scan found are checked; other entries in the translation file are
        // ignored.
        for (auto it = used.cbegin(); it != used.cend(); ++it) {
            // The part after the first '\n' is the source: "Eq\nAdd profile" gives "Add profile".
            const QString source = it.key().section('\n', 1);
            const auto found = translations.constFind(it.key());
            // An absent key passes null, which fault reports as missing.
            const QString what = fault(source, found == translations.cend() ? nullptr : &found.value());
            if (!what.isEmpty())
                faults << it.key().section('\n', 0, 0) + QStringLiteral(": \"") + source +
                              QStringLiteral("\" ") + what;
        }
        // The leading newline puts the first fault on a line of its own.
        QVERIFY2(faults.isEmpty(), qPrintable(QLatin1Char('\n') + faults.join('\n')));
    }
};

// No widgets are needed, so a QCoreApplication-based main suffices.
QTEST_GUILESS_MAIN(TestPrefsTranslations)
#include "test_prefs_translations.moc"
