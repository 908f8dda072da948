// Builds the main window over a fresh database beside the test executable, with the spy engine.
#pragma once

#include "app/eq.h"
#include "spyengine.h"

#include <QApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

#include <memory>

class EqFixture
{
public:
    EqFixture()
    {
        QDir(appDir()).mkpath("config");
        QFile::remove(dbPath());
        spy.reset();
    }

    ~EqFixture() { destroy(); }

    static QString appDir() { return QCoreApplication::applicationDirPath(); }
    static QString dbPath() { return appDir() + "/config/db.sqlite"; }

    // Runs statements on the database file before the window opens it.
    static void seed(const QStringList& statements)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "seed");
            db.setDatabaseName(dbPath());
            QVERIFY(db.open());
            for (const QString& s : statements) {
                QSqlQuery query(db);
                QVERIFY2(query.exec(s), qPrintable(s));
            }
        }
        QSqlDatabase::removeDatabase("seed");
    }

    static QStringList profilesTable(const QStringList& rows)
    {
        QStringList s{
            "CREATE TABLE profiles(id INTEGER PRIMARY KEY NOT NULL, name TEXT, exe TEXT, type INT, eq TEXT)"};
        for (const QString& row : rows)
            s << "INSERT INTO profiles(id,name,exe,type,eq) VALUES(" + row + ")";
        return s;
    }

    Eq* create()
    {
        eq = std::make_unique<Eq>();
        eq->show();
        return eq.get();
    }

    void destroy()
    {
        if (!eq)
            return;
        eq.reset();
        QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    }

    template <typename T> T* child(const char* name) const
    {
        return eq->findChild<T*>(QString::fromLatin1(name));
    }

    // A value read from the database the window uses.
    static QVariant scalar(const QString& statement)
    {
        QSqlQuery query;
        if (!query.exec(statement) || !query.next())
            return QVariant();
        return query.value(0);
    }

    // Waits for the debounce tick to have handed over a list, then forgets what the spy saw.
    void settle()
    {
        QTest::qWait(400);
        spy.reset();
    }

    SpyEngine spy;
    std::unique_ptr<Eq> eq;
};

// Runs code on the modal dialog that the next statement opens, once it is up.
template <typename Fn> void onNextModal(Fn fn)
{
    QTimer::singleShot(0, [fn] {
        QWidget* modal = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((modal = QApplication::activeModalWidget()) != nullptr, 5000);
        fn(modal);
    });
}
