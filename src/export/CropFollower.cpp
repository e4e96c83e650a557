/*
 * Turns detections into a steady crop path and writes it as timed crop commands. smooth() fills
 * the gaps, takes medians and filters in both directions; commands() interpolates between the
 * samples ten times a second and scales the result to pixels. Centers here are shares of the
 * window's travel, as windowCenter() gives them, not positions in the picture.
 */
#include "export/CropFollower.h"

#include <algorithm>
#include <cmath>

namespace pelko::CropFollower {
namespace {

double clamp01(double value)
{
    // NaN counts as 0; both comparisons are false for it, so it would otherwise pass through.
    if (std::isnan(value) || value < 0)
        return 0;
    return value > 1 ? 1 : value;
}

} // namespace

double windowCenter(double personCenter, double windowShare)
{
    // Negated so that NaN lands here too. A window as wide as the picture cannot move, and the
    // division below would be by zero.
    if (!(windowShare < 1))
        return 0.5;
    // A person at 0.4 with a window share of 0.3 gives (0.4 - 0.15) / 0.7, about 0.36.
    return clamp01((personCenter - windowShare / 2) / (1 - windowShare));
}

double median5(qsizetype index, const QList<double> &values)
{
    if (values.isEmpty())
        return 0;
    const qsizetype first = std::max<qsizetype>(index - 2, 0);
    const qsizetype last = std::min<qsizetype>(index + 2, values.size() - 1);
    QList<double> window = values.mid(first, last - first + 1);
    std::sort(window.begin(), window.end());
    return window.at(window.size() / 2);
}

QList<Sample> smooth(const Detections &detections, double interval, double defaultCenter)
{
    if (detections.isEmpty())
        return {};
    double fill = defaultCenter;
    for (const auto &entry : detections) {
        if (entry) {
            fill = entry->center;
            break;
        }
    }
    QList<double> centers;
    centers.reserve(detections.size());
    for (const auto &entry : detections) {
        if (entry)
            fill = entry->center;
        centers << fill;
    }
    const qsizetype n = centers.size();
    QList<double> forward(n);
    for (qsizetype i = 0; i < n; ++i) {
        const double m = median5(i, centers);
        // Moves 0.3 of the way to the median: from 0.2 towards 0.7 it reaches 0.35.
        forward[i] = i == 0 ? m : forward[i - 1] + 0.3 * (m - forward[i - 1]);
    }
    QList<double> backward = forward;
    // Running back from the end offsets the lag of the forward pass, so the path does not trail
    // the person.
    for (qsizetype i = n - 2; i >= 0; --i)
        backward[i] = backward[i + 1] + 0.3 * (forward[i] - backward[i + 1]);

    QList<Sample> samples;
    samples.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        samples << Sample{double(i) * interval, backward[i]};
    return samples;
}

QString commands(const QList<Sample> &samples, double duration, qint64 maxX)
{
    if (samples.isEmpty() || !std::isfinite(duration))
        return {};
    // Ten lines a second; a range longer than about three years is not a render.
    const double tenths = std::ceil(std::clamp(duration, 0.0, 1.0e9) * 10);
    const auto last = static_cast<qint64>(tenths < 1 ? 0 : tenths);
    QString text;
    qsizetype segment = 0;
    for (qint64 k = 0; k <= last; ++k) {
        const double t = double(k) / 10;
        // t only grows, so segment never has to move back.
        while (segment + 1 < samples.size() && !(t < samples.at(segment + 1).time))
            ++segment;
        double value = samples.constLast().center;
        if (segment + 1 < samples.size()) {
            const Sample &a = samples.at(segment);
            const Sample &b = samples.at(segment + 1);
            const double f = clamp01((t - a.time) / std::max(b.time - a.time, 0.001));
            value = a.center + (b.center - a.center) * f;
        }
        auto x = static_cast<qint64>(std::trunc(clamp01(value) * double(std::max<qint64>(maxX, 0))));
        // Rounds down to an even x: 357 becomes 356.
        x -= x % 2;
        text += QString::number(t, 'f', 2) + QStringLiteral(" crop x ") + QString::number(x) + QStringLiteral(";\n");
    }
    return text;
}

} // namespace pelko::CropFollower
