// The program's database: the options row and the profiles, on Qt SQL's default connection. Every
// failure is written to the debug log with its fixed line and the caller carries on.
#pragma once

#include <QString>
#include <QVector>

class QSqlDatabase;

#include <functional>

namespace store
{

// Whether the program may write its database file, and when not, why.
enum class Access {
    Writable,
    ReadOnlyFile,   // the file itself is read-only
    ReadOnlyFolder, // its folder is read-only, so SQLite cannot keep its journal beside it
};

struct Location {
    QString file;
    Access access = Access::Writable;
};

// The database file: config/db.sqlite beside the program. A file there that cannot be written (it
// or its folder is read-only) is still the user's and is used read-only. Without a file there, when
// the folder config/ is missing or read-only (a program installed where its users cannot write),
// db.sqlite in the user's data folder, which is created when missing. Opening the file creates it,
// never the folder config/.
Location databaseLocation(const QString& appDir);
QString databaseFile(const QString& appDir); // databaseLocation(appDir).file

// Opens db on file with the program's connect options; read-only when asked, so that nothing, not
// even a journal, is ever written there.
bool open(QSqlDatabase& db, const QString& file, bool readOnly = false);

// What stands in the way of using the opened database, found at once (no statement waits for a lock).
enum class Condition {
    Usable,
    Locked,      // another program holds it locked: it cannot even be read
    WriteLocked, // another program is writing it (BEGIN IMMEDIATE): it can be read, not written
    Damaged,     // it is not a database, or a damaged one
};

// Looks at the opened database. For a damaged one, what tells what is wrong, in SQLite's words.
Condition inspect(QString* what = nullptr);

// True when another program holds the database locked, for reading or for writing, so that using it
// would have to wait. Answers at once; while the answer is true every statement fails at once instead
// of waiting.
bool lockedElsewhere();

// While held, every write is skipped and fails: nothing is written over a database that could not be
// read, that another program is writing, or that cannot be written.
void holdWrites(bool held);
bool writesHeld();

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

// Names longer than this are read and shown cut to this many characters followed by "…": they are
// elided wherever they are shown, so a name of megabytes never needs to be read, laid out or drawn whole.
constexpr int kShownNameLength = 1024;

// All profiles by name without regard to case, names cut as above; empty when the query fails.
QVector<ProfileRow> profilesByName();

// The whole name of the profile with id; a null text when there is none.
QString profileName(int id);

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

// A profile that follows an output: applied whenever the engine starts playing on that output.
struct OutputBinding {
    int id = 0;         // the profile
    QString output;     // the output's id as the engine reports it, compared whole
    QString outputName; // its description when it was bound, shown while it is not there
};

// Every bound profile by ascending id; empty when there is none or the database predates bindings.
QVector<OutputBinding> outputBindings();
// Binds the profile with id to output (an empty output unbinds it), adding the columns the first
// time. False when it could not be stored, or when another profile follows that output already:
// an output is followed by one profile at most.
bool bindOutput(int id, const QString& output, const QString& outputName);

// What outlives the program: the output in use when it was last looked at, and the profile applied the
// last time an output that no profile follows was in use (-1 for none).
struct OutputState {
    int fallback = -1;
    QString lastOutput;
};
OutputState readOutputState();
void storeOutputState(const OutputState& state);

} // namespace store
