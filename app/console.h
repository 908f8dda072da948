// Text for the user of the command line: to standard output or standard error, in UTF-8, or where
// a console shows it, as the console's own characters.
#pragma once

#include <QString>

void writeOut(const QString& text);
void writeErr(const QString& text);
