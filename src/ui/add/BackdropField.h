#pragma once

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QSizeF>

#include <cstdint>

namespace pelko {

// The drifting field of line drawings behind the onboarding: which motifs stand where at a
// drift time. A cell's motif, tilt and colour follow from its grid position alone, so a cell
// keeps its look while it drifts across the window.
namespace BackdropField {

enum class Glyph { filmFrame, playerScreen, subtitledScreen, waveform, downloadTray, translationMark };

inline constexpr double cellWidth = 156;
inline constexpr double rowHeight = 118;
inline constexpr double stagger = 78;
inline constexpr double driftSpeed = 5;      // points per second to the left
inline constexpr double verticalDrift = 0.35; // of the horizontal drift, upwards
inline constexpr int frameIntervalMs = 50;

struct Cell {
    int column = 0;
    int row = 0;
    QPointF centre;
    Glyph glyph = Glyph::filmFrame;
    int tiltDegrees = 0; // −6 … +6
    bool accent = false; // amber rather than the plain colour
    bool operator==(const Cell &) const = default;
};

// The drift of a frame: 0 with reduced motion, else 5 × the seconds since 2001-01-01 UTC, so
// that the field continues where the clock is.
double driftTime(bool reduceMotion, const QDateTime &now);

std::uint64_t cellHash(int column, int row);
Glyph glyphOf(int column, int row);
Cell cellAt(int column, int row, double t);

// Every cell that can be visible on a canvas of this size, with one extra row and column on
// each side: (ceil(w / 156) + 2) × (ceil(h / 118) + 2) cells.
QList<Cell> cells(QSizeF size, double t);

} // namespace BackdropField
} // namespace pelko
