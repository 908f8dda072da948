// The file choosers the program opens. Tests hand them their answers in advance, so that no real
// file dialog ever opens under a test that does not ask for one.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

class FileDialogs
{
public:
    // One existing file of folder (or any other the user goes to), or empty text when cancelled.
    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                   const QString& filter);
    // A file to write, starting from path (a folder and a suggested file name); empty text when
    // cancelled. A chosen name that does not end in the suffix of one of filter's file types (also when
    // it holds other dots) gets ".<suffix>", or the suffix of the file type the user picked from filter
    // (the chooser then asks before it replaces a file of that name).
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& path,
                                   const QString& filter, const QString& suffix);
    // Several existing files of folder in the order the chooser returns them; empty when cancelled.
    static QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& folder,
                                        const QString& filter);

    // Where the programs of the system are installed: /usr/bin, or on Windows the Program Files folder.
    static QString programsFolder();

    // For tests: from now on every chooser takes the next of these answers instead of opening (one
    // path for the single-file choosers, any number for getOpenFileNames; an empty answer, or none
    // left, is a cancel). Each question asked is kept for questions().
    static void setNextAnswers(const QList<QStringList>& answers);
    // For tests: from now on the real choosers open again.
    static void openRealDialogs();

    struct Question {
        QString caption;
        QString path;
        QString filter;
    };
    static QList<Question> questions();
};
