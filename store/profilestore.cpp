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

bool writesHeld = false;

// Runs a write (or a table's creation).
bool exec(const QString& statement)
{
    if (writesHeld)
        return false;
    QSqlQuery query;
    return query.exec(statement);
}

// Prepares a write and binds the values in order.
bool execBound(const char* statement, const QVariantList& values)
{
    if (writesHeld)
        return false;
    QSqlQuery query;
    if (!query.prepare(QString::fromLatin1(statement)))
        return false;
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query.exec();
}

void logFailure(bool ok, const char* line)
{
    if (!ok)
        qDebug("%s", line);
}

QString withId(const char* statement, int id)
{
    return QString::fromLatin1(statement) + QString::number(id);
}

// Empty strings stay empty strings in the database, never NULL.
QVariant text(const QString& s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

} // namespace

QString databaseFile(const QString& appDir)
{
    const QString beside = appDir + QStringLiteral("/config");
    const QFileInfo folder(beside);
    const QFileInfo file(beside + QStringLiteral("/db.sqlite"));
    // SQLite writes its journal beside the file, so the folder must be writable too.
    if (folder.isDir() && folder.isWritable() && (!file.exists() || file.isWritable()))
        return file.filePath();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty())
        return file.filePath();
    QDir().mkpath(data);
    return data + QStringLiteral("/db.sqlite");
}

bool open(QSqlDatabase& db, const QString& file)
{
    db.setDatabaseName(file);
    db.setConnectOptions(QString::fromLatin1(sql::kBusyTimeoutOption) + QString::number(kBusyTimeoutMs));
    return db.open();
}

bool lockedElsewhere()
{
    QSqlQuery query;
    query.exec(QString::fromLatin1(sql::kSetBusyTimeout) + '0');
    const bool read = query.exec(QString::fromLatin1(sql::kProbeLock));
    const QString code = query.lastError().nativeErrorCode();
    const bool locked = !read && (code == QLatin1String("5") || code == QLatin1String("6")); // BUSY, LOCKED
    if (!locked)
        query.exec(QString::fromLatin1(sql::kSetBusyTimeout) + QString::number(kBusyTimeoutMs));
    return locked;
}

void holdWrites(bool held)
{
    writesHeld = held;
}

bool writeCreatingTable(const std::function<bool()>& write, const char* failedLine, const char* createTable,
                        const std::function<bool()>& retry, const char* retryFailedLine)
{
    if (write())
        return true;
    if (failedLine)
        qDebug("%s", failedLine);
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
    if (query.exec(QString::fromLatin1(sql::kSelectOptions)) && query.next()) {
        options.lang = query.value(0).toString();
        options.en = query.value(1).toInt();
    }
    return options;
}

bool storeEnabled(int checkState)
{
    const QString state = QString::number(checkState);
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
    while (query.next())
        rows.append({query.value(0).toInt(), query.value(1).toInt(), query.value(2).toString(),
                     query.value(3).toString(), query.value(4).toString()});
    return rows;
}

QVector<ProfileRow> profilesForEngine(bool* ok)
{
    QVector<ProfileRow> rows;
    QSqlQuery query;
    query.setForwardOnly(true);
    const bool done = query.exec(QString::fromLatin1(sql::kSelectProfilesForEngine));
    if (ok)
        *ok = done;
    while (done && query.next())
        rows.append(
            {0, query.value(0).toInt(), QString(), query.value(1).toString(), query.value(2).toString()});
    return rows;
}

int addProfile(const QString& name, const QString& exe)
{
    writeCreatingTable(
        [&] {
            return execBound(sql::kInsertProfile, {text(name), text(exe)});
        },
        "failed to insert new profile", sql::kCreateProfiles,
        [&] {
            return execBound(sql::kInsertFirstProfile, {text(name), text(exe)});
        },
        "failed to insert after create new profile");
    QSqlQuery query;
    if (query.prepare(QString::fromLatin1(sql::kSelectProfileIdByName))) {
        query.addBindValue(name);
        if (query.exec() && query.next())
            return query.value(QStringLiteral("id")).toInt();
    }
    return -1;
}

bool importProfile(const QString& name, const QString& exe, const QString& eq)
{
    const QVariantList values{text(name), text(exe), text(eq)};
    const auto insert = [&] { return execBound(sql::kInsertImportedProfile, values); };
    return writeCreatingTable(insert, "failed to insert new profile", sql::kCreateProfiles, insert,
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
    logFailure(exec(withId(sql::kDeleteProfile, id)), "failed to delete profile");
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
    if (writesHeld || !db.transaction()) {
        qDebug("failed to update profile data 1");
        return false;
    }
    const bool cleared = exec(QString::fromLatin1(sql::kDeactivateProfiles));
    logFailure(cleared, "failed to update profile data 1");
    const bool set = exec(withId(sql::kActivateProfile, id));
    logFailure(set, "failed to update profile data 2");
    if (cleared && set && db.commit())
        return true;
    db.rollback();
    return false;
}

} // namespace store
