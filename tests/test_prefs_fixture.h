// What the preferences tests share: a fresh folder for the program under test (its database, the
// translation files it finds), starting and stopping the main window, and driving a modal dialog.
#pragma once

#include "app/eq.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsBlurEffect>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace prefs_fixture
{

inline QString appDir()
{
    return QCoreApplication::applicationDirPath();
}

// An empty config/ (no database yet), lang/ holding just the named .qm files of the build, and, when
// lang is given, an options row carrying it.
inline void prepare(const QStringList& qmFiles, const QString& lang = QString())
{
    QDir dir(appDir());
    dir.mkpath(QStringLiteral("config"));
    QFile::remove(dir.filePath(QStringLiteral("config/db.sqlite")));
    QDir(dir.filePath(QStringLiteral("lang"))).removeRecursively();
    dir.mkpath(QStringLiteral("lang"));
    const QString built = QString::fromLocal8Bit(qgetenv("KVOR_BUILD_DIR")) + QStringLiteral("/run/lang/");
    for (const QString& file : qmFiles)
        QVERIFY2(QFile::copy(built + file, dir.filePath(QStringLiteral("lang/") + file)), qPrintable(file));
    if (lang.isEmpty())
        return;
    {
        QSqlDatabase seed = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed"));
        seed.setDatabaseName(dir.filePath(QStringLiteral("config/db.sqlite")));
        QVERIFY(seed.open());
        QSqlQuery query(seed);
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE options(lang TEXT, en INT)")));
        QVERIFY(query.prepare(QStringLiteral("INSERT INTO options(lang,en) VALUES(?,1)")));
        query.addBindValue(lang);
        QVERIFY(query.exec());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("seed"));
}

inline std::unique_ptr<Eq> start()
{
    auto eq = std::make_unique<Eq>();
    eq->show();
    return eq;
}

inline void stop(std::unique_ptr<Eq>& eq)
{
    eq.reset();
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
}

// Runs action on the next modal dialog as soon as it is up (or gives up after five seconds). The
// action must close the dialog: record what it sees and check it after the dialog has returned.
inline void onModal(std::function<void(QWidget*)> action)
{
    auto* poll = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(poll, &QTimer::timeout, [poll, clock, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && clock->elapsed() < 5000)
            return;
        poll->stop();
        poll->deleteLater();
        delete clock;
        if (modal)
            action(modal);
    });
    poll->start(10);
}

inline void press(QWidget* parent, const char* button)
{
    auto* target = parent->findChild<QPushButton*>(QString::fromLatin1(button));
    QVERIFY2(target, button);
    QTest::mousePress(target, Qt::LeftButton);
    QTest::mouseRelease(target, Qt::LeftButton);
}

inline double blurRadius(Eq* eq)
{
    auto* blur = qobject_cast<QGraphicsBlurEffect*>(eq->graphicsEffect());
    return blur ? blur->blurRadius() : -1;
}

} // namespace prefs_fixture
