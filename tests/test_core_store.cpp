// The widget-free core: eq text readers, the engine's records, and the statements of the store.
#include "engine/recordlist.h"
#include "store/eqtext.h"
#include "store/profilestore.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <cstddef>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using eqtext::Levels;
using eqtext::Positions;

// QFETCH and addColumn can carry these array types only once they are registered as metatypes.
Q_DECLARE_METATYPE(Positions)
Q_DECLARE_METATYPE(Levels)

class TestCoreStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void selectorReading_data();
    void selectorReading();
    void engineReading_data();
    void engineReading();
    void positionsRoundTrip();

    void recordsCarryEveryProfile();
    void exePathIsCutAt1023Units_data();
    void exePathIsCutAt1023Units();
    void flatRecord();

    void optionsDefaultsAndFirstWrites();
    void languageSurvivesAnExistingRow();
    void profilesByNameIgnoresCase();
    void firstProfileCreatesTableAndIsActive();
    void textsWithApostrophesRoundTrip();
    void activatingAMissingIdLeavesNoneActive();
    void importedEmptyTextsAreEmptyStrings();
    void failuresAreLogged();
    void failedActivationKeepsTheAppliedProfile();
    void lockedDatabaseIsSeenAtOnceAndNotWritten();
    void conditionOfTheFile_data();
    void conditionOfTheFile();
    void longNamesAreReadCut();
    void activationLeavesMarkedRowsAlone();

    void databaseFolder_data();
    void databaseFolder();

private:
    static QVariant scalar(const QString& statement);
    // The temporary directory lives as long as the test object. Each test function gets a fresh
    // config/db.sqlite inside it through init.
    QTemporaryDir dir;
};

// init runs before every test function. Removing the last test's file means each test starts with
// a database that has no tables. The default connection opened here is the one that QSqlQuery()
// and scalar use.
void TestCoreStore::init()
{
    QFile::remove(dir.filePath("config/db.sqlite"));
    QDir(dir.path()).mkpath("config");
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE");
    QVERIFY(store::open(db, store::databaseFile(dir.path())));
}

void TestCoreStore::cleanup()
{
    // The connection returned here is a temporary that is gone before removeDatabase runs, so no
    // copy of the connection is left in use. conditionOfTheFile also calls this itself in the
    // middle of a test, and Qt calls it again afterwards.
    QSqlDatabase::database().close();
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
}

// Returns the first column of the first row on the default connection. A failed statement or one
// with no row gives a null QVariant, and tests use that to see that a table does not exist,
// because count(*) on an existing table always returns a row.
QVariant TestCoreStore::scalar(const QString& statement)
{
    QSqlQuery query;
    if (!query.exec(statement) || !query.next())
        return QVariant();
    return query.value(0);
}

// The listed values fill the array from index 0, and any slots not listed stay 0.
static Positions positions(std::initializer_list<int> values)
{
    Positions p{};
    std::copy(values.begin(), values.end(), p.begin());
    return p;
}

static Levels levels(std::initializer_list<int> values)
{
    Levels l{};
    std::copy(values.begin(), values.end(), l.begin());
    return l;
}

