// The text form of the eleven equalizer values ("eq text"): slider positions 0..24, gain first, then
// bands 1..10, joined by commas, 12 being neutral.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace eqtext
{

constexpr int kValues = 11;
constexpr int kNeutral = 12;
constexpr int kTop = 24;
inline constexpr char kFlat[] = "12,12,12,12,12,12,12,12,12,12,12";

using Positions = std::array<int, kValues>;
using Levels = std::array<std::uint8_t, kValues>;

// Joins the positions as stored in a profile.
QString fromPositions(const Positions& positions);

// How the profile selector reads a stored text when it applies a profile: the first eleven parts, as
// the engine takes them, each read as a decimal integer (a part that is not a number gives 0, the
// slider clamps the rest); fewer than eleven parts, an empty or NULL text included, give all positions
// neutral.
Positions toPositions(const QString& text);

// How the engine record builder reads a stored text: each of the first eleven parts is read as an
// unsigned decimal (empty, negative or not a number gives 0), values above 24 count as 24, and the
// level byte is 24 minus the value; parts beyond eleven are ignored, missing ones are neutral (12).
Levels toLevels(const QString& text);

// True when the engine reads both texts as the same levels: storing one over the other changes nothing
// the user hears or sees.
bool sameLevels(const QString& a, const QString& b);

} // namespace eqtext
