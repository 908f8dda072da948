// The program's pictures: their names, sizes and the code that draws each of them.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QVector>

class QPainter;

namespace art
{

using DrawFunction = void (*)(QPainter&);

struct Picture {
    QString name; // file name, as listed in resources.qrc
    QSize size;
    DrawFunction draw;
};

// All pictures, in the order of resources.qrc.
const QVector<Picture>& pictures();
const Picture* findPicture(const QString& name);

// The scales every picture is drawn at: 1x, and 2x for screens with more pixels than the program's
// logical ones. Qt picks <name>@2x.png by itself wherever a screen has more than one pixel per logical
// pixel, and draws it smaller at the scales in between (125 %, 150 %).
inline constexpr int kScales[] = {1, 2};

// The file name of a picture at a scale: its name, with "@2x" before the suffix at 2x.
QString fileName(const Picture& picture, int scale);

// Draws a picture on a transparent image of its size times scale (an opaque one for the background).
QImage render(const Picture& picture, int scale = 1);

// The main window as the widgets will show it, with a contact sheet of the pictures underneath.
QImage renderPreview();

// setup.cpp: the Windows setup program's picture, the left side of its welcome and finish pages
// (164 x 314 at 100 %; written at 2x, which Windows draws smaller at lower scales).
inline constexpr QSize kSetupSide{164, 314};
void drawSetupSide(QPainter& p);

// background.cpp
void drawBackground(QPainter& p);
void drawLogo(QPainter& p);

// glyphs.cpp
void drawMin(QPainter& p);
void drawClose(QPainter& p);
void drawCloseWhite(QPainter& p);
void drawReset(QPainter& p);
void drawImport(QPainter& p);
void drawExport(QPainter& p);
void drawSettings(QPainter& p);
void drawComboArrow(QPainter& p);
void drawComboArrowDisabled(QPainter& p);
void drawAdd(QPainter& p);
void drawEditDelete(QPainter& p);

// controls.cpp
void drawKnob(QPainter& p);
void drawKnobDisabled(QPainter& p);
void drawStripes(QPainter& p);
void drawStripesDisabled(QPainter& p);
void drawSwitchOn(QPainter& p);
void drawSwitchOff(QPainter& p);

} // namespace art