void TestCoreStore::selectorReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Positions>("expected");
    // Eleven 12s is what toPositions gives whenever the text does not split into at least eleven
    // parts.
    const Positions flat = positions({12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12});
    QTest::newRow("eleven values") << "24,0,12,1,2,3,4,5,6,7,8"
                                   << positions({24, 0, 12, 1, 2, 3, 4, 5, 6, 7, 8});
    QTest::newRow("twelve values: the first eleven, as the engine takes them")
        << "1,2,3,4,5,6,7,8,9,10,11,0" << positions({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    QTest::newRow("ten values: flat") << "1,1,1,1,1,1,1,1,1,1" << flat;
    QTest::newRow("empty: flat") << "" << flat;
    QTest::newRow("null: flat") << QString() << flat;
    // "5,,7" has only three parts, so the whole text is read as flat. toLevels (below) instead
    // reads the same text part by part.
    QTest::newRow("5,,7: three parts, flat") << "5,,7" << flat;
    QTest::newRow("non-numeric part reads 0")
        << "x,1,1,1,1,1,1,1,1,1,1" << positions({0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    // toPositions keeps the numbers as written; limiting them to the slider range is left to the
    // slider.
    QTest::newRow("out of range kept for the slider to clamp")
        << "30,300,-4,12,12,12,12,12,12,12,12" << positions({30, 300, -4, 12, 12, 12, 12, 12, 12, 12, 12});
}

void TestCoreStore::selectorReading()
{
    QFETCH(QString, text);
    QFETCH(Positions, expected);
    QCOMPARE(eqtext::toPositions(text), expected);
}

void TestCoreStore::engineReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Levels>("expected");
    // toLevels stores 24 minus the value and reads each part on its own: 24 gives 0, 0 gives 24
    // and 12 stays 12. Parts that are not there stay 12.
    QTest::newRow("24,0 then 12s") << "24,0,12,12,12,12,12,12,12,12,12"
                                   << levels({0, 24, 12, 12, 12, 12, 12, 12, 12, 12, 12});
    // 5 gives 19, the empty part reads as 0 and gives 24, 7 gives 17, and the eight missing parts
    // stay 12.
    QTest::newRow("5,,7") << "5,,7" << levels({19, 24, 17, 12, 12, 12, 12, 12, 12, 12, 12});
    QTest::newRow("twelve values: the last ignored")
        << "1,2,3,4,5,6,7,8,9,10,11,0" << levels({23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13});
    // Empty and null text give 24 for index 0, the same as an empty first part, and 12 for the
    // rest.
    QTest::newRow("empty: gain 24, bands 12") << "" << levels({24, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12});
    QTest::newRow("null: gain 24, bands 12")
        << QString() << levels({24, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12});
    // Values above 24 count as 24, so 24 − 24 = 0.
    QTest::newRow("30 and 300 count as 24") << "30,300" << levels({0, 0, 12, 12, 12, 12, 12, 12, 12, 12, 12});
    // -3, "abc" and "7x" each read as 0, so each gives 24 − 0 = 24.
    QTest::newRow("negative and non-numeric give 0")
        << "-3,abc,7x" << levels({24, 24, 24, 12, 12, 12, 12, 12, 12, 12, 12});
}

void TestCoreStore::engineReading()
{
    QFETCH(QString, text);
    QFETCH(Levels, expected);
    QCOMPARE(eqtext::toLevels(text), expected);
}

void TestCoreStore::positionsRoundTrip()
{
    const Positions p = positions({24, 0, 12, 12, 12, 12, 12, 12, 12, 12, 12});
    // fromPositions joins the values with bare commas, which toPositions reads back into the same
    // array.
    QCOMPARE(eqtext::fromPositions(p), QStringLiteral("24,0,12,12,12,12,12,12,12,12,12"));
    QCOMPARE(eqtext::toPositions(eqtext::fromPositions(p)), p);
}

void TestCoreStore::recordsCarryEveryProfile()
{
    // Each row is id, type, name, exe and eq text. The type values 0, 1 and 7 cover inactive,
    // active and another value above 0.
    QVector<store::ProfileRow> rows{{1, 0, "a", "", "12,12,12,12,12,12,12,12,12,12,24"},
                                    {2, 1, "b", "player.exe", "24,0"},
                                    {3, 7, "c", "", ""}};
    // build keeps the order of the rows and reads each eq text through toLevels. A last value of
    // 24 gives levels[10] = 0, and "24,0" gives 0, 24, then 12s.
    ProfileRecord* list = records::build(rows);
    QVERIFY(list);
    QCOMPARE(list->active, 0);
    QCOMPARE(list->levels[10], uint8_t(0));
    ProfileRecord* second = list->next;
    QCOMPARE(second->active, 1);
    QCOMPARE(QString::fromUtf16(second->exe_path), QStringLiteral("player.exe"));
    QCOMPARE(second->levels[0], uint8_t(0));
    QCOMPARE(second->levels[1], uint8_t(24));
    QCOMPARE(second->levels[2], uint8_t(12));
    QCOMPARE(second->next->active, 1); // any type above 0 counts as active
    QCOMPARE(second->next->next, nullptr);
    QCOMPARE(second->reserved, uint8_t(0));
    records::free(list);
    // An empty list of rows gives no record at all.
    QCOMPARE(records::build({}), nullptr);
}

void TestCoreStore::exePathIsCutAt1023Units_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("kept");
    QTest::newRow("1023 kept whole") << 1023 << 1023;
    QTest::newRow("1024 loses its last unit") << 1024 << 1023;
    QTest::newRow("5000") << 5000 << 1023;
}

void TestCoreStore::exePathIsCutAt1023Units()
{
    QFETCH(int, length);
    QFETCH(int, kept);
    // QString(length, ch) repeats one UTF-16 unit, so the length in units is exactly the length
    // asked for.
    QString exe(length, QChar(0x0436)); // a non-ASCII unit, to see UTF-16 is copied as such
    ProfileRecord* list = records::build({{1, 1, "x", exe, ""}});
    // exe_path holds 1024 units, and index 1023 is always the terminator. A 1024-unit path keeps
    // 1023 units, and so does a 5000-unit one.
    QCOMPARE(QString::fromUtf16(list->exe_path), exe.left(kept));
    QCOMPARE(list->exe_path[1023], u'\0');
    const auto* bytes = reinterpret_cast<const unsigned char*>(list);
    // Both bytes of the last unit are checked, at the struct offset plus 2 × 1023, so the
    // terminator is a full zero unit.
    const std::size_t lastUnit = offsetof(ProfileRecord, exe_path) + 2 * 1023;
    QCOMPARE(bytes[lastUnit] | bytes[lastUnit + 1], 0);
    records::free(list);
}

void TestCoreStore::flatRecord()
{
    // The flat record is a single record that is active, has an empty exe and has all levels at
    // 12.
    ProfileRecord* flat = records::flat();
    QCOMPARE(flat->next, nullptr);
    QCOMPARE(flat->active, 1);
    QCOMPARE(flat->exe_path[0], u'\0');
    for (uint8_t level : flat->levels)
        QCOMPARE(level, uint8_t(12));
    records::free(flat);
}

void TestCoreStore::optionsDefaultsAndFirstWrites()
{
    // With no options table yet, readOptions falls back to "rus" and 1.
    store::Options options = store::readOptions();
    QCOMPARE(options.lang, QStringLiteral("rus"));
    QCOMPARE(options.en, 1);

    store::storeEnabled(0); // no table yet: created, row ('rus', 0)
    QCOMPARE(scalar("SELECT count(*) FROM options").toInt(), 1);
    options = store::readOptions();
    QCOMPARE(options.lang, QStringLiteral("rus"));
    QCOMPARE(options.en, 0);

    // Later calls update the one row rather than adding rows, so the count stays 1.
    store::storeEnabled(2);
    QCOMPARE(store::readOptions().en, 2);
    QCOMPARE(scalar("SELECT count(*) FROM options").toInt(), 1);
}

void TestCoreStore::languageSurvivesAnExistingRow()
{
    store::storeLanguage("eng"); // no table yet: created, row ('eng', 1)
    QCOMPARE(store::readOptions().lang, QStringLiteral("eng"));
    QCOMPARE(store::readOptions().en, 1);
    store::storeEnabled(0);
    // Changing the language keeps the en value already in the row, here 0.
    store::storeLanguage("rus");
    QCOMPARE(store::readOptions().lang, QStringLiteral("rus"));
    QCOMPARE(store::readOptions().en, 0);

    // An existing but empty table is updated without effect and gets no row.
    QSqlQuery().exec("DELETE FROM options");
    store::storeLanguage("eng");
    QCOMPARE(scalar("SELECT count(*) FROM options").toInt(), 0);
}

void TestCoreStore::profilesByNameIgnoresCase()
{
    // Names are added in the order cherry, Banana, apple. A case-sensitive order would put Banana
    // first.
    for (const char* name : {"cherry", "Banana", "apple"})
        store::addProfile(name, "");
    QStringList names;
    for (const store::ProfileRow& row : store::profilesByName())
        names << row.name;
    QCOMPARE(names, QStringList({"apple", "Banana", "cherry"}));

    bool ok = false;
    // ok reports whether the read worked. The rows come in creation order, so byId[0] is cherry.
    const QVector<store::ProfileRow> byId = store::profilesForEngine(&ok);
    QVERIFY(ok);
    QCOMPARE(byId.size(), 3);
    QCOMPARE(byId[0].type, 1); // the first profile ever created is the active one
}

void TestCoreStore::firstProfileCreatesTableAndIsActive()
{
    // addProfile returns the new id. The first profile is stored with type 1 and a NULL eq, not an
    // empty string.
    const int id = store::addProfile("Rock", "");
    QVERIFY(id > 0);
    QCOMPARE(scalar("SELECT type FROM profiles").toInt(), 1);
    QVERIFY(scalar("SELECT eq FROM profiles").isNull());
    const int second = store::addProfile("Jazz", "vlc");
    QVERIFY(second != id);
    // Every later profile starts with type 0.
    QCOMPARE(scalar(QString("SELECT type FROM profiles WHERE id=%1").arg(second)).toInt(), 0);
}

void TestCoreStore::textsWithApostrophesRoundTrip()
{
    // The name holds quotes, a semicolon and a comment marker. It comes back unchanged only if
    // each statement passes it as a value, not as part of the SQL text.
    const QString name = "Rock'n'roll \"live\"; DROP TABLE profiles; --";
    const QString exe = "it's.exe";
    const int id = store::addProfile(name, exe);
    store::storeLevels(id, "1,2,3,4,5,6,7,8,9,10,11");
    store::renameProfile(id, name + "'");
    store::setProfileExe(id, exe + "'");
    store::importProfile("O'Brien", "a'b", "12,12");
    const QVector<store::ProfileRow> rows = store::profilesByName();
    // Sorted by name, "O'Brien" comes before "Rock'n'roll…".
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].name, QStringLiteral("O'Brien"));
    QCOMPARE(rows[0].exe, QStringLiteral("a'b"));
    QCOMPARE(rows[1].name, name + "'");
    QCOMPARE(rows[1].exe, exe + "'");
    QCOMPARE(rows[1].eq, QStringLiteral("1,2,3,4,5,6,7,8,9,10,11"));
}

