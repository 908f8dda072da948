#include "profiles/filedialogs.h"

#include <QFileDialog>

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

} // namespace

QString FileDialogs::getOpenFileName(QWidget* parent, const QString& caption, const QString& filter)
{
    if (answering)
        return nextAnswer(caption, QString(), filter).value(0);
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QString FileDialogs::getSaveFileName(QWidget* parent, const QString& caption, const QString& path,
                                     const QString& filter)
{
    if (answering)
        return nextAnswer(caption, path, filter).value(0);
    return QFileDialog::getSaveFileName(parent, caption, path, filter);
}

QStringList FileDialogs::getOpenFileNames(QWidget* parent, const QString& caption, const QString& filter)
{
    if (answering)
        return nextAnswer(caption, QString(), filter);
    QFileDialog dialog(parent, caption, QString(), filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

void FileDialogs::setNextAnswers(const QList<QStringList>& next)
{
    answering = true;
    answers = next;
    asked.clear();
}

QList<FileDialogs::Question> FileDialogs::questions()
{
    return asked;
}
