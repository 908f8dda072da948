#include "app/warmup.h"

#include "app/designfonts.h"

#include <QFontDatabase>
#include <QImageReader>
#include <QSqlDatabase>

WarmUp::WarmUp(const QString& appDir)
    : thread(QThread::create([this, appDir] {
          QFontDatabase fonts;
          designfonts::registerFacesWhereMissing(appDir);
          fontsReady.release();
          // Any of the program's pictures does: it is the asking that loads the plugins.
          QImageReader(QStringLiteral(":/bg/img/slider.png")).format();
          // A connection made and dropped loads the SQLite driver plugin, which stays loaded.
          const QString connection = QStringLiteral("warm-up");
          QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
          QSqlDatabase::removeDatabase(connection);
      }))
{
    thread->setObjectName(QStringLiteral("warm-up"));
    thread->start();
}

WarmUp::~WarmUp()
{
    thread->wait();
}

void WarmUp::waitForFonts()
{
    fontsReady.acquire();
    fontsReady.release();
}
