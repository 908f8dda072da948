// What the user is told when a start ends without a window although no copy of the program shows one.
#pragma once

class QString;

// Tells the user that the copy holding the instance guard does not answer (fault empty), or that the
// guard cannot be had at all (fault says why), in the language stored in the database (read without
// writing to it). Returns once the notice is closed or the program is asked to quit meanwhile.
void tellStartRefused(const QString& fault);
