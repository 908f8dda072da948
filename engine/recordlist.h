// The list of profile records handed to the engine library: one record per profile, each allocated
// on its own and linked through `next`.
#pragma once

#include "engine_api.h"
#include "store/profilestore.h"

namespace records
{

// One record per row, in the rows' order: active when type > 0, the exe cut to 1023 UTF-16 units,
// the levels read from the eq text the engine's way. Null for no rows.
ProfileRecord* build(const QVector<store::ProfileRow>& rows);

// The one record that leaves the sound untouched: active, no exe, every level 12.
ProfileRecord* flat();

// Frees every record of a list, following `next`; null is an empty list.
void free(ProfileRecord* head);

// Each tick frees a whole list right after building the next one. With 2 KiB a profile, a long list
// would be handed back to the system and faulted in again on every tick; this keeps that memory in
// the process instead (glibc; elsewhere it does nothing).
void keepHeapForLists();

} // namespace records
