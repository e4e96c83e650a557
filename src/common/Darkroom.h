#pragma once

#include <QColor>
#include <QFont>

#include <cstdint>

namespace pelko {

// The colour theme of every window: a dark warm-grey ground, cream text, one amber accent.
// The same values reach QML through the Darkroom singleton of Pelko.Ui.
namespace Darkroom {

inline constexpr std::uint32_t baseRgb = 0x0A0908;
inline constexpr std::uint32_t panelRgb = 0x14110F;
inline constexpr std::uint32_t raisedRgb = 0x1F1A17;
inline constexpr std::uint32_t hairlineRgb = 0x2E2925;
inline constexpr std::uint32_t textRgb = 0xEFE9DF;
inline constexpr std::uint32_t textSecondaryRgb = 0x9C948A;
inline constexpr std::uint32_t textTertiaryRgb = 0x8A8178;
inline constexpr std::uint32_t textFaintRgb = 0x5E5751;
inline constexpr std::uint32_t amberRgb = 0xE8A13A;
inline constexpr std::uint32_t amberSoftRgb = 0xF3D9AE;
inline constexpr std::uint32_t onAmberRgb = 0x1A1206;
inline constexpr std::uint32_t coralRgb = 0xE58A6E;
inline constexpr std::uint32_t greenRgb = 0x7CC08A;
inline constexpr std::uint32_t markAmberRgb = 0xDF9930;
inline constexpr std::uint32_t markDarkRgb = 0x17110D;

inline constexpr std::uint32_t speakerPalette[5] = {0x8FB8DE, 0x9CC79A, 0xD9A3B5, 0xB9A6E0, 0xCDB98A};

// Red, green and blue from 0 to 1; opaque sRGB.
QColor makeColor(double red, double green, double blue);

const QColor &base();
const QColor &panel();
const QColor &raised();
const QColor &hairline();
const QColor &text();
const QColor &textSecondary();
const QColor &textTertiary();
const QColor &textFaint();
const QColor &amber();
const QColor &amberSoft();
const QColor &onAmber();
const QColor &coral();
const QColor &green();
const QColor &markAmber();
const QColor &markDark();

// Speakers 1, 6, 11 … share the first colour; 0 and below count as 1.
QColor speakerColor(int speaker);

QFont monoFont(qreal pointSize, QFont::Weight weight = QFont::Normal);

} // namespace Darkroom

// A 24-bit value (red in bits 16–23) with an opacity; higher bits are ignored.
QColor colorFromHex(std::uint32_t value, double opacity = 1.0);

} // namespace pelko
