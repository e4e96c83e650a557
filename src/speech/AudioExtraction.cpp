/*
 * Runs FFmpeg to turn a film's sound into a raw float file, and reads such a file back into
 * memory. The run first refuses a film without an audio stream, then lets FFmpeg write a temporary
 * file, passes its output lines through progressOf, and renames the file once the process has
 * ended well. Cancelling only asks the process to end; the coroutine throws after it has stopped.
 */
#include "speech/AudioExtraction.h"

#include "common/FileSystemError.h"
#include "platform/ParentDeathWatch.h"
#include "platform/ProcessGroup.h"
#include "process/ProcessError.h"
#include "speech/WhisperError.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QCoroProcess>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pelko {

QStringList AudioExtraction::arguments(const QString &video, const QString &output)
{
    // Float output is not scaled down by default when channels are mixed, so -rematrix_maxval 1
    // keeps the mono sum within full scale.
    return {QStringLiteral("-i"), video, QStringLiteral("-vn"), QStringLiteral("-ac"), QStringLiteral("1"),
            QStringLiteral("-ar"), QStringLiteral("16000"), QStringLiteral("-rematrix_maxval"), QStringLiteral("1"),
            QStringLiteral("-f"), QStringLiteral("f32le"), QStringLiteral("-c:a"), QStringLiteral("pcm_f32le"), output};
}

QStringList AudioExtraction::commandLine(const QString &video, const QString &output)
{
    // With -nostdin FFmpeg cannot ask before overwriting, so -y is needed for a partial file left
    // by an earlier run. The progress option writes key=value lines to standard output, which
    // extract reads.
    return QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-y"),
                       QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-progress"),
                       QStringLiteral("pipe:1"), QStringLiteral("-nostats")}
        + arguments(video, output);
}

bool AudioExtraction::lacksAudioStream(const QString &video)
{
    AVFormatContext *context = nullptr;
    // A failed open frees the context itself, so this return has nothing to close.
    if (avformat_open_input(&context, QFile::encodeName(video).constData(), nullptr, nullptr) < 0)
        return false;
    bool lacks = false;
    if (avformat_find_stream_info(context, nullptr) >= 0)
        lacks = av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) < 0;
    avformat_close_input(&context);
    return lacks;
}

double AudioExtraction::progressOf(const QString &line, double duration)
{
    // Written as a negation so that a NaN duration is turned away too.
    if (!(duration > 0))
        return -1;
    // FFmpeg gives microseconds under both keys, despite the "ms" in the second. With a duration
    // of 120, "out_time_us=30000000" is 30 seconds and gives 0.25; a value such as "N/A" does not
    // parse and gives -1.
    for (const QLatin1String key : {QLatin1String("out_time_us="), QLatin1String("out_time_ms=")}) {
        if (line.startsWith(key)) {
            bool ok = false;
            const qint64 micros = line.mid(key.size()).trimmed().toLongLong(&ok);
            if (!ok)
                return -1;
            return std::clamp(double(micros) / 1e6 / duration, 0.0, 1.0);
        }
    }
    return -1;
}