void TestCoreStore::activatingAMissingIdLeavesNoneActive()
{
    store::addProfile("a", "");
    store::addProfile("b", "");
    // Activating first clears every mark and then marks the id, so an id that does not exist
    // leaves no profile active.
    store::activateProfile(9999);
    QCOMPARE(scalar("SELECT count(*) FROM profiles WHERE type=1").toInt(), 0);
    const int b = scalar("SELECT id FROM profiles WHERE name='b'").toInt();
    store::activateProfile(b);
    QCOMPARE(scalar("SELECT name FROM profiles WHERE type=1").toString(), QStringLiteral("b"));
    QCOMPARE(scalar("SELECT count(*) FROM profiles WHERE type=1").toInt(), 1);
}

void TestCoreStore::importedEmptyTextsAreEmptyStrings()
{
    store::importProfile(QString(), QString(), QString());
    // Unlike addProfile's NULL eq, an import stores null texts as empty strings, with type 0.
    QCOMPARE(scalar("SELECT count(*) FROM profiles WHERE name='' AND exe='' AND eq='' AND type=0").toInt(),
             1);
}

void TestCoreStore::failuresAreLogged()
{
    // Without a profiles table every profile write fails and says so; nothing is created.
    QTest::ignoreMessage(QtDebugMsg, "failed to update profile");
    // init made no tables, so every write here fails. An ignored message that never shows up fails
    // the test, so each log line is required, in this order.
    store::storeLevels(1, "12");
    QTest::ignoreMessage(QtDebugMsg, "failed to delete profile");
    store::deleteProfile(1);
    QTest::ignoreMessage(QtDebugMsg, "failed to reset profile");
    store::resetProfile(1);
    QTest::ignoreMessage(QtDebugMsg, "failed to update profile name");
    store::renameProfile(1, "x");
    // Activation makes two writes, clearing the marks and then marking the id, and each one logs
    // its own failure.
    QTest::ignoreMessage(QtDebugMsg, "failed to update profile data 1");
    QTest::ignoreMessage(QtDebugMsg, "failed to update profile data 2");
    store::activateProfile(1);
    // ok starts true so that the check below proves the call sets it to false.
    bool ok = true;
    QVERIFY(store::profilesForEngine(&ok).isEmpty());
    QVERIFY(!ok);
    QVERIFY(store::profilesByName().isEmpty());
    // A null result means the count itself failed, so no profiles table was created along the way.
    QVERIFY(scalar("SELECT count(*) FROM profiles").isNull());
}

