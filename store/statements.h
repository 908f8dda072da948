// Every statement the program runs against its database, in one place. Values that come from the
// user or from files (names, paths, eq texts, language codes) are always bound parameters; only ids
// and check states that the program computes itself are appended to a statement's text.
#pragma once

namespace sql
{

// options: one row, the interface language and the equalizer switch.
inline constexpr char kSelectOptions[] = "SELECT lang,en FROM options";
inline constexpr char kUpdateEnabled[] = "UPDATE options set en="; // + check state
inline constexpr char kCreateOptions[] = "CREATE TABLE options(lang TEXT, en INT)";
inline constexpr char kInsertOptionsEnabled[] = "INSERT INTO options(lang,en) VALUES('rus',"; // + state + ")"
inline constexpr char kUpdateLanguage[] = "UPDATE options set lang=?";
inline constexpr char kInsertOptionsLanguage[] = "INSERT INTO options(lang,en) VALUES(?,1)";

// profiles: one row per profile; type 1 marks the applied one.
// Names are read, and sorted, only as far as they can be shown: the first 1025 characters tell whether
// there are more than 1024.
inline constexpr char kSelectProfilesByName[] =
    "SELECT id,type,substr(name,1,1025) AS shown,exe,eq FROM profiles "
    "ORDER BY shown COLLATE NOCASE ASC";
inline constexpr char kSelectProfileName[] = "SELECT name FROM profiles WHERE id=?";
inline constexpr char kSelectProfilesForEngine[] = "SELECT type,exe,eq FROM profiles";
inline constexpr char kCreateProfiles[] =
    "CREATE TABLE profiles(id INTEGER PRIMARY KEY NOT NULL, name TEXT, exe TEXT, type INT, eq TEXT)";
inline constexpr char kInsertProfile[] = "INSERT INTO profiles(name,exe,type) VALUES(?,?,0)";
inline constexpr char kInsertFirstProfile[] = "INSERT INTO profiles(name,exe,type) VALUES(?,?,1)";
inline constexpr char kSelectProfileIdByName[] = "SELECT id FROM profiles WHERE name=?";
inline constexpr char kInsertImportedProfile[] = "INSERT INTO profiles(name,exe,type,eq) VALUES(?,?,0,?)";
inline constexpr char kUpdateProfileName[] = "UPDATE profiles SET name=? WHERE id=?";
inline constexpr char kUpdateProfileExe[] = "UPDATE profiles SET exe=? WHERE id=?";
inline constexpr char kDeleteProfile[] = "DELETE FROM profiles WHERE id="; // + id
inline constexpr char kResetProfile[] =
    "UPDATE profiles SET eq='12,12,12,12,12,12,12,12,12,12,12' WHERE id="; // + id
inline constexpr char kUpdateProfileEq[] = "UPDATE profiles SET eq=? WHERE id=?";
// A row that already holds its mark is not written again (a row with a long name is costly to rewrite).
inline constexpr char kDeactivateProfiles[] = "UPDATE profiles SET type=0 WHERE type=1 AND id<>";    // + id
inline constexpr char kActivateProfile[] = "UPDATE profiles SET type=1 WHERE type IS NOT 1 AND id="; // + id

// The output a profile follows (its id as the engine gives it, and its description for when it is not
// there): two columns an earlier program did not make, added to the table when a profile is first bound.
// An earlier program reads such a profile as a standard one.
inline constexpr char kProfileColumns[] = "PRAGMA table_info(profiles)";
inline constexpr char kAddOutputColumn[] = "ALTER TABLE profiles ADD COLUMN output TEXT";
inline constexpr char kAddOutputNameColumn[] = "ALTER TABLE profiles ADD COLUMN output_name TEXT";
inline constexpr char kSelectOutputBindings[] =
    "SELECT id,output,output_name FROM profiles WHERE output IS NOT NULL AND output<>'' ORDER BY id";
inline constexpr char kSelectOutputHolder[] = "SELECT id FROM profiles WHERE output=? AND id<>?";
inline constexpr char kUpdateProfileOutput[] = "UPDATE profiles SET output=?,output_name=? WHERE id=?";

// output_state: one row, the output last in use and the profile to bring back on an output that no
// profile follows.
inline constexpr char kCreateOutputState[] = "CREATE TABLE IF NOT EXISTS output_state(id INTEGER PRIMARY KEY "
                                             "NOT NULL, fallback INT, last_output TEXT)";
inline constexpr char kSelectOutputState[] = "SELECT fallback,last_output FROM output_state WHERE id=1";
inline constexpr char kStoreOutputState[] =
    "INSERT OR REPLACE INTO output_state(id,fallback,last_output) VALUES(1,?,?)";
// A deleted profile does not come back, nor a later one that is given its id.
inline constexpr char kForgetFallback[] = "UPDATE output_state SET fallback=NULL WHERE fallback="; // + id

// The connection: how long a statement waits for another program's lock, a read that needs the
// database's shared lock to answer, and the file opened for reading only.
inline constexpr char kBusyTimeoutOption[] = "QSQLITE_BUSY_TIMEOUT="; // + milliseconds
inline constexpr char kSetBusyTimeout[] = "PRAGMA busy_timeout=";     // + milliseconds
inline constexpr char kProbeLock[] = "SELECT count(*) FROM sqlite_master";
// Takes the write lock and lets it go again: fails at once while another program writes.
inline constexpr char kProbeWriteLock[] = "BEGIN IMMEDIATE";
inline constexpr char kEndProbe[] = "ROLLBACK";
// The first fault found in the file's structure, or "ok".
inline constexpr char kCheckIntegrity[] = "PRAGMA quick_check(1)";
inline constexpr char kReadOnlyOption[] = "QSQLITE_OPEN_READONLY";

} // namespace sql
