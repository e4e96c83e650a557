#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>

namespace pelko {

// The stencil-print pictures drawn in code: deterministic numbers and shapes shared by the
// audio cover, the grain, the interview scene and the video frame.
namespace RisoArt {

namespace Ink {
inline constexpr std::uint32_t paper = 0xE6DDCD;
inline constexpr std::uint32_t rust = 0xA85A2C;
inline constexpr std::uint32_t ground = 0x110E0C;
inline constexpr std::uint32_t stone = 0x857C72;
} // namespace Ink

// 5381, then ×33 + each Unicode scalar, wrapping at 64 bits (also used by the thumbnails).
std::int64_t seedHash(const QString &seed);

// The 64-bit linear congruential generator; draw() is in [0, 1).
class Random {
public:
    explicit Random(std::uint64_t state) : m_state(state) {}
    double draw();

private:
    std::uint64_t m_state;
};

// The seven bar levels of the audio cover for a seed.
std::array<double, 7> audioLevels(const QString &seed);
// Bar k of the audio cover on the 320 × 180 grid.
QRectF audioBar(int k, double level);
// How the 320 × 180 grid covers an area: the scale and the offset of its top-left corner.
struct GridPlacement {
    double scale;
    double dx;
    double dy;
};
GridPlacement audioGridPlacement(double width, double height);

// Specks of grain for an area: w × h / 40468 × 1400, whole, at most 12000.
int grainCount(double width, double height);
struct Speck {
    QPointF topLeft;
    bool dark; // black at 0.35, else paper at 0.07
};
QList<Speck> grainSpecks(double width, double height);

// "hh:mm:ss:ff" at 24 frames per second. Negative or non-finite times show 00:00:00:00; the
// hours grow past two digits for long times.
QString timecode(double seconds);

// One shape of the interview scene, in its 268 × 151 space before the scene's 12-point lift.
struct SceneShape {
    enum class Kind { Rectangle, RoundedRectangle, Ellipse, TopHalfDisc };
    Kind kind;
    QRectF frame;
    double radius;
    std::uint32_t ink;
    double opacity;
};
// In drawing order, shifted copies before their shapes.
const QList<SceneShape> &interviewScene();

} // namespace RisoArt
} // namespace pelko
