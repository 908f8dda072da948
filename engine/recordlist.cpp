/*
 * Turns profile rows, or one neutral profile, into a linked list of zero-filled records for the
 * engine, each its own heap allocation, and frees such a list by walking next.
 */
#include "engine/recordlist.h"

#include "store/eqtext.h"

#include <algorithm>
#include <cstring>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace records
{
namespace
{

ProfileRecord* makeRecord(bool active, const QString& exe, const eqtext::Levels& levels)
{
    auto* record = new ProfileRecord(); // value-initialised: every byte zero
    record->active = active ? 1 : 0;
    // At most 1023 units are copied, so the last exe_path unit keeps its zero and ends the string.
    const int units = std::min<int>(exe.size(), kExePathUnits - 1);
    std::memcpy(record->exe_path, exe.utf16(), units * sizeof(char16_t));
    std::copy(levels.begin(), levels.end(), record->levels);
    return record;
}

} // namespace

ProfileRecord* build(const QVector<store::ProfileRow>& rows)
{
    ProfileRecord* head = nullptr;
    // tail points at the pointer the next record goes into: head first, then the previous record's
    // next.
    ProfileRecord** tail = &head;
    for (const store::ProfileRow& row : rows) {
        *tail = makeRecord(row.type > 0, row.exe, eqtext::toLevels(row.eq));
        tail = &(*tail)->next;
    }
    return head;
}

ProfileRecord* flat()
{
    eqtext::Levels neutral;
    neutral.fill(eqtext::kNeutral);
    return makeRecord(true, QString(), neutral);
}

void free(ProfileRecord* head)
{
    while (head) {
        ProfileRecord* next = head->next;
        delete head;
        head = next;
    }
}

void keepHeapForLists()
{
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

} // namespace records
