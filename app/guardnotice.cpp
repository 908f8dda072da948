/*
 * Shows the notice for a refused start. It reads the stored language through a temporary database
 * connection, opened without writing, and installs the matching translation. It then picks one of
 * two messages by whether a fault was given, logs it, and shows it in a modal Action dialog.
 */
#include "app/guardnotice.h"

#include "app/appdir.h"
#include "profiles/action.h"
#include "store/profilestore.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QTranslator>

void tellStartRefused(const QString& fault)
{
    const QString appDir = appDirOf(QCoreApplication::applicationFilePath());
    // The default language stands when the database cannot be opened.
    QString lang = store::Options().lang;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        if (store::open(db, store::databaseFile(appDir), true))
            lang = store::readOptions().lang;
        db.close();
    }
    // The handle above is gone by now, so the default connection is no longer in use when it is
    // removed.
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    QTranslator translator;
    if (translator.load(QStringLiteral("eq_") + lang, translationsFolderOf(appDir)))
        QCoreApplication::installTranslator(&translator);

    const QString text =
        fault.isEmpty()
            ? QCoreApplication::translate(
                  "Eq",
                  "KVOR Sound is already running but does not answer. End it, then start the program again.")
            : QCoreApplication::translate("Eq",
                                          "KVOR Sound cannot make sure that only one copy of it runs: %1")
                  .arg(fault);
    qDebug("%s", qUtf8Printable(text));
    Action notice(nullptr, QCoreApplication::translate("EqDialog", "KVOR Sound"), text, 0);
    notice.exec();
}
