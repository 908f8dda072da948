#include "profiles/filedialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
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

// The suffixes of a filter's file types: "eqp" and "txt" of "Profiles (*.eqp);;Preset (*.txt)".
QStringList suffixesOf(const QString& filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    QStringList suffixes;
    for (QRegularExpressionMatchIterator it = pattern.globalMatch(filter); it.hasNext();)
        suffixes << it.next().captured(1);
    return suffixes;
}

// The name with ".<suffix>" at its end, unless it already ends in one of the file types' suffixes. Qt
// adds its default suffix only to a name without any dot, and would save "Mix 2.0" as such.
QString withSuffix(const QString& name, const QString& suffix, const QStringList& types)
{
    for (const QString& type : types)
        if (name.endsWith(QLatin1Char('.') + type, Qt::CaseInsensitive))
            return name;
    return name + QLatin1Char('.') + suffix;
}

// A save chooser whose file names always end in the suffix of one of its file types, however many dots
// they hold: the suffix of the type picked, unless the name has one of them. The suffix is added to
// the typed name before the chooser looks at it, so that it asks before replacing a file of the name
// with the suffix.
class SaveDialog : public QFileDialog
{
public:
    SaveDialog(const QString& caption, const QString& path, const QString& filter, const QString& suffix)
        : QFileDialog(nullptr, caption, path, filter), types(suffixesOf(filter))
    {
        setAcceptMode(QFileDialog::AcceptSave);
        setDefaultSuffix(suffix);
        connect(this, &QFileDialog::filterSelected, this, [this](const QString& chosen) {
            const QStringList picked = suffixesOf(chosen);
            if (!picked.isEmpty())
                setDefaultSuffix(picked.first());
        });
    }

    QString suffix() const { return defaultSuffix(); }

    void accept() override
    {
        // The chooser's own file name field.
        if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            const QString typed = edit->text();
            if (!typed.isEmpty() && !QFileInfo(directory(), typed).isDir())
                edit->setText(withSuffix(typed, suffix(), types));
        }
        QFileDialog::accept();
    }

private:
    QStringList types;
};

} // namespace

QString FileDialogs::getOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                     const QString& filter)
{
    if (answering)
        return nextAnswer(caption, folder, filter).value(0);
    QFileDialog dialog(nullptr, caption, folder, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return choose(dialog, parent).value(0);
}

QString FileDialogs::getSaveFileName(QWidget* parent, const QString& caption, const QString& path,
                                     const QString& filter, const QString& suffix)
{
    if (answering) {
        const QString answer = nextAnswer(caption, path, filter).value(0);
        return answer.isEmpty() ? answer : withSuffix(answer, suffix, suffixesOf(filter));
    }
    SaveDialog dialog(caption, path, filter, suffix);
    const QString chosen = choose(dialog, parent).value(0);
    // A chooser of the desktop's own may not have asked us.
    return chosen.isEmpty() ? chosen : withSuffix(chosen, dialog.suffix(), suffixesOf(filter));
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

QString FileDialogs::programsFolder()
{
#ifdef Q_OS_WIN
    const QString folder = QDir::fromNativeSeparators(qEnvironmentVariable("ProgramFiles"));
    return folder.isEmpty() ? QStringLiteral("C:/Program Files") : folder;
#else
    return QStringLiteral("/usr/bin");
#endif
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
