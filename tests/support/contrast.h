// How readable a text is on its background, as a contrast ratio measured on a picture of it.
#pragma once

#include <QHash>
#include <QImage>
#include <QRect>

#include <cmath>

// The relative luminance of a colour, as contrast ratios use it.
inline double luminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

// The contrast ratio (1 to 21) between the most common colour of the area, its background, and the
// colour that stands out most from it, its text.
inline double textContrast(const QImage& image, const QRect& area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    double ratio = 1;
    const double back = luminance(background);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double text = luminance(it.key());
        ratio = qMax(ratio, (qMax(text, back) + 0.05) / (qMin(text, back) + 0.05));
    }
    return ratio;
}
