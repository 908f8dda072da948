// The colours of the artwork, taken from the main window's style sheets.
#pragma once

#include <QColor>

namespace art::palette
{

inline const QColor kBorder{0x00, 0xB5, 0xB8};      // window border
inline const QColor kLevelTop{0x00, 0xFF, 0xF0};    // level bar, top of the gradient
inline const QColor kLevelBottom{0x00, 0xAE, 0xA4}; // level bar, bottom of the gradient
inline const QColor kSelector{0xCE, 0xF7, 0xF3};    // profile selector background
inline const QColor kGreyTop{0xAF, 0xAF, 0xAF};     // disabled level bar, top
inline const QColor kGreyBottom{0x4C, 0x4C, 0x4C};  // disabled level bar, bottom

inline const QColor kTeal{0x00, 0xA9, 0xAC};      // filled shapes
inline const QColor kTealLight{0x1F, 0xD3, 0xCF}; // highlights of filled shapes
inline const QColor kTealDark{0x00, 0x7C, 0x80};  // outlines and small glyphs
inline const QColor kInk{0x2C, 0x55, 0x59};       // window glyphs
inline const QColor kGrey{0x9C, 0xA6, 0xA6};      // disabled glyphs
inline const QColor kGreyLight{0xC8, 0xCF, 0xCF}; // disabled tracks
inline const QColor kRed{0xD0, 0x5A, 0x55};       // the waste bin

inline const QColor kPageTop{0xFB, 0xFD, 0xFD};    // window background, top
inline const QColor kPageBottom{0xE9, 0xF2, 0xF2}; // window background, bottom
inline const QColor kLine{0xD2, 0xE4, 0xE3};       // panel borders and dividers
inline const QColor kGroove{0xE2, 0xEB, 0xEB};     // slider channels
inline const QColor kTick{0xAE, 0xC4, 0xC3};       // scale dots

} // namespace art::palette
