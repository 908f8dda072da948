/*
 * Converts between eq text and the two arrays it is read into. Positions keep the slider scale;
 * Levels invert it as 24 minus the value. sameLevels compares by the engine's reading, so texts
 * that differ only past the eleventh part, or only in values above 24, count as equal.
 */
#include "store/eqtext.h"

#include <QStringList>

#include <algorithm>

namespace eqtext
{

QString fromPositions(const Positions& positions)
{
    QStringList parts;
    for (int p : positions)
        parts << QString::number(p);
    return parts.join(',');
}

Positions toPositions(const QString& text)
{
    Positions positions;
    positions.fill(kNeutral);
    const QStringList parts = text.split(',');
    if (parts.size() < kValues)
        return positions;
    for (int i = 0; i < kValues; ++i)
        positions[i] = parts[i].toInt(nullptr, 10);
    return positions;
}

Levels toLevels(const QString& text)
{
    Levels levels;
    levels.fill(kNeutral);
    const QStringList parts = text.split(',');
    const int n = std::min<int>(parts.size(), kValues);
    for (int i = 0; i < n; ++i) {
        // For example, "30" is clamped to 24 and gives level 0, while "-3" fails toUInt, reads as
        // 0 and gives level 24.
        const uint value = std::min<uint>(parts[i].toUInt(nullptr, 10), kTop);
        levels[i] = static_cast<std::uint8_t>(kTop - value);
    }
    return levels;
}

bool sameLevels(const QString& a, const QString& b)
{
    return toLevels(a) == toLevels(b);
}

} // namespace eqtext
