#pragma once

#include <QString>

// The folder of the program file with forward slashes and no trailing slash: everything the program
// keeps (config/, lang/, the engine library) lies there.
QString appDirOf(QString applicationFilePath);
