// How the program follows the desktop's display scale (125 %, 150 %, 200 %, ...).
#pragma once

// Before the application object: the window and everything in it are laid out in logical pixels, the
// 800 x 600 window among them, and grow as a whole with the screen's scale, fractional scales
// included; pictures come from their @2x variants where the screen has more than one pixel per
// logical pixel. A point is 1/72 of 96 logical pixels on every screen, so text keeps its proportion
// to the fixed-size widgets it stands in.
void followDisplayScale();
