// The main window over a database seeded for one test, with the spy engine beside the test, and the
// debug lines the program writes meanwhile.
#pragma once

#include "app/eq.h"
#include "mainwindow/comboboxex.h"
#include "spyengine.h"

#include <QDir>
#include <QSlider>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace profile_eq
{

inline QStringList& logged()
{
    static QStringList lines;
    return lines;
}

inline QtMessageHandler& previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

inline void keepLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg)
        logged() << message;
    if (previousHandler())
        previousHandler()(type, context, message);
}

inline const QString kCreateProfiles = QStringLiteral(
    "CREATE TABLE profiles(id INTEGER PRIMARY KEY NOT NULL, name TEXT, exe TEXT, type INT, eq TEXT)");

class Window
{
public:
    // rows: "name|exe|type|eq" in id order, into a fresh profiles table; without rows and with
    // table false the database starts without any table.
    explicit Window(const QStringList& rows, bool table = true)
    {
        QDir(appDir()).mkpath(QStringLiteral("config"));
        QFile::remove(dbPath());
        seed(rows, table);
        spy.reset();
        logged().clear();
        if (!previousHandler())
            previousHandler() = qInstallMessageHandler(keepLog);
        eq = std::make_unique<Eq>();
        eq->show();
    }

    ~Window()
    {
        eq.reset();
        QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    }

    static QString appDir() { return QCoreApplication::applicationDirPath(); }
    static QString dbPath() { return appDir() + QStringLiteral("/config/db.sqlite"); }

    QComboBoxEx* combo() const { return eq->findChild<QComboBoxEx*>(QStringLiteral("combo_profile")); }

    // The profile names in the selector's order.
    QStringList names() const
    {
        QStringList out;
        for (int i = 2; i < combo()->count(); ++i)
            out << combo()->itemText(i);
        return out;
    }

    // The entry marked as the applied profile, or -1.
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
        out << eq->findChild<QSlider*>(QStringLiteral("slider_main"))->value();
        for (int band = 1; band <= 10; ++band)
            out << eq->findChild<QSlider*>(QStringLiteral("slider_band%1").arg(band))->value();
        return out;
    }

    // Every profile row as "name|exe|type|eq" in id order (NULL eq shown as "NULL").
    static QStringList rows()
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

    // What a user's press in the open list does: the press records its code, the release makes the
    // row current and reports the activation.
    void pick(int row, int zone = 0)
    {
        static_cast<QComboView*>(combo()->view())->click_code = row | zone;
        combo()->setCurrentIndex(row);
        emit combo()->activated(row);
    }

    // Waits for the debounce tick after start-up to hand its list over, then forgets what the spy saw.
    void settle()
    {
        QTRY_VERIFY(spy.callCount(QStringLiteral("update_eq")) > 0);
        spy.reset();
    }

    SpyEngine spy;
    std::unique_ptr<Eq> eq;

private:
    static void seed(const QStringList& rows, bool table)
    {
        if (!table)
            return;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed"));
            db.setDatabaseName(dbPath());
            QVERIFY(db.open());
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
        }
        QSqlDatabase::removeDatabase(QStringLiteral("seed"));
    }
};

} // namespace profile_eq
