#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace pelko {

// The film's sound as headerless 16 kHz mono little-endian 32-bit floats, made by FFmpeg.
class AudioExtraction {
public:
    // The fourteen arguments after FFmpeg's leading ones.
    static QStringList arguments(const QString &video, const QString &output);
    // "-hide_banner" … "-nostats" followed by `arguments`.
    static QStringList commandLine(const QString &video, const QString &output);

    // False only when the file opens as media and holds no audio stream; an unreadable file
    // is left to FFmpeg to report.
    static bool lacksAudioStream(const QString &video);

    // Runs FFmpeg; `progress` gets the fraction of `duration` decoded (nothing when the
    // duration is not positive). Throws WhisperError "视频里没有音轨" before starting FFmpeg for a
    // film without sound, ProcessError, ProcessLaunchError or CancelledError.
    static Task<> extract(QString ffmpeg, QString video, QString output, double duration,
                          std::function<void(double)> progress, CancelToken token);

    // The fraction an FFmpeg "-progress" line reports, or a negative value for other lines.
    static double progressOf(const QString &line, double duration);

    // Whole file, memory-mapped where possible; a trailing 1–3 bytes are ignored. Throws
    // FileSystemError when it cannot be read.
    static std::vector<float> loadSamples(const QString &path);
};

} // namespace pelko
