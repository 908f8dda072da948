// Creating, editing, deleting and resetting profiles.
#include "app/eq.h"

void Eq::on_add() {}
void Eq::on_edit(int) {}
void Eq::on_del() {}
void Eq::on_reset() {}
