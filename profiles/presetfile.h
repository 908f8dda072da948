// Equalizer presets from other equalizers: the text syntax that headphone corrections and shared presets
// are published in (AutoEq's "… ParametricEQ.txt", "… GraphicEQ.txt" and "… FixedBandEQ.txt" among
// them). One command a line, "#" starts a comment, letter case and runs of blanks do not count:
//
//   Preamp: -6.5 dB                                      (several add up)
//   Filter 1: ON PK Fc 1000 Hz Gain -3.2 dB Q 1.41       (the number is optional; OFF filters are left out)
//   Filter: ON LSC Fc 105 Hz Gain 6.5 dB Q 0.70          (PK/PEQ, LS/LSC, HS/HSC; "BW Oct 1.0" for Q)
//   GraphicEQ: 20 -0.2; 21 -0.2; …                       (points joined over log frequency)
//
// Channel:, Device:, Include:, Convolution:, other commands and filter types other than these (LP, HP,
// BP, NO, AP, …) cannot be followed by ten sliders; they are left out and named. Widget-free.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace presetfile
{

// The rate the filters are evaluated at, as the equalizer that wrote them would at 48 kHz.
constexpr double kSampleRate = 48000;
// A preset is a few kilobytes; a larger file is refused unread.
constexpr qint64 kMaxBytes = 1024 * 1024;
// No preset needs more filters; a file with more is refused.
constexpr int kMaxFilters = 1000;
// Filter gains beyond this many decibels either way are taken at it.
constexpr double kMaxGainDb = 30;

struct Filter {
    enum class Kind { Peak, LowShelf, HighShelf };
    Kind kind = Kind::Peak;
    double hz = 1000;
    double gainDb = 0;
    double q = 0.7071067811865476; // a shelf without a Q has the cookbook's steepest monotone slope
    double bandwidthOct = 0;       // a peak's width in octaves instead of q, when above 0
};

struct Preset {
    double preampDb = 0;
    std::vector<Filter> filters;
    std::vector<std::vector<std::pair<double, double>>> graphic; // each GraphicEQ line: (Hz, dB), by Hz
    // What the sliders cannot follow, in the order met, each named once: commands ("Channel") and
    // filter types ("LP").
    QStringList skipped;
    // The numbers (from 1) of the lines left out because they could not be read or held impossible
    // values (a filter at 0 Hz or at the Nyquist frequency or beyond, a Q of 0).
    QList<int> badLines;
};

// Why a file was not taken as a preset.
enum class Fault {
    None,
    Unreadable,   // it cannot be opened or read
    TooLarge,     // above kMaxBytes
    TooMany,      // above kMaxFilters filters
    NothingToFit, // not a single Preamp, filter or GraphicEQ line that shapes the sound
};

// Whether text (the start of a file is enough) is written in the preset syntax: its first line that is
// neither blank nor a comment is one of the preset's commands ("Preamp:", "Filter 3:", "GraphicEQ:",
// "Channel:", "Device:", "Include:", "Convolution:").
bool looksLikePreset(const QString& text);

// Reads a preset from text; nothing, with the reason in fault when given, when it holds nothing to fit
// or too many filters.
std::optional<Preset> parse(const QString& text, Fault* fault = nullptr);

// Reads the file (UTF-8, or as its byte-order mark says), at most kMaxBytes of it.
std::optional<Preset> read(const QString& path, Fault* fault = nullptr);

// The first 64 KiB of the file as text, enough for looksLikePreset(); empty when it cannot be read.
QString readHead(const QString& path);

// The preset's response in decibels at each frequency: the preamp, every filter by the standard cookbook
// formulas at kSampleRate, and every GraphicEQ line joined linearly over log frequency (held flat
// beyond its first and last point).
std::vector<double> responseDb(const Preset& preset, const std::vector<double>& hz);

// The profile name a preset file gives: its file name without the suffix, and without AutoEq's
// " ParametricEQ", " GraphicEQ" or " FixedBandEQ" ("HD 650 ParametricEQ.txt" gives "HD 650").
QString profileName(const QString& path);

// A preset of a curve: a "Preamp:" line of preampDb and a "GraphicEQ:" line of the points (Hz, dB),
// each line ended by a line break.
QString write(double preampDb, const std::vector<std::pair<double, double>>& points);

} // namespace presetfile
