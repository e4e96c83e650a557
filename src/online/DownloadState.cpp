/*
 * Collects what yt-dlp's output lines tell about a download: the part in progress, the number of
 * parts and the final file. handleLine() parses standard output and updates the fields, and the
 * getters return copies. A lock guards the fields, so lines and questions may come from different
 * threads.
 */
#include "online/DownloadState.h"

#include <QStringList>

namespace pelko {

void DownloadState::handleLine(ProcessStream stream, const QString &line, const ProgressCallback &onProgress)
{
    if (stream != ProcessStream::StandardOutput)
        return;
    const YtDlpEvent event = YtDlpOutputParser::parse(line);
    switch (event.kind) {
    case YtDlpEvent::Kind::Progress: {
        const int part = noteProgress(event.progress);
        const int count = parts();
        // noteProgress() and parts() have released the lock by now, so the callback may call the
        // getters.
        if (onProgress)
            onProgress(event.progress, part, count);
        break;
    }
    case YtDlpEvent::Kind::FinalFile: {
        std::lock_guard lock(m_lock);
        m_file = event.text;
        break;
    }
    case YtDlpEvent::Kind::Formats: {
        // Formats "137+140" give two parts; an empty text gives none and counts as one.
        const qsizetype pieces = event.text.split(QLatin1Char('+'), Qt::SkipEmptyParts).size();
        std::lock_guard lock(m_lock);
        m_parts = pieces > 0 ? int(pieces) : 1;
        break;
    }
    case YtDlpEvent::Kind::Error:
    case YtDlpEvent::Kind::Other:
        break;
    }
}

int DownloadState::noteProgress(const YtDlpProgress &progress)
{
    std::lock_guard lock(m_lock);
    // Only a change from "finished" to "downloading" starts a new part, so repeated "finished"
    // lines do not raise the number.
    if (m_lastStatus == QLatin1String("finished") && progress.status == QLatin1String("downloading"))
        ++m_part;
    m_lastStatus = progress.status;
    return m_part;
}

int DownloadState::part() const
{
    std::lock_guard lock(m_lock);
    return m_part;
}

int DownloadState::parts() const
{
    std::lock_guard lock(m_lock);
    return m_parts;
}

std::optional<QString> DownloadState::file() const
{
    std::lock_guard lock(m_lock);
    return m_file;
}

} // namespace pelko
