// Driving the modal dialogs that a test opens for real: an action on the next one that comes up,
// steps a user takes in a dialog, and a script of actions each on the next dialog of a given name.
#pragma once

#include "profiles/filedialogs.h"
#include "widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

namespace modal
{

// Runs action on the modal dialog that the next statement opens, as soon as it is up; a failure when
// none comes up within five seconds. The action must close the dialog: record what it sees there and
// check it after the dialog has returned.
inline void onNext(std::function<void(QWidget* dialog)> action)
{
    auto* poll = new QTimer;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(poll, &QTimer::timeout, [poll, clock, action] {
        QWidget* dialog = QApplication::activeModalWidget();
        const bool up = dialog && dialog->isVisible();
        if (!up && !clock.hasExpired(5000))
            return;
        poll->stop();
        poll->deleteLater();
        if (!up)
            QTest::qFail("no modal dialog came up", __FILE__, __LINE__);
        else
            action(dialog);
    });
    poll->start(5);
}

// Runs steps such as "type text_profile Rock", "kind 1", "output <id>", "answer C:\x\game.exe", "press
// button_exe", "key text_profile Return" on the dialog, one after another, until one of them closes it.
inline void run(QWidget* dialog, const QStringList& steps)
{
    for (const QString& step : steps) {
        if (!dialog->isVisible())
            return;
        const QString verb = step.section(' ', 0, 0);
        const QString rest = step.mid(verb.size() + 1);
        const QString target = rest.section(' ', 0, 0);
        const QString text = rest.mid(target.size() + 1);
        if (verb == QLatin1String("type")) {
            QTest::keyClicks(child<QLineEdit>(dialog, target), text);
        } else if (verb == QLatin1String("erase")) {
            QTest::keyClick(child<QLineEdit>(dialog, target), Qt::Key_Backspace);
        } else if (verb == QLatin1String("clear")) {
            QLineEdit* edit = child<QLineEdit>(dialog, target);
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
        } else if (verb == QLatin1String("kind")) {
            child<QComboBox>(dialog, QStringLiteral("combo_type"))->setCurrentIndex(rest.toInt());
        } else if (verb == QLatin1String("output")) { // the output with that id, in the device list
            auto* outputs = child<QComboBox>(dialog, QStringLiteral("combo_output"));
            outputs->setCurrentIndex(outputs->findData(rest));
        } else if (verb == QLatin1String("answer")) {
            FileDialogs::setNextAnswers({rest.isEmpty() ? QStringList() : QStringList{rest}});
        } else if (verb == QLatin1String("press")) {
            press(dialog, rest);
        } else if (verb == QLatin1String("key")) {
            QWidget* widget = child<QWidget>(dialog, target);
            QTest::keyClick(widget ? widget : dialog, text == QLatin1String("Return")   ? Qt::Key_Return
                                                      : text == QLatin1String("Escape") ? Qt::Key_Escape
                                                      : text == QLatin1String("End")    ? Qt::Key_End
                                                                                        : Qt::Key_unknown);
        } else {
            qWarning("unknown step %s", qPrintable(step));
        }
    }
}

// A queue of actions, each on the next modal dialog of a given object name. A modal dialog that
// the queue does not expect is rejected at once and noted, so a test never hangs on it.
class Script : public QObject
{
public:
    using Action = std::function<void(QWidget* dialog)>;

    Script()
    {
        connect(&timer, &QTimer::timeout, this, &Script::poll);
        timer.start(5);
    }

    Script& on(const QString& dialogName, Action action)
    {
        actions.append({dialogName, std::move(action)});
        return *this;
    }
    Script& on(const QString& dialogName, const QStringList& steps)
    {
        return on(dialogName, [steps](QWidget* dialog) { run(dialog, steps); });
    }

    // True once every queued action has run.
    bool done() const { return actions.isEmpty(); }
    // The object names of the dialogs that came up unexpected.
    QStringList unexpected;

private:
    void poll()
    {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || dialog == last || !dialog->isVisible())
            return;
        last = dialog;
        if (actions.isEmpty() || dialog->objectName() != actions.first().first) {
            unexpected << dialog->objectName();
            QMetaObject::invokeMethod(dialog, "reject");
            return;
        }
        const Action action = actions.takeFirst().second;
        action(dialog);
    }

    QTimer timer;
    QPointer<QWidget> last;
    QList<QPair<QString, Action>> actions;
};

} // namespace modal
