/*
 * Runs every read and write of the program's SQLite database on Qt's default connection. Writes go
 * through exec and execBound, which refuse while holdWrites has set writesHeldNow, and logFailure
 * stays silent for writes refused that way. Tables that a fresh or older database lacks are made
 * on demand by writeCreatingTable, and the binding columns by ensureOutputColumns.
 * lockHeldElsewhere probes with a zero busy timeout and restores the normal timeout only when it
 * finds no lock, so after a lock is found later statements fail at once until a probe finds none.
 */
#include "store/profilestore.h"

#include "store/statements.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

namespace store
{
namespace
{

// How long a statement waits for a lock another program holds for a moment.
constexpr int kBusyTimeoutMs = 1000;

// Set only by holdWrites. exec and execBound check it, and activateProfile and bindOutput also
// check it directly, before any statement runs.
bool writesHeldNow = false;

// Runs a write (or a table's creation).
bool exec(const QString& statement)
{
    if (writesHeldNow)
        return false;
    // A QSqlQuery made without a database runs on the default connection.
    QSqlQuery query;
    return query.exec(statement);
}

// Prepares a write and binds the values in order.
bool execBound(const char* statement, const QVariantList& values)
{
    if (writesHeldNow)
        return false;
    QSqlQuery query;
    if (!query.prepare(QString::fromLatin1(statement)))
        return false;
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query.exec();
}

// Logs the caller's fixed line only for a write that was actually tried and failed.
void logFailure(bool ok, const char* line)
{
    if (!ok && !writesHeldNow) // held writes were not tried: the user has been told why
        qDebug("%s", line);
}

QString withId(const char* statement, int id)
{
    return QString::fromLatin1(statement) + QString::number(id);
}

// Empty strings stay empty strings in the database, never NULL.
QVariant text(const QString& s)
{
    // For example, QString() is bound as "", so the column gets an empty text; any other string is
    // bound as itself.
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

} // namespace

Location databaseLocation(const QString& appDir)
{
    // config/ beside the program is preferred. An existing file there is used even when read-only;
    // a missing one is chosen only when the folder exists and is writable, since opening creates
    // the file but not the folder.
    const QString beside = appDir + QStringLiteral("/config");
    const QFileInfo folder(beside);
    const QFileInfo file(beside + QStringLiteral("/db.sqlite"));
    if (file.exists() || (folder.isDir() && folder.isWritable())) {
        // SQLite writes its journal beside the file, so the folder must be writable too.
        const Access access = file.exists() && !file.isWritable() ? Access::ReadOnlyFile
                              : !folder.isWritable()              ? Access::ReadOnlyFolder
                                                                  : Access::Writable;
        return {file.filePath(), access};
    }
    // When Qt gives no data location, the path beside the program is returned as Writable.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty())
        return {file.filePath(), Access::Writable};
    QDir().mkpath(data);
    const QFileInfo fallback(data + QStringLiteral("/db.sqlite"));
    // A fallback file that does not exist yet counts as Writable even when its folder is not;
    // ReadOnlyFolder is given only for an existing file.
    const Access access = fallback.exists() && !fallback.isWritable()          ? Access::ReadOnlyFile
                          : fallback.exists() && !QFileInfo(data).isWritable() ? Access::ReadOnlyFolder
                                                                               : Access::Writable;
    return {fallback.filePath(), access};
}

QString databaseFile(const QString& appDir)
{
    return databaseLocation(appDir).file;
}

bool open(QSqlDatabase& db, const QString& file, bool readOnly)
{
    db.setDatabaseName(file);
    // The busy timeout is always set, and the read-only option is added after a ';' only on
    // request.
    QString options = QString::fromLatin1(sql::kBusyTimeoutOption) + QString::number(kBusyTimeoutMs);
    if (readOnly)
        options += QLatin1Char(';') + QString::fromLatin1(sql::kReadOnlyOption);
    db.setConnectOptions(options);
    return db.open();
}

namespace
{

enum class Lock { None, Read, Write };

// Reads SQLite's own result code, as text, from the last error.
bool busy(const QSqlQuery& query)
{
    const QString code = query.lastError().nativeErrorCode();
    return code == QLatin1String("5") || code == QLatin1String("6"); // BUSY, LOCKED
}

// The lock another program holds. While it holds one, statements give up at once instead of waiting.
Lock lockHeldElsewhere()
{
    QSqlQuery query;
    // A zero timeout makes the probes below fail at once instead of waiting kBusyTimeoutMs on a
    // lock.
    query.exec(QString::fromLatin1(sql::kSetBusyTimeout) + '0');
    Lock lock = Lock::None;
    // Only the busy and locked codes count as a lock; any other error gives None.
    if (!query.exec(QString::fromLatin1(sql::kProbeLock))) {
        if (busy(query))
            lock = Lock::Read;
    } else if (!query.exec(QString::fromLatin1(sql::kProbeWriteLock))) {
        // Taking the write lock writes nothing; it fails at once while another program writes.
        if (busy(query))
            lock = Lock::Write;
    } else {
        // Both probes passed, so what they began is ended before returning.
        query.exec(QString::fromLatin1(sql::kEndProbe));
    }
    // Only when no lock was found does the normal timeout come back; after a lock is found the
    // zero timeout stays in force.
    if (lock == Lock::None)
        query.exec(QString::fromLatin1(sql::kSetBusyTimeout) + QString::number(kBusyTimeoutMs));
    return lock;
}

} // namespace

Condition inspect(QString* what)
{
    // A read lock ends the inspection here, before the integrity check.
    const Lock lock = lockHeldElsewhere();
    if (lock == Lock::Read)
        return Condition::Locked;
    QSqlQuery query;
    query.setForwardOnly(true);
    QString damage;
    // An error other than the two codes below is not reported as damage, so the result is Usable
    // or WriteLocked.
    if (!query.exec(QString::fromLatin1(sql::kCheckIntegrity))) {
        const QString code = query.lastError().nativeErrorCode();
        if (code == QLatin1String("11") || code == QLatin1String("26")) // CORRUPT, NOTADB
            damage = query.lastError().databaseText();
    } else if (query.next() && query.value(0).toString() != QLatin1String("ok")) {
        // Only the first line of the check's first row goes into what.
        damage = query.value(0).toString().section(QLatin1Char('\n'), 0, 0);
    }
    if (!damage.isEmpty()) {
        if (what)
            *what = damage;
        return Condition::Damaged;
    }
    // Damage is checked before the write lock, so a damaged database counts as Damaged even while
    // another program writes it.
    return lock == Lock::Write ? Condition::WriteLocked : Condition::Usable;
}

bool lockedElsewhere()
{
    return lockHeldElsewhere() != Lock::None;
}

void holdWrites(bool held)
{
    writesHeldNow = held;
}

bool writesHeld()
{
    return writesHeldNow;
}

namespace
{

// The line a failed profile insert writes: none while there is no profiles table yet, as on the first
// add ever, when the table is made and the insert repeated.
const char* insertFailedLine()
{
    // The table list is checked on each call, so the same failed insert logs or stays silent
    // according to whether profiles exists at that moment.
    return QSqlDatabase::database().tables().contains(QStringLiteral("profiles"))
               ? "failed to insert new profile"
               : nullptr;
}

} // namespace

bool writeCreatingTable(const std::function<bool()>& write, const char* failedLine, const char* createTable,
                        const std::function<bool()>& retry, const char* retryFailedLine)
{
    if (write())
        return true;
    if (failedLine && !writesHeldNow)
        qDebug("%s", failedLine);
    // CREATE goes through exec too, so while writes are held it fails and retry never runs.
    if (!exec(QString::fromLatin1(createTable)))
        return false;
    const bool done = retry();
    logFailure(done, retryFailedLine);
    return done;
}

Options readOptions()
{
    Options options;
    QSqlQuery query;
    // Only the first row is read; a missing table or a table with no rows leaves the defaults.
    if (query.exec(QString::fromLatin1(sql::kSelectOptions)) && query.next()) {
        options.lang = query.value(0).toString();
        options.en = query.value(1).toInt();
    }
    return options;
}

bool storeEnabled(int checkState)
{
    const QString state = QString::number(checkState);
    // When the update fails, for instance because there is no options table, the table is created
    // and a row inserted. Only a number is spliced into the statement text; the language code
    // below is bound instead.
    return writeCreatingTable([&] { return exec(sql::kUpdateEnabled + state); }, nullptr, sql::kCreateOptions,
                              [&] { return exec(sql::kInsertOptionsEnabled + state + ')'); },
                              "failed to update lang settings");
}

void storeLanguage(const QString& code)
{
    writeCreatingTable([&] { return execBound(sql::kUpdateLanguage, {code}); }, nullptr, sql::kCreateOptions,
                       [&] { return execBound(sql::kInsertOptionsLanguage, {code}); },
                       "failed to update lang settings");
}

QVector<ProfileRow> profilesByName()
{
    QVector<ProfileRow> rows;
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!query.exec(QString::fromLatin1(sql::kSelectProfilesByName)))
        return rows;
    while (query.next()) {
        QString name = query.value(2).toString();
        // For example, a name of 1500 UTF-16 units keeps 1024, or 1023 when unit 1024 opens a
        // surrogate pair, and then gets "…".
        if (name.size() > kShownNameLength) {
            // Cut between characters, never inside a surrogate pair.
            const bool pairEnd = name.at(kShownNameLength - 1).isHighSurrogate();
            name.truncate(kShownNameLength - (pairEnd ? 1 : 0));
            name += QChar(0x2026);
        }
        // Columns are taken by position into id, type, name, exe and eq.
        rows.append({query.value(0).toInt(), query.value(1).toInt(), name, query.value(3).toString(),
                     query.value(4).toString()});
    }
    return rows;
}

QString profileName(int id)
{
    QSqlQuery query;
    query.setForwardOnly(true);
    if (query.prepare(QString::fromLatin1(sql::kSelectProfileName))) {
        query.addBindValue(id);
        if (query.exec() && query.next())
            return query.value(0).toString();
    }
    return QString();
}

QVector<ProfileRow> profilesForEngine(bool* ok)
{
    QVector<ProfileRow> rows;
    QSqlQuery query;
    query.setForwardOnly(true);
    const bool done = query.exec(QString::fromLatin1(sql::kSelectProfilesForEngine));
    if (ok)
        *ok = done;
    // When the query fails, the loop never runs, and an empty list comes back with ok false.
    while (done && query.next())
        rows.append(
            {0, query.value(0).toInt(), QString(), query.value(1).toString(), query.value(2).toString()});
    return rows;
}

int addProfile(const QString& name, const QString& exe)
{
    // The write's own result is ignored; success is judged by the id lookup below.
    writeCreatingTable(
        [&] {
            return execBound(sql::kInsertProfile, {text(name), text(exe)});
        },
        insertFailedLine(), sql::kCreateProfiles,
        [&] {
            return execBound(sql::kInsertFirstProfile, {text(name), text(exe)});
        },
        "failed to insert after create new profile");
    QSqlQuery query;
    if (query.prepare(QString::fromLatin1(sql::kSelectProfileIdByName))) {
        // The id is looked up by the full name just written; when several profiles share that
        // name, the first row returned is used.
        query.addBindValue(name);
        if (query.exec() && query.next())
            return query.value(QStringLiteral("id")).toInt();
    }
    return -1;
}

bool importProfile(const QString& name, const QString& exe, const QString& eq)
{
    const QVariantList values{text(name), text(exe), text(eq)};
    // The same insert serves as both write and retry, unlike addProfile, which uses a different
    // statement after creating the table.
    const auto insert = [&] { return execBound(sql::kInsertImportedProfile, values); };
    return writeCreatingTable(insert, insertFailedLine(), sql::kCreateProfiles, insert,
                              "failed to insert after create new profile");
}

void renameProfile(int id, const QString& name)
{
    logFailure(execBound(sql::kUpdateProfileName, {text(name), id}), "failed to update profile name");
}

void setProfileExe(int id, const QString& exe)
{
    logFailure(execBound(sql::kUpdateProfileExe, {text(exe), id}), "failed to update profile exe");
}

void deleteProfile(int id)
{
    const bool deleted = exec(withId(sql::kDeleteProfile, id));
    logFailure(deleted, "failed to delete profile");
    // The fallback is forgotten only once the profile row is gone, so a failed delete keeps both.
    if (deleted)
        exec(withId(sql::kForgetFallback, id)); // fails quietly where no output was ever followed
}

void resetProfile(int id)
{
    logFailure(exec(withId(sql::kResetProfile, id)), "failed to reset profile");
}

void storeLevels(int id, const QString& eq)
{
    logFailure(execBound(sql::kUpdateProfileEq, {text(eq), id}), "failed to update profile");
}

bool activateProfile(int id)
{
    QSqlDatabase db = QSqlDatabase::database();
    // Checked before the transaction begins, so a held database gets no BEGIN either.
    if (writesHeldNow)
        return false;
    if (!db.transaction()) {
        qDebug("failed to update profile data 1");
        return false;
    }
    // Both statements run even when the first fails, so each failure is logged; the commit is
    // tried only when both succeeded.
    const bool cleared = exec(withId(sql::kDeactivateProfiles, id));
    logFailure(cleared, "failed to update profile data 1");
    const bool set = exec(withId(sql::kActivateProfile, id));
    logFailure(set, "failed to update profile data 2");
    if (cleared && set && db.commit())
        return true;
    // Also reached when the commit itself failed.
    db.rollback();
    return false;
}

namespace
{

// Adds the binding columns a database made by an earlier program lacks; true when both are there.
bool ensureOutputColumns()
{
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!query.exec(QString::fromLatin1(sql::kProfileColumns)))
        return false;
    bool output = false;
    bool outputName = false;
    // Each row's second value is read as a column name, and both names are looked for across all
    // rows.
    while (query.next()) {
        const QString column = query.value(1).toString();
        output = output || column == QLatin1String("output");
        outputName = outputName || column == QLatin1String("output_name");
    }
    // Ends this read before any column is added on the same connection.
    query.finish();
    if (!output && !exec(QString::fromLatin1(sql::kAddOutputColumn)))
        return false;
    if (!outputName && !exec(QString::fromLatin1(sql::kAddOutputNameColumn)))
        return false;
    return true;
}

} // namespace

