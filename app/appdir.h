#pragma once

#include <QString>

// The folder of the program file with forward slashes and no trailing slash: everything the program
// keeps (config/, lang/, the engine library) lies there.
QString appDirOf(QString applicationFilePath);

// Where the engine library and the translations are found: beside the program (the run folder, an
// install into one folder), else where a system package puts them (folders set when the program is
// built for one; such a build has no config/ beside the program either, so the profiles go to the
// user's data folder).
QString engineFolderOf(const QString& appDir);
QString translationsFolderOf(const QString& appDir);
