// Driving the modal dialogs that the profile tests open for real: a script waits for a modal dialog
// with a given object name and acts on it the way a user would (typing, pressing buttons on press).
#pragma once

#include "profiles/filedialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace modal
{

inline QPushButton* button(QWidget* dialog, const QString& name)
{
    auto* found = dialog->findChild<QPushButton*>(name);
    if (!found)
        qWarning("no button %s", qPrintable(name));
    return found;
}

// Buttons act on the press; the release follows so that the test's mouse state stays clean.
inline void press(QWidget* dialog, const QString& name)
{
    if (QPushButton* b = button(dialog, name)) {
        QTest::mousePress(b, Qt::LeftButton);
        QTest::mouseRelease(b, Qt::LeftButton);
    }
}

// Runs steps such as "type text_profile Rock", "kind 1", "answer C:\x\game.exe", "press button_exe",
// "key text_profile Return" on the dialog, one after another, until one of them closes it.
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
            QTest::keyClicks(dialog->findChild<QLineEdit*>(target), text);
        } else if (verb == QLatin1String("erase")) {
            QTest::keyClick(dialog->findChild<QLineEdit*>(target), Qt::Key_Backspace);
        } else if (verb == QLatin1String("clear")) {
            QLineEdit* edit = dialog->findChild<QLineEdit*>(target);
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
        } else if (verb == QLatin1String("kind")) {
            dialog->findChild<QComboBox*>(QStringLiteral("combo_type"))->setCurrentIndex(rest.toInt());
        } else if (verb == QLatin1String("answer")) {
            FileDialogs::setNextAnswers({rest.isEmpty() ? QStringList() : QStringList{rest}});
        } else if (verb == QLatin1String("press")) {
            press(dialog, rest);
        } else if (verb == QLatin1String("key")) {
            QWidget* widget = dialog->findChild<QWidget*>(target);
            QTest::keyClick(widget ? widget : dialog, text == QLatin1String("Return")   ? Qt::Key_Return
                                                      : text == QLatin1String("Escape") ? Qt::Key_Escape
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