QVector<OutputBinding> outputBindings()
{
    QVector<OutputBinding> bindings;
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!query.exec(QString::fromLatin1(sql::kSelectOutputBindings)))
        return bindings; // no such columns yet: nothing is bound
    while (query.next())
        bindings.append({query.value(0).toInt(), query.value(1).toString(), query.value(2).toString()});
    return bindings;
}

bool bindOutput(int id, const QString& output, const QString& outputName)
{
    if (writesHeldNow)
        return false;
    // An unbind with no binding anywhere writes nothing, so the columns are not added just to
    // store NULL.
    if (output.isEmpty() && outputBindings().isEmpty())
        return true; // nothing to unbind: an earlier program's database stays as it was
    bool done = ensureOutputColumns();
    if (done && !output.isEmpty()) {
        QSqlQuery holder;
        holder.setForwardOnly(true);
        // Looks for another profile, with id excluded, that already follows output; any row found
        // makes done false, so the binding is refused.
        done = holder.prepare(QString::fromLatin1(sql::kSelectOutputHolder));
        if (done) {
            holder.addBindValue(output);
            holder.addBindValue(id);
            done = holder.exec() && !holder.next();
        }
    }
    if (done)
        done = execBound(sql::kUpdateProfileOutput,
                         {output.isEmpty() ? QVariant(QVariant::String) : QVariant(output),
                          output.isEmpty() ? QVariant(QVariant::String) : text(outputName), id});
    logFailure(done, "failed to update profile output");
    return done;
}

OutputState readOutputState()
{
    OutputState state;
    QSqlQuery query;
    query.setForwardOnly(true);
    if (query.exec(QString::fromLatin1(sql::kSelectOutputState)) && query.next()) {
        // A NULL fallback reads as -1, matching storeOutputState, which writes -1 as NULL.
        state.fallback = query.value(0).isNull() ? -1 : query.value(0).toInt();
        state.lastOutput = query.value(1).toString();
    }
    return state;
}

void storeOutputState(const OutputState& state)
{
    // The two statements run in order, and the store runs only when the creation statement
    // succeeded.
    const bool done = exec(QString::fromLatin1(sql::kCreateOutputState)) &&
                      execBound(sql::kStoreOutputState,
                                {state.fallback < 0 ? QVariant(QVariant::Int) : QVariant(state.fallback),
                                 text(state.lastOutput)});
    logFailure(done, "failed to update output state");
}

} // namespace store
