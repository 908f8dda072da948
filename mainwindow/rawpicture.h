// The background, by far the largest picture, is compiled in twice: as the PNG the style sheet names
// and, uncompressed, as the 32-bit pixels the window paints from. Handing those pixels to the pixmap
// cache in place, under the key QPixmap::load looks the PNG up by, spares every start the decoding
// and the 1.9 MB of fresh memory it would write; the pixels stay in the program's read-only data.
//
// The pixels file: width and height as little-endian 32-bit numbers, then the rows, 4 bytes a pixel,
// as QImage::Format_RGB32 holds them on a little-endian machine (B, G, R, 0xff). tools/artgen writes it.
#pragma once

#include <QString>

// Puts the pixels of pixelsPath (a resource compiled in without compression) into the pixmap cache as
// the picture of picturePath. False, and nothing cached, when they cannot be used in place (missing,
// compressed, damaged, another byte order); QPixmap then decodes the PNG itself when it is needed.
bool cacheRawPicture(const QString& picturePath, const QString& pixelsPath);

// The key under which QPixmap::load caches the picture of a file (Qt 5.15).
QString pixmapCacheKey(const QString& path);
