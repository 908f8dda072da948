// The main window over a fresh database beside the test executable: seeding the database before the
// window opens it, the build's translation files in lang/, the spy engine, reading the database,
// the profile selector, and the debug lines the program writes meanwhile.
#pragma once

#include "app/eq.h"
#include "mainwindow/comboboxex.h"
#include "spyengine.h"
#include "widgets.h"

#include <QDir>
#include <QFile>
#include <QSlider>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <functional>
#include <memory>

class EqFixture
{
public:
    // An empty config/ (no database yet) and lang/ holding just the named .qm files of the build.
    explicit EqFixture(const QStringList& qmFiles = {})
    {
        if (spy.loaded()) // the spy engine is not beside every test
            spy.reset();
        debugLines().clear();
        static const bool keeping = [] {
            previousHandler = qInstallMessageHandler(keepDebugLine);
            return true;
        }();
        Q_UNUSED(keeping);
        QDir dir(appDir());
        dir.mkpath(QStringLiteral("config"));
        QFile::remove(dbPath());
        QFile::remove(appDir() + QStringLiteral("/config/window.ini")); // where the window stood
        QDir(dir.filePath(QStringLiteral("lang"))).removeRecursively();
        dir.mkpath(QStringLiteral("lang"));
        const QString built = qEnvironmentVariable("KVOR_BUILD_DIR") + QStringLiteral("/run/lang/");
        for (const QString& file : qmFiles)
            QVERIFY2(QFile::copy(built + file, dir.filePath(QStringLiteral("lang/") + file)),
                     qPrintable(file));
    }

    ~EqFixture() { destroy(); }

    static QString appDir() { return QCoreApplication::applicationDirPath(); }
    static QString dbPath() { return appDir() + QStringLiteral("/config/db.sqlite"); }

    // Opens the window over the database as it is now.
    Eq* create()
    {
        eq = std::make_unique<Eq>();
        eq->show();
        return eq.get();
    }

    // Closes the window, if open; the database stays for the next create().
    void destroy()
    {
        if (!eq)
            return;
        eq.reset();
        QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    }

    // Runs fn on the database file over a connection of its own: before the window opens it, or after
    // the window has closed.
    static void withDatabaseFile(const std::function<void(QSqlDatabase& db)>& fn)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("file"));
            db.setDatabaseName(dbPath());
            QVERIFY(db.open());
            fn(db);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("file"));
    }

    // Runs statements on the database file.
    static void seed(const QStringList& statements)
    {
        withDatabaseFile([&statements](QSqlDatabase& db) {
            for (const QString& statement : statements) {
                QSqlQuery query(db);
                QVERIFY2(query.exec(statement), qPrintable(statement));
            }
        });
    }

    // The statements for a profiles table with these rows, each the SQL values "id,name,exe,type,eq".
    static QStringList profilesTable(const QStringList& values)
    {
        QStringList statements{kCreateProfiles};
        for (const QString& row : values)
            statements << QStringLiteral("INSERT INTO profiles(id,name,exe,type,eq) VALUES(") + row + ')';
        return statements;
    }

    // The statements for an options table with one row.
    static QStringList optionsTable(const QString& lang, int en)
    {
        return {QStringLiteral("CREATE TABLE options(lang TEXT, en INT)"),
                QStringLiteral("INSERT INTO options(lang,en) VALUES('%1',%2)").arg(lang).arg(en)};
    }

    // A profiles table with these rows, each "name|exe|type|eq" in id order ("NULL" for a NULL eq),
    // the form profileRows() reads them back in.
    static void seedProfiles(const QStringList& rows)
    {
        withDatabaseFile([&rows](QSqlDatabase& db) {
            QSqlQuery query(db);
            QVERIFY(query.exec(kCreateProfiles));
            for (const QString& row : rows) {
                const QStringList f = row.split('|');
                QVERIFY(
                    query.prepare(QStringLiteral("INSERT INTO profiles(name,exe,type,eq) VALUES(?,?,?,?)")));
                query.addBindValue(f.value(0));
                query.addBindValue(f.value(1));
                query.addBindValue(f.value(2).toInt());
                query.addBindValue(f.value(3) == QLatin1String("NULL") ? QVariant(QVariant::String)
                                                                       : f.value(3));
                QVERIFY(query.exec());
            }
        });
    }

    // A value read from the database the window uses.
    static QVariant scalar(const QString& statement)
    {
        QSqlQuery query;
        if (!query.exec(statement) || !query.next())
            return QVariant();
        return query.value(0);
    }

    // Every profile row of the database the window uses as "name|exe|type|eq" in id order (NULL eq
    // shown as "NULL").
    static QStringList profileRows()
    {
        QStringList out;
        QSqlQuery query;
        if (!query.exec(QStringLiteral("SELECT name,exe,type,eq FROM profiles ORDER BY id")))
            return {QStringLiteral("no table")};
        while (query.next())
            out << QStringList{query.value(0).toString(), query.value(1).toString(),
                               query.value(2).toString(),
                               query.value(3).isNull() ? QStringLiteral("NULL") : query.value(3).toString()}
                       .join('|');
        return out;
    }

    // The debug lines the program wrote since the fixture was made.
    static QStringList& debugLines()
    {
        static QStringList lines;
        return lines;
    }

    template <typename T> T* child(const QString& name) const { return ::child<T>(eq.get(), name); }

    QComboBoxEx* combo() const { return child<QComboBoxEx>(QStringLiteral("combo_profile")); }

    // The profile names in the selector's order.
    QStringList names() const
    {
        QStringList out;
        for (int i = 2; i < combo()->count(); ++i)
            out << combo()->itemText(i);
        return out;
    }

    // The selector's entry marked as the applied profile, or -1.
    int markedRow() const
    {
        for (int i = 0; i < combo()->count(); ++i)
            if (combo()->itemData(i, ProfileActiveRole).toInt() == 1)
                return i;
        return -1;
    }

    // Eleven slider positions, gain first.
    QList<int> positions() const
    {
        QList<int> out;
        out << child<QSlider>(QStringLiteral("slider_main"))->value();
        for (int band = 1; band <= 10; ++band)
            out << child<QSlider>(QStringLiteral("slider_band%1").arg(band))->value();
        return out;
    }

    // What a user's press in the open list does: the press records its code, the release makes the
    // row current and reports the activation.
    void pick(int row, int zone = 0)
    {
        combo()->list()->click_code = row | zone;
        combo()->setCurrentIndex(row);
        emit combo()->activated(row);
    }

    // Waits for the debounce tick after start-up to hand its list over, then forgets what the spy saw.
    void settle()
    {
        QTRY_VERIFY(spy.callCount(QStringLiteral("update_eq")) > 0);
        spy.reset();
    }

    SpyEngine spy; // what the engine beside the test was handed
    std::unique_ptr<Eq> eq;

private:
    static inline const QString kCreateProfiles = QStringLiteral(
        "CREATE TABLE profiles(id INTEGER PRIMARY KEY NOT NULL, name TEXT, exe TEXT, type INT, eq TEXT)");

    static inline QtMessageHandler previousHandler = nullptr;

    static void keepDebugLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type == QtDebugMsg)
            debugLines() << message;
        if (previousHandler)
            previousHandler(type, context, message);
    }
};
