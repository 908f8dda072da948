/*
 * Tells the user when the profile database cannot be used in full. tellDatabaseFailure shows a
 * notice and waits until it is closed. A DatabaseWatch checks the database as it is built: when it
 * is usable and writable, the watch removes itself; otherwise it holds writes, disables the
 * writers and waits for the window's first paint, hide or minimize before calling tell. tell picks
 * the notice from the condition. A locked file starts a half-second poll that frees writes, calls
 * reload and then removes the watch or moves on to the read-only notice.
 */
#include "app/storenotices.h"

#include "profiles/action.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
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

// A notice (or, with two_buttons, a question) with room for a long path.
Action* notice(QWidget* parent, const QString& text, int two_buttons = 0)
{
    auto* dialog = new Action(parent, title(), text, two_buttons);
    // The label is looked up by its object name; if the dialog has no label of that name, the
    // dialog is left as built.
    if (QLabel* label = dialog->findChild<QLabel*>(QStringLiteral("label_text")))
        label->setGeometry(10, 50, 410, 95);
    // Placed over the middle of the window by the program: a window manager would place a window of
    // this kind where it finds room, partly beside the window it speaks of.
    if (parent && parent->isVisible())
        dialog->move(parent->frameGeometry().center() - dialog->rect().center());
    return dialog;
}

// Shows a notice that waits for no answer and goes when closed.
QPointer<Action> showNotice(QWidget* window, const QString& text)
{
    // A QPointer because WA_DeleteOnClose deletes the notice when it is closed; the caller can
    // then see that it is null instead of holding a dangling pointer.
    QPointer<Action> shown = notice(window, text);
    shown->setAttribute(Qt::WA_DeleteOnClose);
    // Not modal, so the window stays usable while the notice is up.
    shown->setModal(false);
    shown->show();
    return shown;
}

} // namespace

void tellDatabaseFailure(const QString& file, const QString& reason)
{
    const QString text = QCoreApplication::translate("Eq", "%1 cannot be opened: %2")
                             .arg(QDir::toNativeSeparators(file), reason);
    qDebug("%s", qUtf8Printable(text));
    // It has no parent, so it is not moved over any window. The unique_ptr deletes it once exec
    // returns.
    std::unique_ptr<Action> dialog(notice(nullptr, text));
    dialog->exec();
}

DatabaseWatch::DatabaseWatch(QWidget* window, const store::Location& where, QList<QWidget*> writers,
                             std::function<void()> reload, std::function<void()> quit)
    : QObject(window), window(window), file(QDir::toNativeSeparators(where.file)), access(where.access),
      damage(), condition(store::inspect(&damage)), writers(std::move(writers)), reload(std::move(reload)),
      quit(std::move(quit))
{
    // Nothing to tell. deleteLater removes the watch once control is back in the event loop, and
    // its destructor's holdWrites(false) runs then too.
    if (condition == store::Condition::Usable && access == store::Access::Writable) {
        deleteLater();
        return;
    }
    // Writes stay held until the file is found free and writable, or until this object is
    // destroyed.
    store::holdWrites(true);
    for (QWidget* widget : this->writers)
        widget->setEnabled(false);
    // The user is told once the window is on the screen, where the notice can be placed over it, and
    // in the language the window has loaded by then.
    window->installEventFilter(this);
}

DatabaseWatch::~DatabaseWatch()
{
    store::holdWrites(false);
}

bool DatabaseWatch::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // A paint means the window is on screen; a hide or a minimize means it will not be seen soon,
    // so the user is told at once. The filter is removed so that tell runs only once. The zero
    // timer runs it after this event is handled.
    if (type == QEvent::Paint || type == QEvent::Hide ||
        (type == QEvent::WindowStateChange && window->isMinimized())) {
        watched->removeEventFilter(this);
        QTimer::singleShot(0, this, &DatabaseWatch::tell);
    }
    // False, so the window still gets every event.
    return false;
}

void DatabaseWatch::tell()
{
    // Usable is reached here only with a non-writable access: the constructor drops the case where
    // it is writable, and the poll calls tell only when it is not.
    switch (condition) {
    case store::Condition::Locked:
    case store::Condition::WriteLocked:
        waitUntilFree();
        return;
    case store::Condition::Damaged: {
        const QString text =
            QCoreApplication::translate(
                "Eq", "%1 is damaged (%2). It is left as it is. Go on without saving changes?")
                .arg(file, damage);
        qDebug("%s", qUtf8Printable(text));
        std::unique_ptr<Action> question(notice(window, text, 1));
        // Any result other than 1 calls quit.
        if (question->exec() != 1)
            quit();
        return;
    }
    case store::Condition::Usable:
        break;
    }
    qDebug("database read-only");
    showNotice(window,
               access == store::Access::ReadOnlyFile
                   ? QCoreApplication::translate(
                         "Eq", "%1 is read-only. The profiles are shown, but changes cannot be saved.")
                         .arg(file)
                   : QCoreApplication::translate("Eq", "The folder of %1 is read-only. The profiles are "
                                                       "shown, but changes cannot be saved.")
                         .arg(file));
}

void DatabaseWatch::waitUntilFree()
{
    const QString text =
        condition == store::Condition::Locked
            ? QCoreApplication::translate(
                  "Eq", "%1 is in use by another program. The profiles appear once it is free.")
                  .arg(file)
            : QCoreApplication::translate(
                  "Eq", "%1 is being changed by another program. Changes can be made once it is free.")
                  .arg(file);
    qDebug("database in use by another program");
    const QPointer<Action> shown = showNotice(window, text);

    auto* watch = new QTimer(this);
    // The timer's parent is this watch, so it stops when the watch goes. It polls every 500 ms, so
    // a freed file is noticed within about half a second.
    watch->setInterval(500);
    connect(watch, &QTimer::timeout, this, [this, watch, shown] {
        if (store::lockedElsewhere())
            return;
        watch->stop();
        if (shown)
            shown->close();
        qDebug("database free again");
        // Set to Usable so that a later tell shows the read-only notice instead of waiting again.
        condition = store::Condition::Usable;
        if (access == store::Access::Writable) {
            store::holdWrites(false);
            for (QWidget* widget : writers)
                widget->setEnabled(true);
        }
        reload();
        if (access == store::Access::Writable)
            deleteLater();
        else
            tell(); // still read-only
    });
    watch->start();
}
