#pragma once

#include "pipeline/PipelineStep.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <functional>

namespace pelko {

class PipelineJob;

// Recognitions and translations of a film that were started and have not ended, kept on disk so
// that work cut off by a quit, a crash or SIGKILL comes back at the next start instead of
// vanishing. One small record per job ("<job id>.json" in the folder given), written when the
// job is added and removed when it completes, fails or the user stops it; a quit or a library
// switch keeps it. Jobs themselves stay in memory. Main thread.
class UnfinishedSubtitleWork {
public:
    struct Record {
        QUuid jobID;
        QUuid mediaID;
        QString title;
        QList<PipelineStep> steps;
    };

    explicit UnfinishedSubtitleWork(QString folder);

    // A job of one film whose every step recognises or translates its subtitles.
    static bool isSubtitleWork(const PipelineJob &job);

    void note(const PipelineJob &job);
    void forget(const QUuid &jobID);
    // The records of films that `hasFilm` knows, oldest first. Unreadable records are left alone.
    QList<Record> records(const std::function<bool(const QUuid &)> &hasFilm) const;

    static QByteArray encode(const Record &record);
    static std::optional<Record> decode(const QByteArray &bytes);

private:
    QString pathOf(const QUuid &jobID) const;

    QString m_folder;
};

} // namespace pelko
