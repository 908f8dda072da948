#include "app/storenotices.h"

#include "profiles/action.h"
#include "store/profilestore.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace
{

QString title()
{
    return QCoreApplication::translate("Eq", "Profile database");
}

// A notice with room for a long path.
Action* notice(QWidget* parent, const QString& text)
{
    auto* dialog = new Action(parent, title(), text, 0);
    if (QLabel* label = dialog->findChild<QLabel*>(QStringLiteral("label_text")))
        label->setGeometry(10, 50, 410, 95);
    return dialog;
}

} // namespace

void tellDatabaseFailure(const QString& file, const QString& reason)
{
    const QString text = QCoreApplication::translate("Eq", "%1 cannot be opened: %2")
                             .arg(QDir::toNativeSeparators(file), reason);
    qDebug("%s", qUtf8Printable(text));
    std::unique_ptr<Action> dialog(notice(nullptr, text));
    dialog->exec();
}

void waitForFreeDatabase(QWidget* window, const QString& file, std::function<void()> ready)
{
    const QString text = QCoreApplication::translate(
                             "Eq", "%1 is in use by another program. The profiles appear once it is free.")
                             .arg(QDir::toNativeSeparators(file));
    qDebug("database in use by another program");
    QPointer<Action> shown = notice(window, text);
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->setModal(false);
    shown->show();

    store::holdWrites(true);
    auto* watch = new QTimer(window);
    QObject::connect(watch, &QObject::destroyed, [] { store::holdWrites(false); });
    watch->setInterval(500);
    QObject::connect(watch, &QTimer::timeout, window, [watch, shown, ready = std::move(ready)] {
        if (store::lockedElsewhere())
            return;
        watch->deleteLater();
        watch->stop();
        if (shown)
            shown->close();
        qDebug("database free again");
        store::holdWrites(false);
        ready();
    });
    watch->start();
}
