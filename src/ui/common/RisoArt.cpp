/*
 * Computes the numbers behind the pictures without painting anything. A seed is hashed, the hash
 * starts a generator, and its draws become bar levels; the grain runs the same generator from a
 * fixed start. Equal inputs therefore give equal pictures on each redraw, as long as the order of
 * draws stays the same.
 */
#include "RisoArt.h"

#include <QStringView>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pelko::RisoArt {

std::int64_t seedHash(const QString &seed)
{
    // Unsigned, because signed overflow would be undefined. "a" gives 5381 × 33 + 97 = 177670.
    std::uint64_t hash = 5381;
    for (const char32_t scalar : QStringView(seed).toUcs4())
        hash = hash * 33 + scalar;
    return std::int64_t(hash);
}

double Random::draw()
{
    // Unsigned arithmetic wraps at 64 bits. The top 31 bits are used, so the largest result is
    // (2^31 - 1) / 2^31, just under 1.
    m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
    return double(m_state >> 33) / double(1ULL << 31);
}

std::array<double, 7> audioLevels(const QString &seed)
{
    // The lowest bit is forced on, so hashes 177670 and 177671 give the same levels.
    Random random(std::uint64_t(seedHash(seed)) | 1);
    std::array<double, 7> levels{};
    for (int i = 1; i <= 7; ++i) {
        const double r = random.draw();
        // The sine makes an arch: the middle bar lies between 0.4 and 1, the outer two between
        // about 0.15 and 0.38.
        levels[i - 1] = std::sin(i / 8.0 * std::numbers::pi) * (0.4 + 0.6 * r);
    }
    return levels;
}

QRectF audioBar(int k, double level)
{
    // Bars grow both ways from y = 90. Level 0.5 gives height 38, from 71 to 109.
    const double height = 10 + 56 * level;
    return {133.0 + 8 * k, 90 - height / 2, 4, height};
}

GridPlacement audioGridPlacement(double width, double height)
{
    // The larger ratio fills the area and lets the rest overhang. For 640 × 180 the scale is 2, dx
    // is 0 and dy is -90.
    const double scale = std::max(width / 320, height / 180);
    return {scale, (width - 320 * scale) / 2, (height - 180 * scale) / 2};
}

int grainCount(double width, double height)
{
    // Written as negations so that NaN is turned away too.
    if (!(width > 0) || !(height > 0))
        return 0;
    const double count = width * height / 40468 * 1400;
    // The cap is tested before the cast, since a double too large for int has no defined
    // conversion. 320 × 180 gives 1992 specks.
    return count >= 12000 ? 12000 : int(count);
}

QList<Speck> grainSpecks(double width, double height)
{
    const int count = grainCount(width, height);
    QList<Speck> specks;
    specks.reserve(count);
    Random random(0x9e3779b97f4a7c15ULL);
    for (int n = 0; n < count; ++n) {
        // Two draws per speck, x first: changing the order or adding a draw would move the whole
        // pattern. On a resize, speck n keeps its relative place.
        const double x = random.draw() * width;
        const double y = random.draw() * height;
        specks.append({{x, y}, n % 3 == 0});
    }
    return specks;
}

QString timecode(double seconds)
{
    // 24 frames a second; beyond about 12 billion years the count would not fit.
    if (!std::isfinite(seconds) || seconds <= 0 || seconds * 24 > 9.0e18)
        seconds = 0;
    // Part frames are cut off. 3661.5 seconds are 87876 frames, shown as 01:01:01:12.
    const auto frames = std::int64_t(seconds * 24);
    const std::int64_t hours = frames / 86400;
    const std::int64_t minutes = frames / 1440 - hours * 60;
    const std::int64_t secs = frames / 24 - (frames / 1440) * 60;
    const std::int64_t frame = frames % 24;
    return QString::asprintf("%02lld:%02lld:%02lld:%02lld", (long long)hours, (long long)minutes, (long long)secs,
                             (long long)frame);
}

const QList<SceneShape> &interviewScene()
{
    using K = SceneShape::Kind;
    // Built on the first call and shared afterwards. The radius matters only to rounded
    // rectangles. A half disc's frame is that of the full disc, so one at y = 14 with height 44
    // ends at y = 36.
    static const QList<SceneShape> shapes = {
        {K::Rectangle, {133.5, 0, 1, 26}, 0, Ink::stone, 0.8},                 // lamp cord
        {K::TopHalfDisc, {110.8, 14.8, 44, 44}, 0, Ink::paper, 0.85},          // lamp shade
        {K::TopHalfDisc, {112, 14, 44, 44}, 0, Ink::rust, 1},
        {K::Ellipse, {129, 31, 10, 10}, 0, Ink::paper, 1},                      // bulb
        {K::Ellipse, {54, 112, 160, 20}, 0, Ink::paper, 0.1},                   // pool of light
        {K::Rectangle, {19.2, 122, 232, 5}, 0, Ink::rust, 0.85},                // floor
        {K::Rectangle, {18, 121, 232, 5}, 0, Ink::stone, 1},
        {K::RoundedRectangle, {63.2, 60.7, 22, 52}, 11, Ink::rust, 0.85},       // left figure
        {K::RoundedRectangle, {62, 60, 22, 52}, 11, Ink::paper, 1},
        {K::RoundedRectangle, {63.2, 97.7, 54, 14}, 4, Ink::rust, 0.85},        // left seat
        {K::RoundedRectangle, {62, 97, 54, 14}, 4, Ink::paper, 1},
        {K::Rectangle, {67, 111, 4, 10}, 0, Ink::stone, 1},                     // left seat legs
        {K::Rectangle, {107, 111, 4, 10}, 0, Ink::stone, 1},
        {K::RoundedRectangle, {182.8, 60.7, 22, 52}, 11, Ink::paper, 0.85},     // right figure
        {K::RoundedRectangle, {184, 60, 22, 52}, 11, Ink::stone, 1},
        {K::RoundedRectangle, {150.8, 97.7, 54, 14}, 4, Ink::paper, 0.85},      // right seat
        {K::RoundedRectangle, {152, 97, 54, 14}, 4, Ink::stone, 1},
        {K::Rectangle, {157, 111, 4, 10}, 0, Ink::stone, 1},                    // right seat legs
        {K::Rectangle, {197, 111, 4, 10}, 0, Ink::stone, 1},
        {K::RoundedRectangle, {123.2, 92.7, 24, 4}, 2, Ink::paper, 0.85},       // table top
        {K::RoundedRectangle, {122, 92, 24, 4}, 2, Ink::rust, 1},
        {K::Rectangle, {132, 96, 4, 25}, 0, Ink::rust, 1},                      // table leg
        {K::RoundedRectangle, {131.7, 78.7, 7, 13}, 3.5, Ink::stone, 0.85},     // cup
        {K::RoundedRectangle, {130.5, 78, 7, 13}, 3.5, Ink::paper, 1},
    };
    return shapes;
}

} // namespace pelko::RisoArt
