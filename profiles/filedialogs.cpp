#include "profiles/filedialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStyle>
#include <QWindow>

namespace
{

bool answering = false;
QList<QStringList> answers;
QList<FileDialogs::Question> asked;

QStringList nextAnswer(const QString& caption, const QString& path, const QString& filter)
{
    asked.append({caption, path, filter});
    return answers.isEmpty() ? QStringList() : answers.takeFirst();
}

// Runs a chooser that no widget of the program owns: style sheets pass from a window to every dialog
// it owns, and the program's white-on-dark labels would leave the chooser's own labels unreadable.
// The chooser still blocks the whole program and stands over the parent's window. The chosen files,
// or none when cancelled.
QStringList choose(QFileDialog& dialog, QWidget* parent)
{
    dialog.setWindowModality(Qt::ApplicationModal);
    if (parent) {
        QWidget* window = parent->window();
        dialog.winId(); // makes the window, to hand it its transient parent
        if (QWindow* handle = dialog.windowHandle())
            handle->setTransientParent(window->windowHandle());
        const QSize size = dialog.sizeHint().expandedTo(dialog.size());
        dialog.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, window->geometry()));
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

} // namespace

QString FileDialogs::getOpenFileName(QWidget* parent, const QString& caption, const QString& filter)
{
    if (answering)
        return nextAnswer(caption, QString(), filter).value(0);
    QFileDialog dialog(nullptr, caption, QString(), filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return choose(dialog, parent).value(0);
}

QString FileDialogs::getSaveFileName(QWidget* parent, const QString& caption, const QString& path,
                                     const QString& filter, const QString& suffix)
{
    if (answering) {
        // As the chooser's default suffix does.
        QString answer = nextAnswer(caption, path, filter).value(0);
        if (!answer.isEmpty() && QFileInfo(answer).suffix().isEmpty())
            answer += QLatin1Char('.') + suffix;
        return answer;
    }
    QFileDialog dialog(nullptr, caption, path, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    // With several file types, a name typed without a suffix gets the one of the type chosen.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& chosen) {
        static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
        const QRegularExpressionMatch match = pattern.match(chosen);
        if (match.hasMatch())
            dialog.setDefaultSuffix(match.captured(1));
    });
    return choose(dialog, parent).value(0);
}

QStringList FileDialogs::getOpenFileNames(QWidget* parent, const QString& caption, const QString& folder,
                                          const QString& filter)
{
    if (answering)
        return nextAnswer(caption, folder, filter);
    QFileDialog dialog(nullptr, caption, folder, filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    return choose(dialog, parent);
}

void FileDialogs::setNextAnswers(const QList<QStringList>& next)
{
    answering = true;
    answers = next;
    asked.clear();
}

void FileDialogs::openRealDialogs()
{
    answering = false;
    answers.clear();
    asked.clear();
}

QList<FileDialogs::Question> FileDialogs::questions()
{
    return asked;
}