Task<> AudioExtraction::extract(QString ffmpeg, QString video, QString output, double duration,
                                std::function<void(double)> progress, CancelToken token)
{
    token.throwIfCancelled();
    if (lacksAudioStream(video))
        throw WhisperError::noAudio();
    // Our own small runner: FFmpeg's progress lines on standard output, the tail of standard
    // error for the failure message, SIGTERM then SIGKILL on cancellation.
    // FFmpeg writes under a hidden temporary name; only a whole extraction takes the final one.
    const QFileInfo target(output);
    // The temporary file sits in the target's own folder, which keeps the final rename within one
    // file system: "/a/film.pcm" is written as "/a/.film.pcm.part".
    const QString partial = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
    // Deletes the partial file however the coroutine ends, exceptions included, until its path is
    // cleared after the rename.
    struct RemovePartial {
        QString path;
        ~RemovePartial()
        {
            if (!path.isEmpty())
                QFile::remove(path);
        }
    } removePartial{partial};
    auto process = std::make_shared<QProcess>();
    auto parentDeath = std::make_shared<ParentDeathWatch>();
    // Runs in the forked child before FFmpeg replaces it, so only calls allowed between fork and
    // exec belong here.
    process->setChildProcessModifier([watch = parentDeath.get()] {
        becomeProcessGroupLeader();
        watch->startWatcherInChild();
    });
    process->setProgram(ffmpeg);
    process->setArguments(commandLine(video, partial));
    process->setStandardInputFile(QProcess::nullDevice());
    // Output arrives in arbitrary pieces; an unfinished line waits here for its newline. The
    // handler holds a raw process pointer, since a shared one stored in the process's own
    // connection would keep it alive for good.
    auto pending = std::make_shared<QByteArray>();
    QObject::connect(process.get(), &QProcess::readyReadStandardOutput, process.get(), [raw = process.get(), pending, duration, progress] {
        pending->append(raw->readAllStandardOutput());
        qsizetype end;
        while ((end = pending->indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending->left(end)).trimmed();
            pending->remove(0, end + 1);
            const double fraction = progressOf(line, duration);
            if (fraction >= 0 && progress)
                progress(fraction);
        }
    });
    QPointer<QProcess> guarded(process.get());
    // The callback only queues its work, so the process is touched in its own thread wherever the
    // cancel comes from. The guarded pointer turns null if the process is gone by then.
    CancelRegistration cancellation = token.onCancel([guarded] {
        QMetaObject::invokeMethod(guarded, [guarded] {
            if (!guarded || guarded->state() == QProcess::NotRunning)
                return;
            guarded->terminate();
            QTimer::singleShot(2000, guarded, [guarded] {
                if (guarded && guarded->state() != QProcess::NotRunning)
                    guarded->kill();
            });
        }, Qt::QueuedConnection);
    });
    process->start();
    parentDeath->childStarted();
    const bool started = co_await qCoro(*process).waitForStarted(-1);
    if (!started) {
        token.throwIfCancelled();
        throw ProcessLaunchError(QStringLiteral("ffmpeg"), process->errorString());
    }
    // A short run may already be over when the wait above resumes, and then there is no end left
    // to wait for.
    if (process->state() != QProcess::NotRunning) {
        co_await qCoro(*process).waitForFinished(-1);
    }
    cancellation.reset();
    parentDeath->release();
    // Checked before the exit status, because a process stopped by the cancel would otherwise be
    // reported as an FFmpeg failure.
    token.throwIfCancelled();
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
        // Keeps the last 20 non-empty lines: of 50, the first 30 are dropped. An exit code means
        // nothing after a crash, so a fixed 9 is passed with the crash flag set.
        const QStringList lines = QString::fromUtf8(process->readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        throw ProcessError(QStringLiteral("ffmpeg"), process->exitStatus() == QProcess::NormalExit ? process->exitCode() : 9,
                           lines.mid(std::max<qsizetype>(0, lines.size() - 20)).join(QLatin1Char('\n')),
                           process->exitStatus() != QProcess::NormalExit)
            .toldByCause();
    }
    // std::rename replaces an existing output in one step, whereas QFile::rename would refuse.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(output).constData()) != 0)
        throw FileSystemError::cannotMove(partial, output, QString::fromLocal8Bit(std::strerror(errno)));
    removePartial.path.clear();
}

std::vector<float> AudioExtraction::loadSamples(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError(QStringLiteral("无法读取提取的音频：%1").arg(path), path, file.errorString());
    const qint64 size = file.size();
    // Integer division drops an incomplete last sample: 10 bytes give 2 samples, and 8 bytes are
    // read. The bytes are copied unconverted, which relies on a little-endian host.
    std::vector<float> samples(size_t(size / 4));
    if (samples.empty())
        return samples;
    const qint64 bytes = qint64(samples.size()) * 4;
    if (uchar *mapped = file.map(0, bytes)) {
        std::memcpy(samples.data(), mapped, size_t(bytes));
        file.unmap(mapped);
        return samples;
    }
    if (file.read(reinterpret_cast<char *>(samples.data()), bytes) != bytes)
        throw FileSystemError(QStringLiteral("无法读取提取的音频：%1").arg(path), path, file.errorString());
    return samples;
}

} // namespace pelko
