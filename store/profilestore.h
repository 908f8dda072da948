// The program's database: the options row and the profiles, on Qt SQL's default connection. Every
// failure is written to the debug log with its fixed line and the caller carries on.
#pragma once

#include <QString>
#include <QVector>

class QSqlDatabase;

#include <functional>

namespace store
{

// The database file: config/db.sqlite beside the program while that folder (and the file, when
// there is one) can be written; otherwise db.sqlite in the user's data folder, which is created when
// missing (a program installed where its users cannot write). Opening it creates the file, never
// the folder config/.
QString databaseFile(const QString& appDir);

// Opens db on file with the program's connect options.
bool open(QSqlDatabase& db, const QString& file);

// True when another program holds the database locked, so that reading it would have to wait.
// Answers at once; while the answer is true every statement fails at once instead of waiting.
bool lockedElsewhere();

// While held, every write is skipped and fails: nothing is written over a database that could not be
// read.
void holdWrites(bool held);

// Writing to a table that may not exist yet: run write; when it fails, log failedLine (if any), create
// the table and, only when that succeeds, run retry, logging retryFailedLine when it fails too.
// A failing CREATE (the table exists, the write failed for another reason) ends the attempt quietly.
// True when the write (or its retry) succeeded.
bool writeCreatingTable(const std::function<bool()>& write, const char* failedLine, const char* createTable,
                        const std::function<bool()>& retry, const char* retryFailedLine);

struct Options {
    QString lang = QStringLiteral("rus");
    int en = 1;
};

// The first options row, or the defaults ("rus", on) when there is none or it cannot be read.
Options readOptions();
// True when stored.
bool storeEnabled(int checkState);
void storeLanguage(const QString& code);

struct ProfileRow {
    int id = 0;
    int type = 0;
    QString name;
    QString exe;
    QString eq;
};

// All profiles by name without regard to case; empty when the query fails.
QVector<ProfileRow> profilesByName();

// All profiles in the database's own order (ascending id), with type, exe and eq only; ok is false
// when the query fails.
QVector<ProfileRow> profilesForEngine(bool* ok = nullptr);

// Creates a profile (type 0; when the table had to be created first, type 1) and returns its id as
// looked up by name, or -1.
int addProfile(const QString& name, const QString& exe);
// True when stored.
bool importProfile(const QString& name, const QString& exe, const QString& eq);
void renameProfile(int id, const QString& name);
void setProfileExe(int id, const QString& exe);
void deleteProfile(int id);
void resetProfile(int id);
void storeLevels(int id, const QString& eq);
// Moves the applied mark to the profile with id in one transaction: when any step fails, the profile
// applied before keeps its mark (and the result is false).
bool activateProfile(int id);

} // namespace store
