#include "app/storenotices.h"

#include "profiles/action.h"
#include "store/profilestore.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QTimer>

namespace
{

QString title()
{
    return QCoreApplication::translate("Eq", "Profile database");
}

} // namespace

void tellDatabaseFailure(const QString& file, const QString& reason)
{
    const QString text = QCoreApplication::translate("Eq", "The profile database %1 cannot be opened: %2")
                             .arg(QDir::toNativeSeparators(file), reason);
    qDebug("%s", qUtf8Printable(text));
    Action notice(nullptr, title(), text, 0);
    notice.exec();
}

void waitForFreeDatabase(QWidget* window, const QString& file, std::function<void()> ready)
{
    const QString text = QCoreApplication::translate("Eq", "The profile database %1 is in use by another "
                                                           "program. The profiles appear once it is free.")
                             .arg(QDir::toNativeSeparators(file));
    qDebug("database in use by another program");
    QPointer<Action> notice = new Action(window, title(), text, 0);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setModal(false);
    notice->show();

    auto* watch = new QTimer(window);
    watch->setInterval(500);
    QObject::connect(watch, &QTimer::timeout, window, [watch, notice, ready = std::move(ready)] {
        if (store::lockedElsewhere())
            return;
        watch->deleteLater();
        watch->stop();
        if (notice)
            notice->close();
        qDebug("database free again");
        ready();
    });
    watch->start();
}
