#include "app/appdir.h"

QString appDirOf(QString applicationFilePath)
{
    applicationFilePath.replace('\\', '/');
    const int slash = applicationFilePath.lastIndexOf('/');
    return slash < 0 ? applicationFilePath : applicationFilePath.left(slash);
}
