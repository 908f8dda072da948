// Export and import of profile files.
#include "app/eq.h"

void Eq::on_export() {}
void Eq::on_import() {}