void TestCoreStore::failedActivationKeepsTheAppliedProfile()
{
    store::addProfile("a", ""); // the first profile is the applied one
    store::addProfile("b", "");
    const int b = scalar("SELECT id FROM profiles WHERE name='b'").toInt();
    // The second write fails (after the first has cleared the mark): nothing of the move remains.
    QVERIFY(QSqlQuery().exec("CREATE TRIGGER refuse BEFORE UPDATE OF type ON profiles WHEN NEW.type=1 "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    QTest::ignoreMessage(QtDebugMsg, "failed to update profile data 2");
    store::activateProfile(b);
    QCOMPARE(scalar("SELECT name FROM profiles WHERE type=1").toString(), QStringLiteral("a"));
    QCOMPARE(scalar("SELECT count(*) FROM profiles WHERE type=1").toInt(), 1);

    QVERIFY(QSqlQuery().exec("DROP TRIGGER refuse"));
    // With the trigger gone, the same call moves the mark.
    store::activateProfile(b);
    QCOMPARE(scalar("SELECT name FROM profiles WHERE type=1").toString(), QStringLiteral("b"));
}

void TestCoreStore::lockedDatabaseIsSeenAtOnceAndNotWritten()
{
    store::addProfile("a", "");
    store::storeLanguage("eng");
    QVERIFY(!store::lockedElsewhere());
    {
        // A second named connection to the same file. BEGIN EXCLUSIVE on it keeps the store's
        // connection from reading.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
        other.setDatabaseName(store::databaseFile(dir.path()));
        QVERIFY(other.open());
        QSqlQuery lock(other);
        QVERIFY(lock.exec("BEGIN EXCLUSIVE"));

        QElapsedTimer clock;
        clock.start();
        QVERIFY(store::lockedElsewhere());
        // Reads give up at once instead of waiting for the lock, and writes are not even tried.
        QCOMPARE(store::readOptions().lang, QStringLiteral("rus"));
        QVERIFY(store::profilesByName().isEmpty());
        QVERIFY2(clock.elapsed() < 900, qPrintable(QString::number(clock.elapsed())));
        // holdWrites(true) stops writes even after the lock is released below. The checks after
        // the block see "eng", en 1, type 1 and an empty eq, so none of these four calls reached
        // the file.
        store::holdWrites(true);
        QVERIFY(lock.exec("ROLLBACK"));
        QVERIFY(!store::lockedElsewhere());
        store::storeEnabled(0);
        store::storeLanguage("rus");
        store::storeLevels(1, "1,2,3");
        store::activateProfile(9999);
        store::holdWrites(false);
    }
    // The block has already destroyed other and lock, so the named connection can be removed
    // without it still being in use.
    QSqlDatabase::removeDatabase("other");
    QCOMPARE(store::readOptions().lang, QStringLiteral("eng"));
    QCOMPARE(store::readOptions().en, 1);
    const QVector<store::ProfileRow> rows = store::profilesByName();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].type, 1);
    QVERIFY(rows[0].eq.isEmpty());
}

