#include "app/warmup.h"

#include <QFontDatabase>
#include <QImageReader>

WarmUp::WarmUp()
    : thread(QThread::create([] {
          // Any of the program's pictures does: it is the asking that loads the plugins.
          QImageReader(QStringLiteral(":/bg/img/slider.png")).format();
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
