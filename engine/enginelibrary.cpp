#include "engine/enginelibrary.h"

namespace enginelib
{

bool load(QLibrary& library, const QString& appDir)
{
    library.setFileName(appDir + QStringLiteral("/engine"));
    const bool loaded = library.load();
    qDebug("%s", loaded ? "engine library loaded" : "engine library NOT loaded");
    return loaded;
}

} // namespace enginelib