void TestCoreStore::conditionOfTheFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("condition"); // store::Condition
    QTest::newRow("usable") << "usable" << int(store::Condition::Usable);
    // EXCLUSIVE keeps readers out (Locked), while IMMEDIATE only reserves the file for writing
    // (WriteLocked) and readers still get in.
    QTest::newRow("held exclusively") << "BEGIN EXCLUSIVE" << int(store::Condition::Locked);
    QTest::newRow("being written") << "BEGIN IMMEDIATE" << int(store::Condition::WriteLocked);
    QTest::newRow("garbage header") << "garbage" << int(store::Condition::Damaged);
    QTest::newRow("zeroed") << "zeroed" << int(store::Condition::Damaged);
    QTest::newRow("truncated") << "truncated" << int(store::Condition::Damaged);
}

// What stands in the way is found at once, and looking writes nothing.
void TestCoreStore::conditionOfTheFile()
{
    QFETCH(QString, kind);
    QFETCH(int, condition);
    for (int i = 0; i < 40; ++i) // pages beyond the first: a truncation loses them
        store::importProfile(QString("profile %1").arg(i), QString(200, 'x'), eqtext::kFlat);
    store::storeLanguage("eng");
    // The store's connection has to be closed before the file's bytes are rewritten and opened
    // again below.
    cleanup();

    const QString file = dir.filePath("config/db.sqlite");
    QFile bytes(file);
    QVERIFY(bytes.open(QIODevice::ReadWrite));
    QByteArray content = bytes.readAll();
    QVERIFY(content.size() > 4 * 4096);
    if (kind == "garbage") {
        // This overwrites the first 100 bytes, which is the SQLite file header.
        for (int i = 0; i < 100; ++i)
            content[i] = char(i * 37);
    } else if (kind == "zeroed") {
        content.fill('\0');
    } else if (kind == "truncated") {
        content.truncate(content.size() / 2);
    }
    // Emptying the file and writing it back replaces the content in the same file.
    QVERIFY(bytes.resize(0));
    QVERIFY(bytes.write(content) == content.size());
    bytes.close();

    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
    other.setDatabaseName(file);
    QVERIFY(other.open());
    QSqlQuery lock(other);
    if (kind.startsWith("BEGIN"))
        QVERIFY(lock.exec(kind));

    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE");
    QVERIFY(store::open(db, file));
    QString what;
    // inspect fills what with the driver's error text only for a damaged file. It stays empty for
    // the other conditions, locks included.
    QCOMPARE(int(store::inspect(&what)), condition);
    QCOMPARE(store::lockedElsewhere(), kind.startsWith("BEGIN"));
    if (condition == int(store::Condition::Damaged))
        QVERIFY2(what.contains("malformed") || what.contains("not a database") || what.contains("Page"),
                 qPrintable(what));
    else
        QVERIFY(what.isEmpty());
    // Read while another program writes; not at all while it holds the file.
    QCOMPARE(store::profilesByName().size(), kind == "BEGIN IMMEDIATE" || kind == "usable" ? 40 : 0);
    // For the rows that never began a transaction this ROLLBACK simply fails, and its result is
    // not checked.
    lock.exec("ROLLBACK");
    lock.finish();
    other.close();
    // Dropping the last handle lets removeDatabase run without a connection still in use.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other");
    QVERIFY(bytes.open(QIODevice::ReadOnly));
    // The file must be the same bytes as written above, and no journal may be left behind, so
    // inspecting and reading wrote nothing.
    QCOMPARE(bytes.readAll(), content);
    QVERIFY(!QFile::exists(file + "-journal"));
}

