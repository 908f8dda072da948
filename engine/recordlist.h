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

} // namespace records
