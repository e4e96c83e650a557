#pragma once

#include "model/Clip.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

namespace pelko {

// An FCPXML 1.10 timeline: the film as one asset and the clips one after another in one
// project. Built as text with fixed indentation; writing the file is the caller's.
namespace FCPXMLWriter {

struct Source {
    QString title;
    QUrl video;
    double width = 1920;
    double height = 1080;
    double frameRate = 0; // 1 or less: none was found
    double duration = 0;  // seconds
};

// The duration of one frame as numerator and denominator of seconds: 1001/(r × 1000) for the
// NTSC-style rates, else 100/(r × 100). Rates that are not finite count as none.
std::pair<qint64, qint64> frameDuration(double frameRate);

// "0s" for no frames, else "n × num/den" + "s", never reduced.
QString time(qint64 frames, qint64 numerator, qint64 denominator);

// The nearest frame of max(seconds, 0), halves away from zero; not-a-number counts as 0 and
// anything past ten million hours as that.
qint64 frames(double seconds, qint64 numerator, qint64 denominator);

// Ampersand, angle brackets and double quote as entities; line feed, carriage return and tab
// as character references; characters XML 1.0 forbids are dropped.
QString escapeAttribute(const QString &text);

QString write(const Source &source, const QList<Clip> &clips);

} // namespace FCPXMLWriter

} // namespace pelko