void TestCoreStore::longNamesAreReadCut()
{
    const QString name = QString(200000, QChar(0x0436)) + "end";
    // edge puts a character that takes a surrogate pair right where the shown length ends.
    const QString edge =
        QString(store::kShownNameLength - 1, 'a') + QString::fromUtf8("\xF0\x9F\x8E\xB5") + "b";
    const QString exact(store::kShownNameLength, 'c');
    store::importProfile(name, "", "");
    store::importProfile(edge, "", "");
    store::importProfile(exact, "", "");
    const QVector<store::ProfileRow> rows = store::profilesByName();
    QCOMPARE(rows.size(), 3);
    // The rows sort as the a-row, then the c-row, then the Cyrillic row. Cutting at
    // kShownNameLength would split the pair, so the cut falls one unit earlier and an ellipsis
    // (U+2026) is added.
    QCOMPARE(rows[0].name, QString(store::kShownNameLength - 1, 'a') + QChar(0x2026)); // not half a pair
    // A name exactly kShownNameLength long is shown whole, without an ellipsis.
    QCOMPARE(rows[1].name, exact);
    QCOMPARE(rows[2].name, QString(store::kShownNameLength, QChar(0x0436)) + QChar(0x2026));
    // profileName returns the full stored name, not the cut one. An unknown id gives a null
    // string.
    QCOMPARE(store::profileName(rows[2].id), name);
    QCOMPARE(store::profileName(rows[0].id), edge);
    QVERIFY(store::profileName(9999).isNull());
}

