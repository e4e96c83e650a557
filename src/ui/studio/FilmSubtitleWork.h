#pragma once

#include "pipeline/SubtitleWork.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QUuid>

namespace pelko {

class PipelineCoordinator;

// The recognition and translation work of one film in the pipeline, in the pipeline's order:
// `changed` whenever the pipeline's jobs, or the state, progress or stages of one of the
// film's jobs change. Main thread.
class FilmSubtitleWork : public QObject {
    Q_OBJECT

public:
    explicit FilmSubtitleWork(QObject *parent = nullptr) : QObject(parent) {}

    void watch(PipelineCoordinator *pipeline, const QUuid &mediaID);
    QList<SubtitleWork> work() const;
    PipelineCoordinator *pipeline() const { return m_pipeline; }

signals:
    void changed();

private:
    void watchJobs();

    QPointer<PipelineCoordinator> m_pipeline;
    QUuid m_mediaID;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace pelko
