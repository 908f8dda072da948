// Where the main window stood when the program last ended, kept in a small file beside the database,
// so that the window opens there again.
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

namespace windowplace
{

// Where a window of that size opens: the place stored in folder, when the window standing there would
// show enough of its top edge (where it is dragged from) on one of the screens; else the middle of
// the primary screen. Placed by the program, not left to a window manager (which may leave the toolkit
// believing the window stands elsewhere than it does).
QPoint initial(const QString& folder, const QSize& size);

// Stores the window's place in folder.
void store(const QString& folder, const QPoint& place);

} // namespace windowplace