// Applying the profile that is applied already writes nothing: a start does not rewrite the file.
void TestCoreStore::activationLeavesMarkedRowsAlone()
{
    store::addProfile("a", "");
    store::addProfile("b", "");
    const int a = scalar("SELECT id FROM profiles WHERE name='a'").toInt();
    QVERIFY(QSqlQuery().exec("CREATE TABLE writes(n INT)"));
    // The trigger logs one row for each profile whose type is updated.
    QVERIFY(QSqlQuery().exec("CREATE TRIGGER count_writes AFTER UPDATE OF type ON profiles BEGIN "
                             "INSERT INTO writes VALUES(NEW.id); END"));
    store::activateProfile(a);
    QCOMPARE(scalar("SELECT count(*) FROM writes").toInt(), 0);
    QCOMPARE(scalar("SELECT name FROM profiles WHERE type=1").toString(), QStringLiteral("a"));
    const int b = scalar("SELECT id FROM profiles WHERE name='b'").toInt();
    store::activateProfile(b);
    // Switching the mark updates exactly two rows: the old profile is cleared and the new one is
    // marked.
    QCOMPARE(scalar("SELECT count(*) FROM writes").toInt(), 2); // a cleared, b marked
    QCOMPARE(scalar("SELECT name FROM profiles WHERE type=1").toString(), QStringLiteral("b"));
}

void TestCoreStore::databaseFolder_data()
{
    QTest::addColumn<bool>("configFolder");
    QTest::addColumn<int>("folderPermissions");
    // The permissions are given as QFile permission bits cast to int.
    QTest::addColumn<int>("filePermissions"); // 0: no file
    QTest::addColumn<bool>("beside");
    QTest::addColumn<int>("access"); // store::Access

    const int rwx = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const int rw = QFile::ReadOwner | QFile::WriteOwner;
    const int writable = int(store::Access::Writable);
    const int rx = QFile::ReadOwner | QFile::ExeOwner;
    // config/db.sqlite beside the program is chosen when the config folder is writable, or when a
    // file already exists there. A read-only folder or file then lowers the access. Otherwise the
    // user's data folder is used, and it is writable.
    QTest::newRow("writable folder, no file") << true << rwx << 0 << true << writable;
    QTest::newRow("writable folder and file") << true << rwx << rw << true << writable;
    QTest::newRow("no folder") << false << rwx << 0 << false << writable;
    QTest::newRow("read-only folder, no file") << true << rx << 0 << false << writable;
    // The user's profiles stay in view, read-only.
    QTest::newRow("read-only folder") << true << rx << rw << true << int(store::Access::ReadOnlyFolder);
    QTest::newRow("read-only file") << true << rwx << int(QFile::ReadOwner) << true
                                    << int(store::Access::ReadOnlyFile);
}

void TestCoreStore::databaseFolder()
{
    QFETCH(bool, configFolder);
    QFETCH(int, folderPermissions);
    QFETCH(int, filePermissions);
    QFETCH(bool, beside);
    QFETCH(int, access);
    // readOnly marks the rows that depend on write permission being refused.
    const bool readOnly = (folderPermissions & QFile::WriteOwner) == 0 || filePermissions == QFile::ReadOwner;
#ifdef Q_OS_UNIX
    if (::geteuid() == 0 && readOnly)
        QSKIP("permissions do not stop root (the installed program's test covers a read-only mount)");
#else
    Q_UNUSED(readOnly)
    QSKIP("folder permissions and the user's data folder are those of a Unix account here");
#endif

    QTemporaryDir program;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QVERIFY(data.startsWith(qEnvironmentVariable("XDG_DATA_HOME") + '/')); // never the user's own
    // Removing the data folder first makes every row start without it, which the final check on
    // its creation depends on.
    QDir(data).removeRecursively();
    if (configFolder) {
        QVERIFY(QDir(program.path()).mkpath("config"));
        if (filePermissions) {
            QFile file(program.filePath("config/db.sqlite"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            QVERIFY(file.setPermissions(QFile::Permissions(filePermissions)));
        }
        // The folder's permissions are set last, because a read-only folder would not let the file
        // be created in it.
        QVERIFY(QFile::setPermissions(program.filePath("config"), QFile::Permissions(folderPermissions)));
    }
    const store::Location chosen = store::databaseLocation(program.path());
    // Write permission is restored before any comparison can return early, so the temporary folder
    // can still be removed.
    QFile::setPermissions(program.filePath("config"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(chosen.file, beside ? program.filePath("config/db.sqlite") : data + "/db.sqlite");
    QCOMPARE(int(chosen.access), access);
    QVERIFY(QFileInfo(QFileInfo(chosen.file).path()).isDir()); // the data folder is created when missing
}

QTEST_GUILESS_MAIN(TestCoreStore)
#include "test_core_store.moc"
