#pragma once

#include "model/Clip.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace pelko::test {

// A clip with a fresh identifier, for the export tests.
inline Clip clip(const char *title, double start = 0, double end = 5)
{
    Clip c;
    c.id = QUuid::createUuid();
    c.title = QString::fromUtf8(title);
    c.start = start;
    c.end = end;
    return c;
}

// The video stream's duration as ffprobe reads it, in seconds.
inline double probedDuration(const QString &path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                          QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                          QStringLiteral("stream=duration"), QStringLiteral("-of"),
                                          QStringLiteral("default=noprint_wrappers=1:nokey=1"), path});
    probe.waitForFinished();
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toDouble();
}

} // namespace pelko::test
