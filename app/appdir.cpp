/*
 * Finds the program's folder from its own file path, and from that folder the folders of the
 * engine library and of the translations. A folder beside the program wins when its probe file is
 * there; otherwise the installed path set at build time is taken relative to the program's folder.
 */
#include "app/appdir.h"

#include <QFileInfo>

namespace
{

// Relative to the program's folder; empty in a build for one folder (the run folder, cmake --install
// to a folder, Windows).
constexpr const char kInstalledEngineFolder[] = KVOR_INSTALLED_ENGINE_DIR;
constexpr const char kInstalledTranslationsFolder[] = KVOR_INSTALLED_TRANSLATIONS_DIR;

QString besideElseInstalled(const QString& appDir, const QString& beside, const QString& probe,
                            const char* installed)
{
    // An empty installed path means a build for one folder, so the folder beside the program is
    // returned without probing.
    if (*installed == '\0' || QFileInfo::exists(beside + probe))
        return beside;
    // The installed path is made absolute, so it no longer depends on the working folder.
    return QFileInfo(appDir + '/' + QString::fromUtf8(installed)).absoluteFilePath();
}

} // namespace

QString appDirOf(QString applicationFilePath)
{
    applicationFilePath.replace('\\', '/');
    const int slash = applicationFilePath.lastIndexOf('/');
    // Backslashes are already slashes, so a Windows path splits too: "C:\\a\\b.exe" gives "C:/a",
    // and a bare name with no slash is returned whole.
    return slash < 0 ? applicationFilePath : applicationFilePath.left(slash);
}

QString engineFolderOf(const QString& appDir)
{
    return besideElseInstalled(appDir, appDir, QStringLiteral("/libengine.so"), kInstalledEngineFolder);
}

QString translationsFolderOf(const QString& appDir)
{
    return besideElseInstalled(appDir, appDir + QStringLiteral("/lang"), QStringLiteral("/eq_eng.qm"),
                               kInstalledTranslationsFolder);
}
