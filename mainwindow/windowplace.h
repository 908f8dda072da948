// Where the main window stood when the program last ended, kept in a small file beside the database,
// so that the window opens there again.
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>

namespace windowplace
{

// The place stored in folder, when a window of that size standing there would show enough of its top
// edge (where it is dragged from) on one of the screens; nothing otherwise, or when none is stored.
std::optional<QPoint> load(const QString& folder, const QSize& size);

// Stores the window's place in folder.
void store(const QString& folder, const QPoint& place);

} // namespace windowplace
