/*
 * Points the library at the engine file in the given folder, loads it, logs the outcome and
 * returns whether loading succeeded.
 */
#include "engine/enginelibrary.h"

namespace enginelib
{

bool load(QLibrary& library, const QString& folder)
{
    library.setFileName(folder + QStringLiteral("/engine"));
    const bool loaded = library.load();
    if (loaded)
        qDebug("engine library loaded from %s", qPrintable(library.fileName()));
    else
        qDebug("engine library NOT loaded");
    return loaded;
}

} // namespace enginelib
