#include "app/warmup.h"

#include <QFontDatabase>
#include <QImageReader>
#include <QSqlDatabase>

WarmUp::WarmUp()
    : thread(QThread::create([] {
          // Any of the program's pictures does: it is the asking that loads the plugins.
          QImageReader(QStringLiteral(":/bg/img/slider.png")).format();
          // A connection made and dropped loads the SQLite driver plugin, which stays loaded.
          const QString connection = QStringLiteral("warm-up");
          QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
          QSqlDatabase::removeDatabase(connection);
          QFontDatabase fonts;
      }))
{
    thread->setObjectName(QStringLiteral("warm-up"));
    thread->start();
}

WarmUp::~WarmUp()
{
    thread->wait();
}
